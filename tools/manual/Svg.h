// Svg: the manual's plots as small SVG files of our own making: panels with
// labelled axes and ticks, curves as polylines thinned to what shows at the
// plot's size, bands for a waveform's envelope, and vertical guides. Every
// number is written with fixed decimals in the C locale, so the same data
// give the same bytes.
#pragma once

#include <string>
#include <vector>

namespace svg {

struct Axis {
    std::string label;           // with its unit: "Time (ms)"
    double min = 0.0;
    double max = 1.0;
    bool logarithmic = false;
    std::vector<double> ticks;
    std::vector<std::string> tickLabels;   // one per tick; empty: the numbers with `decimals`
    int decimals = 0;
};

struct Curve {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> yHigh;   // not empty: a band from y up to yHigh, filled
    std::string color;           // "#1f77b4"
    std::string label;           // in the legend; empty for none
};

struct Panel {
    std::string title;
    Axis x;
    Axis y;
    std::vector<Curve> curves;
    std::vector<double> guides;  // vertical lines at these x (beats, say)
};

// One figure: the panels in a column, `width` pixels wide, each `panelHeight`
// high; `description` is the figure's title for readers without the picture.
std::string figure(const std::vector<Panel>& panels, const std::string& description,
                   int width = 640, int panelHeight = 200);

// Writes `text` to `path`; false when it cannot.
bool save(const std::string& path, const std::string& text);

}  // namespace svg
