/*
 * Loads a plug-in DLL and finds its main export for the Windows host, and builds paths beside the
 * running executable.
 */
#include "hostkit/Library.h"

#include <windows.h>

namespace hostkit {

Library::Library(const std::string& path)
{
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        problem = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return;
    }
    handle = module;
    entry = reinterpret_cast<PluginMainFn>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
    if (!entry)
        problem = path + " exports no main";
}

Library::~Library()
{
    if (handle)
        FreeLibrary(static_cast<HMODULE>(handle));
}

// Keeps the executable's path up to its last slash or backslash: C:\x\host.exe with a.dll gives
// C:\x\a.dll; with no separator, fileName alone.
std::string besideThisProgram(const char* fileName)
{
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string whole(path, n);
    const size_t slash = whole.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : whole.substr(0, slash + 1)) + fileName;
}

}  // namespace hostkit
