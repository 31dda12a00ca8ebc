// The loaded library's module instance handle, stored by the loader
// notification and read wherever the library reaches its own resources and
// registers its window class.
#pragma once

#include <windows.h>

extern HINSTANCE moduleInstance;
