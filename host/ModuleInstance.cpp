#ifdef _WIN32
#include "host/ModuleInstance.h"

// A test program that links the toolkit without the DLL sets this to its own
// module before it makes a frame.
HINSTANCE moduleInstance = nullptr;
#endif
