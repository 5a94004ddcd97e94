// The floor for a script of one-line statements: attach, one transaction,
// the client library's execute-immediately call per line, commit. Nothing
// is parsed or reported; run_bench.sh compares veskrun against it.
//
//   script_floor <connect string> <script>   (password from ISC_PASSWORD, else masterkey)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "common/Exceptions.h"
#include "db/ClientLibrary.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: script_floor <connect string> <script>\n");
        return 2;
    }
    const char* password = std::getenv("ISC_PASSWORD");
    // library is declared outside the try so that the catch for FbException can use its
    // formatStatus.
    std::shared_ptr<vesk::db::ClientLibrary> library;
    try {
        // Timing starts before the library is loaded, so loading, attaching, reading the file,
        // executing and the commit are all counted.
        const auto start = std::chrono::steady_clock::now();
        library = vesk::db::ClientLibrary::Load("");
        Firebird::IMaster* master = library->Master();
        Firebird::ThrowStatusWrapper status(master->getStatus());
        Firebird::IXpbBuilder* dpb = library->Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&status, isc_dpb_password, password != nullptr && *password != '\0' ? password : "masterkey");
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        Firebird::IProvider* provider = master->getDispatcher();
        Firebird::IAttachment* attachment =
            provider->attachDatabase(&status, argv[1], dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
        Firebird::ITransaction* transaction = attachment->startTransaction(&status, sizeof tpb, tpb);
        std::ifstream in(argv[2], std::ios::binary);
        std::string line;
        long count = 0;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == ';' || line.back() == '\r')) line.pop_back();
            // Empty lines and lines that are exactly COMMIT are skipped. The one transaction is
            // committed after the last line.
            if (line.empty() || line == "COMMIT") continue;
            // Each line is sent unparsed in dialect 3, with no metadata or buffers.
            attachment->execute(&status, transaction, static_cast<unsigned>(line.size()), line.c_str(), 3, nullptr,
                                nullptr, nullptr, nullptr);
            ++count;
        }
        transaction->commit(&status);
        attachment->detach(&status);
        provider->release();
        status.dispose();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%ld statements in %.2f s\n", count, seconds);
        return 0;
    } catch (const Firebird::FbException& e) {
        char text[1024];
        // The client library writes the error text from the exception's status into the 1024-byte
        // buffer.
        library->Util()->formatStatus(text, sizeof text, e.getStatus());
        std::fprintf(stderr, "script_floor: %s\n", text);
        return 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "script_floor: %s\n", e.Message().c_str());
        return 1;
    }
}
