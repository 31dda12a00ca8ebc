// Plots: the manual's SVG plots from the engine's own output: the LFO's
// shapes, a synced LFO against the beat, and a sine and a drum loop through
// program 1, as waveforms and spectra before and after.
#pragma once

#include <string>

// Writes every plot into `dir`; false, after saying why, when one fails.
bool writePlots(const std::string& dir);
