#include "hostkit/Library.h"

#include <dlfcn.h>

namespace hostkit {

Library::Library(const std::string& path)
{
    // RTLD_LOCAL: the plug-in's symbols stay its own, as in a real host.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        problem = why ? why : "cannot load " + path;
        return;
    }
    entry = reinterpret_cast<PluginMainFn>(dlsym(handle, "main"));
    if (!entry)
        problem = path + " exports no main";
}

Library::~Library()
{
    if (handle)
        dlclose(handle);
}

}  // namespace hostkit
