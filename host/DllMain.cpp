#include "host/ModuleInstance.h"

// Every notification carries the same handle; storing it each time keeps the
// rule simple and costs nothing.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID)
{
    moduleInstance = instance;
    return TRUE;
}
