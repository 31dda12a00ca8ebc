// Library: a plug-in's shared library (Gyre.dll, Gyre.so) loaded as a host
// loads it, with its exported main found. The one part of loading that
// differs by platform: win32/Library.cpp and posix/Library.cpp.
#pragma once

#include "host/EffectRecord.h"

#include <string>

typedef EffectRecord* (*PluginMainFn)(HostRequestFn);

namespace hostkit {

// Loaded on construction, unloaded with the object: every effect it made must
// be closed by then.
class Library {
public:
    explicit Library(const std::string& path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool ok() const { return entry != nullptr; }
    // Why the library or its main is missing; empty when ok().
    const std::string& error() const { return problem; }
    PluginMainFn main() const { return entry; }

private:
    void* handle = nullptr;        // HMODULE or dlopen's handle; owned
    PluginMainFn entry = nullptr;  // the export "main"
    std::string problem;
};

// `fileName` in the folder of the running program (Windows programs, which
// find the DLL of their own build there).
std::string besideThisProgram(const char* fileName);

}  // namespace hostkit
