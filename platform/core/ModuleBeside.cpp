/*
 * Finds the folder of the shared library that holds a given address, loads a named module from
 * that folder and looks up one function in it, logging each failure and returning null.
 */
#include "platform/core/ModuleBeside.h"

#include "platform/core/PlatformLog.h"

#include <dlfcn.h>

#include <string>

namespace nv {

void* ModuleFunctionBeside(const void* anchor, const char* module, const char* symbol)
{
    Dl_info info{};
    if (::dladdr(anchor, &info) == 0 || !info.dli_fname) {
        PlatformLog("Module", std::string("no library holds the caller of ") + module);
        return nullptr;
    }
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    // For "/a/b/lib.so" the module is looked for as "/a/b/" plus module; a name with no slash
    // gives "./" plus module.
    path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + module;
    // Loaded once and kept: dlopen of a loaded module only counts it again.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        PlatformLog("Module", path + ": " + (why ? why : "not loaded"));
        return nullptr;
    }
    void* function = ::dlsym(handle, symbol);
    if (!function) PlatformLog("Module", path + " has no " + symbol);
    return function;
}

} // namespace nv
