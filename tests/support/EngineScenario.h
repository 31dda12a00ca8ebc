// EngineScenario: one fixed playing session driven through a record's entries
// only, summarised line by line. The golden test of every build and the
// program that regenerates the golden file play the same session.
#pragma once

#include "host/EffectRecord.h"
#include "host/TransportInfo.h"

#include <string>
#include <vector>

// `record` must come from main with a host whose reqGetTime answers
// `transport`; the session writes tempo, position and flags there before each
// block. One line per segment: its name, frame count, a hash of every output
// bit and a few samples as bit patterns, so a changed golden reads as a diff.
std::vector<std::string> playEngineScenario(EffectRecord* record, TransportInfo& transport);

// The golden file's lines without its comments.
std::vector<std::string> readGoldenLines(const char* path);
