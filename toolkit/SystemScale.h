// SystemScale: the scale the window system asks of an application's windows,
// as one of the offered scales, for an editor that follows the system.
#pragma once

#include "toolkit/Platform.h"

#include <cstdint>

namespace platform {

// The system's scale for `window`, or, before there is one, for a window the
// calling thread would make: X11, Xft.dpi of the display's resource database
// over 96, else GDK_SCALE; Windows, the window's DPI over 96 (the system's
// DPI without a window), 96 where the system is older than the call. 0 when
// nothing plausible is known.
int32_t systemScale(NativeWindow* window);

// Whether the system's scale for `window` may have changed since the last
// call: X11 says so when the root's resource database changes; Windows is
// asked again every time (the window's DPI is a cheap call). Clears what it
// answers.
bool systemScaleMayHaveChanged(NativeWindow* window);

}  // namespace platform
