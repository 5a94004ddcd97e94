#pragma once
// The Firebird client library, loaded at run time. Resolves what the layer
// needs once; a missing library or entry point is an EZDatabaseError naming it.

#include <memory>
#include <string>

#include <firebird/Interface.h>

namespace vesk::db {

class ClientLibrary {
public:
    // Loads `location`, or libfbclient.so.2 then libfbclient.so when empty.
    static std::shared_ptr<ClientLibrary> Load(const std::string& location);

    // The library is never unloaded: it starts threads and registers exit
    // handlers of its own, and unloading it under them crashes the process.
    ~ClientLibrary() = default;
    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;

    const std::string& Name() const { return name_; }
    Firebird::IMaster* Master() const { return master_; }
    Firebird::IUtil* Util() const { return util_; }

    using InterpretFn = ISC_LONG (*)(ISC_SCHAR*, unsigned int, const ISC_STATUS**);
    using SqlCodeFn = ISC_LONG (*)(const ISC_STATUS*);
    using SqlStateFn = void (*)(char*, const ISC_STATUS*);
    InterpretFn interpret = nullptr;
    SqlCodeFn sqlCode = nullptr;
    SqlStateFn sqlState = nullptr;

private:
    ClientLibrary() = default;
    std::string name_;
    Firebird::IMaster* master_ = nullptr;
    Firebird::IUtil* util_ = nullptr;
};

}  // namespace vesk::db
