// Screen: the window system as a host of ours sees it, one class per
// platform with the same core: makeWindow (a visible top-level window for an
// editor), destroyWindow, pump (handle what the window system queued for the
// host, without waiting), grab (a window's pixels as the screen shows them)
// and toScreen. On X11 the same class also sends real input through XTest.
#pragma once

#ifdef _WIN32
#include "hostkit/win32/Screen.h"
#else
#include "hostkit/x11/Screen.h"
#endif
