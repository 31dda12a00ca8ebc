// Callouts: what the manual draws over the editor's pictures, with cairo: a
// numbered circle at each control, and a control cut out of the editor.
#pragma once

#include "hostkit/Picture.h"
#include "tools/manual/Facts.h"

#include <cstdint>
#include <vector>

// `editor` drawn at `percent`, with circle n + 1 at the top-left corner of
// controls[n].
hostkit::Picture numbered(const hostkit::Picture& editor, int32_t percent,
                          const std::vector<ControlPlace>& controls);

// The control's rectangle and a margin of `margin` logical pixels around it,
// inside the editor drawn at `percent`.
hostkit::Picture cutOut(const hostkit::Picture& editor, int32_t percent, const ControlPlace& c,
                        int32_t margin);
