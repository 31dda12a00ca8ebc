#include "tools/manual/Plots.h"

bool writePlots(const std::string&) { return true; }
