// EngineScenario: one fixed playing session driven through a record's entries
// only, summarised line by line. The golden test of every build and the
// program that regenerates the golden file play the same session.
#pragma once

#include "host/EffectRecord.h"
#include "host/TransportInfo.h"

#include <cstdint>
#include <string>
#include <vector>

// What the session needs of the plug-in it plays. The record's entries are one
// way to reach the engine; another plug-in format of the same engine plays the
// very same session through its own calls, and must give the same lines.
class ScenarioTarget {
public:
    virtual ~ScenarioTarget() = default;

    // Sample rate and the largest block, then the effect switched on.
    virtual void start(float sampleRate, int32_t maxFrames) = 0;
    virtual void selectProgram(int32_t program) = 0;
    virtual void setParam(int32_t index, float value) = 0;
    // One block. With `add` the output is added to what `outputs` already
    // hold. `transport` is what the host reports for the block's start.
    virtual void process(float** inputs, float** outputs, int32_t frames, bool add,
                         const TransportInfo& transport) = 0;
};

// One line per segment: its name, frame count, a hash of every output bit and
// a few samples as bit patterns, so a changed golden reads as a diff.
std::vector<std::string> playEngineScenario(ScenarioTarget& target);

// The same session through a record's entries. `record` must come from main
// with a host whose reqGetTime answers `transport`; the session writes tempo,
// position and flags there before each block.
std::vector<std::string> playEngineScenario(EffectRecord* record, TransportInfo& transport);

// The golden file's lines without its comments.
std::vector<std::string> readGoldenLines(const char* path);
