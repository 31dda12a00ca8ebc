// The manual's facts: what the pages quote (parameters, shapes, notes,
// programs, the size menu, the editor's controls), read from the code's own
// tables and from the effect through its record, never typed twice.
#pragma once

#include "tools/manual/Json.h"

#include <cstdint>
#include <string>
#include <vector>

// One numbered control of the editor: where it is (logical pixels, the union
// of the frame children that make it up) and what it sets.
struct ControlPlace {
    std::string key;                  // "pitch", "shapes", ...
    std::vector<std::string> params;  // the parameter ids it sets; empty for none
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The editor's size at 100 %, its controls in the order they are numbered,
// and the programs the manual shows a picture of (numbered from 1).
Json makeFacts(int32_t editorWidth, int32_t editorHeight,
               const std::vector<ControlPlace>& controls,
               const std::vector<int32_t>& programPictures);
