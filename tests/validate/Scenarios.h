// The validator's battery: each scenario drives the plug-in as a host would,
// or as a careless or hostile one, and notes every fault it sees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {
class Plugin;
}

// One run of one scenario: its own random stream, the level chosen on the
// command line, and what it found.
struct ScenarioRun {
    ScenarioRun(hostkit::Plugin& host, uint64_t seed, int level, int scale)
        : host(host), seed(seed), level(level), scale(scale) {}

    // Keeps the first few faults; the count of all of them goes to the report.
    void fail(const std::string& what);
    // The iteration count for the run's level, times the soak scale.
    int count(int atLevel1, int atLevel2, int atLevel3) const;

    hostkit::Plugin& host;   // loaded the plug-in; answers and counts its requests
    uint64_t seed;
    int level;   // 1 to 3
    int scale;   // 1 for the regular battery
    int faults = 0;
    std::vector<std::string> firstFaults;
    std::string summary;   // what the scenario did, for the report line
};

struct Scenario {
    int number;
    const char* name;
    void (*run)(ScenarioRun& run);
};

void openAndClose(ScenarioRun& run);      // 1
void editorChurn(ScenarioRun& run);       // 2
void opcodeFuzz(ScenarioRun& run);        // 3
void parameterFuzz(ScenarioRun& run);     // 4
void streamChanges(ScenarioRun& run);     // 5
void transportFuzz(ScenarioRun& run);     // 6

constexpr Scenario kScenarios[] = {
    {1, "open-and-close", openAndClose},
    {2, "editor-churn", editorChurn},
    {3, "opcode-fuzz", opcodeFuzz},
    {4, "parameter-fuzz", parameterFuzz},
    {5, "stream-changes", streamChanges},
    {6, "transport-fuzz", transportFuzz},
};
