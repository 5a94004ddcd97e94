/*
 * Loads the Firebird client library with dlopen, from the given location or else from two default
 * names tried in order, then resolves its entry points by name and keeps the master and util
 * interfaces in a shared ClientLibrary. When every candidate fails to load, one error lists all
 * names tried with each dlerror text. A missing required entry point is an error naming it.
 */
#include "db/ClientLibrary.h"

#include <dlfcn.h>

#include <vector>

#include "common/Exceptions.h"

namespace vesk::db {

namespace {

template <typename Fn>
Fn resolve(void* handle, const std::string& library, const char* symbol, bool required) {
    // With `required` false a missing symbol comes back as nullptr, so sqlState may be null and
    // callers must test it.
    void* address = dlsym(handle, symbol);
    if (address == nullptr && required)
        throw EZDatabaseError("The client library " + library + " has no entry point " + symbol);
    return reinterpret_cast<Fn>(address);
}

}  // namespace

std::shared_ptr<ClientLibrary> ClientLibrary::Load(const std::string& location) {
    std::vector<std::string> candidates;
    if (location.empty())
        candidates = {"libfbclient.so.2", "libfbclient.so"};
    else
        candidates = {location};

    void* handle = nullptr;
    std::string reasons;
    std::string loaded;
    for (const auto& name : candidates) {
        // RTLD_NOW binds every symbol at load, so a broken library fails here rather than at its
        // first call. RTLD_LOCAL keeps its symbols out of the global namespace.
        handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            loaded = name;
            break;
        }
        // dlerror is read right after each failed dlopen, since it reports only the most recent
        // failure.
        const char* why = dlerror();
        if (!reasons.empty()) reasons += "; ";
        reasons += why != nullptr ? why : name + ": unknown reason";
    }
    if (handle == nullptr) {
        std::string names;
        for (const auto& name : candidates) names += (names.empty() ? "" : ", ") + name;
        throw EZDatabaseError("Cannot load the Firebird client library " + names + ": " + reasons);
    }

    // Plain new is used because the constructor is private and make_shared cannot reach it.
    std::shared_ptr<ClientLibrary> library(new ClientLibrary);
    library->name_ = loaded;
    using MasterFn = Firebird::IMaster* (*)();
    auto getMaster = resolve<MasterFn>(handle, loaded, "fb_get_master_interface", true);
    library->interpret = resolve<InterpretFn>(handle, loaded, "fb_interpret", true);
    library->sqlCode = resolve<SqlCodeFn>(handle, loaded, "isc_sqlcode", true);
    library->sqlState = resolve<SqlStateFn>(handle, loaded, "fb_sqlstate", false);
    // The master interface is fetched only after all required entry points resolved.
    library->master_ = getMaster();
    if (library->master_ == nullptr)
        throw EZDatabaseError("The client library " + loaded + " gave no master interface");
    library->util_ = library->master_->getUtilInterface();
    return library;
}

}  // namespace vesk::db
