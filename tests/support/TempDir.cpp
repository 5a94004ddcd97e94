/*
 * Creates a uniquely named directory under the system temporary directory with mkdtemp and removes
 * it with all of its contents when destroyed; WriteFile puts files inside it, and ReadFileBytes
 * reads a whole file back.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "veskrun-test-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::WriteFile(const std::string& name, const std::string& bytes) const {
    auto p = path_ / name;
    // Binary mode keeps the bytes unchanged; an existing file is overwritten.
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return p;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
