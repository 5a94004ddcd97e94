// Single-row INSERT texts through TZQuery (each a new SQL text, run with
// ExecSQL, as the engine sends them) against the client library's own
// execute-immediately call with nothing around it, on the embedded engine
// and over TCP to 127.0.0.1. Prints statements per second and the ratio.
//
//   db_bench [count [rounds]]     (defaults 100000 and 3)
//
// Each round runs both, in alternating order, on fresh databases; the median
// round is printed, since a shared machine makes single runs noisy.

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "db/ClientLibrary.h"
#include "db/ZConnection.h"
#include "db/ZQuery.h"

namespace {

// Both the TZConnection path (through configure) and the raw client paths take this password:
// ISC_PASSWORD when it is set and non-empty, else "masterkey".
std::string password() {
    const char* value = std::getenv("ISC_PASSWORD");
    return value != nullptr && *value != '\0' ? value : "masterkey";
}

// A fresh database in a directory of its own, removed afterwards.
class FreshDatabase {
public:
    // Every instance gets a directory of its own from mkdtemp, so rounds never share a database
    // file. Errors in the setup are thrown as runtime_error.
    explicit FreshDatabase(bool server) {
        std::string pattern = (std::filesystem::temp_directory_path() / "veskrun-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why pattern is a writable string and is
        // read back after the call.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        directory_ = pattern;
        const std::string file = (directory_ / "bench.fdb").string();
        if (server) {
            const passwd* user = getpwnam("firebird");
            // Over TCP it is the server process that creates the file, so the directory must
            // belong to user firebird. If the user cannot be found or chown fails, the constructor
            // throws.
            if (user == nullptr || chown(directory_.c_str(), user->pw_uid, user->pw_gid) != 0)
                throw std::runtime_error("cannot hand the directory to user firebird");
        }
        connectString_ = server ? "127.0.0.1:" + file : file;
        // This connection only creates the database and table bench and closes at the end of the
        // constructor. Each measurement opens a connection of its own.
        TZConnection connection;
        configure(connection);
        connection.CreateDatabase();
        connection.ExecuteDirect("create table bench (id integer, name varchar(40))");
    }
    ~FreshDatabase() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    void configure(TZConnection& connection) const {
        connection.SetProtocol("firebird");
        connection.SetUser("SYSDBA");
        connection.SetPassword(password());
        connection.SetDatabase(connectString_);
    }
    const std::string& connectString() const { return connectString_; }

private:
    std::filesystem::path directory_;
    std::string connectString_;
};

// Wall time, and CPU time of the calling thread: over TCP the latter is what
// the client side costs, free of the server's and the network's share.
struct Times {
    double wall = 0, cpu = 0;
};

class Stopwatch {
public:
    Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(threadCpu()) {}
    Times elapsed() const {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(), threadCpu() - cpu_};
    }

private:
    // Only this thread's CPU time is counted. Example: 1 s and 500000000 ns give 1.5.
    static double threadCpu() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

std::string insertText(int i) {
    return "insert into bench values (" + std::to_string(i) + ", 'name " + std::to_string(i) + "')";
}

Times throughLayer(const FreshDatabase& db, int count) {
    TZConnection connection;
    db.configure(connection);
    // Connecting and starting the transaction happen before the stopwatch, so the time covers the
    // statements and the commit.
    connection.Connect();
    connection.StartTransaction();
    TZQuery query;
    query.SetConnection(&connection);
    const Stopwatch watch;
    for (int i = 0; i < count; ++i) {
        // Each iteration sets a new SQL text, so the query cannot reuse a statement prepared
        // earlier.
        query.SetSQL(insertText(i));
        query.ExecSQL();
    }
    connection.Commit();
    return watch.elapsed();
}

// For comparison: one INSERT with parameters prepared once and run `count`
// times, the most a cache of prepared statements could give.
Times preparedOnce(const FreshDatabase& db, int count) {
    TZConnection connection;
    db.configure(connection);
    connection.Connect();
    connection.StartTransaction();
    TZQuery query;
    query.SetConnection(&connection);
    query.SetSQL("insert into bench values (:id, :name)");
    // The statement is prepared before timing starts, so only executions and the commit are timed.
    // Params(0) and Params(1) follow the order of :id and :name.
    query.Prepare();
    const Stopwatch watch;
    for (int i = 0; i < count; ++i) {
        query.Params(0).SetAsInteger(i);
        query.Params(1).SetAsString("name " + std::to_string(i));
        query.ExecSQL();
    }
    connection.Commit();
    return watch.elapsed();
}

// The floor: attach, one transaction, IAttachment::execute per text, commit.
Times throughClientLibrary(const FreshDatabase& db, int count) {
    auto library = vesk::db::ClientLibrary::Load("");
    Firebird::IMaster* master = library->Master();
    // ThrowStatusWrapper turns any failed call into a Firebird::FbException, which main catches.
    Firebird::ThrowStatusWrapper status(master->getStatus());
    Firebird::IXpbBuilder* dpb = library->Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&status, isc_dpb_password, password().c_str());
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    Firebird::IProvider* provider = master->getDispatcher();
    Firebird::IAttachment* attachment = provider->attachDatabase(
        &status, db.connectString().c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();
    // Read-write, concurrency isolation, and wait on lock conflicts.
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
    Firebird::ITransaction* transaction = attachment->startTransaction(&status, sizeof tpb, tpb);
    const Stopwatch watch;
    for (int i = 0; i < count; ++i) {
        const std::string text = insertText(i);
        // Dialect 3 with no input or output metadata or buffers. The returned transaction is not
        // used.
        attachment->execute(&status, transaction, static_cast<unsigned>(text.size()), text.c_str(), 3, nullptr, nullptr,
                            nullptr, nullptr);
    }
    transaction->commit(&status);
    // The time is read after the commit but before the detach, so the detach is not counted.
    const Times times = watch.elapsed();
    attachment->detach(&status);
    provider->release();
    status.dispose();
    return times;
}

// The vector is taken by value so that sorting does not reorder the caller's series. With an even
// count the upper middle value is used: four values give index 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series {
    std::vector<double> wall, cpu;
    void add(Times t) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // atoi returns 0 for text that is not a number, so the check below rejects it together with
    // zero and negative values.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (count <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: db_bench [count [rounds]]\n");
        return 2;
    }
    try {
        std::printf("%d single-row INSERT texts in one transaction; median of %d rounds, fresh database each run\n",
                    count, rounds);
        std::printf("%-9s %13s %15s %7s %15s %15s %16s\n", "engine", "floor stmt/s", "TZQuery stmt/s", "ratio",
                    "floor cpu us", "TZQuery cpu us", "prepared-once/s");
        // The embedded engine is measured first, then TCP, each on a row of its own.
        for (bool server : {false, true}) {
            Series floor, layer, prepared;
            for (int round = 0; round < rounds; ++round) {
                for (int turn = 0; turn < 2; ++turn) {
                    FreshDatabase db(server);
                    // Round 0 runs the client library first and TZQuery second, round 1 the other
                    // way round, so neither always runs first. Each series gets exactly one value
                    // per round.
                    if ((turn + round) % 2 == 0)
                        floor.add(throughClientLibrary(db, count));
                    else
                        layer.add(throughLayer(db, count));
                }
            }
            {
                // Prepared-once runs once per engine, not once per round, so its median is that
                // single value.
                FreshDatabase db(server);
                prepared.add(preparedOnce(db, count));
            }
            const double floorWall = median(floor.wall), layerWall = median(layer.wall);
            // A ratio above 1 means TZQuery is slower. Example: count 100000 and floorWall 2 s
            // give 50000 statements per second. The cpu columns are the median CPU seconds times
            // 1e6, divided by count.
            std::printf("%-9s %13.0f %15.0f %7.3f %15.2f %15.2f %16.0f\n", server ? "TCP" : "embedded",
                        count / floorWall, count / layerWall, layerWall / floorWall, median(floor.cpu) * 1e6 / count,
                        median(layer.cpu) * 1e6 / count, count / median(prepared.wall));
        }
        std::printf("cpu us: CPU time of the calling thread per statement\n");
    } catch (const Exception& e) {
        // Errors from the TZConnection layer print their class name and message. Errors from the
        // raw client calls print a fixed text only.
        std::fprintf(stderr, "%s: %s\n", std::string(e.ClassName()).c_str(), e.Message().c_str());
        return 1;
    } catch (const Firebird::FbException&) {
        std::fprintf(stderr, "client library error\n");
        return 1;
    }
    return 0;
}
