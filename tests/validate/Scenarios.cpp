/*
 * Tallies a scenario's faults, keeping only the first few messages, and scales a level's iteration
 * count by the soak factor.
 */
#include "tests/validate/Scenarios.h"

namespace {
constexpr size_t kFaultsKept = 5;
}

void ScenarioRun::fail(const std::string& what)
{
    ++faults;
    if (firstFaults.size() < kFaultsKept)
        firstFaults.push_back(what);
}

int ScenarioRun::count(int atLevel1, int atLevel2, int atLevel3) const
{
    // A level of 0 or below counts as level 1, and anything above 2 counts as level 3.
    int base = level <= 1 ? atLevel1 : (level == 2 ? atLevel2 : atLevel3);
    return base * scale;
}
