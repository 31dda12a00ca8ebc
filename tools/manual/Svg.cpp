/*
 * Turns a column of panels into one self-contained SVG document held in a string, and writes such
 * a string to a file. `figure` writes the root element and a white background, then has `panel`
 * append each panel below the last. `panel` maps data to pixels through a Frame and draws, in
 * order, the grid, the dashed guides, the tick and axis labels, the clipped curves, the frame
 * border and the legend, so later items paint over earlier ones. Curves are thinned before their
 * coordinates are written, and every coordinate goes through `fixed` with one decimal.
 */
#include "tools/manual/Svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace svg {

namespace {

// Margins between a panel's edge and its plot frame; a 640 by 200 panel gets a frame of 560 by 130
// pixels, 64 in from the left and 26 down from the panel's top.
constexpr int kLeft = 64;     // room for the y ticks and label
constexpr int kRight = 16;
constexpr int kTop = 26;      // the panel's title
constexpr int kBottom = 44;   // the x ticks and label

// Half a tenth of a pixel is below what any screen shows: curves lose
// nothing visible when a point that close to the line through its
// neighbours goes.
constexpr double kTolerance = 0.25;

// Rounds to `decimals` places through printf formatting. A negative value that rounds to zero
// loses its sign: -0.04 at one decimal prints "-0.0", every character passes the test below, and
// the result is "0.0".
std::string fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s = text;
    // "-0.0" reads as a fault in a label.
    bool zero = true;
    for (char c : s)
        zero = zero && (c == '-' || c == '0' || c == '.');
    if (zero && !s.empty() && s[0] == '-')
        s.erase(0, 1);
    return s;
}

// Every SVG coordinate and size is written with one decimal, the precision the thinning tolerance
// is set against.
std::string px(double v) { return fixed(v, 1); }

// Replaces the four characters that would end a text node or an attribute early; titles, labels
// and tick labels all pass through here.
std::string escaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Pixel rectangle of one plot plus its two axes; `x` and `y` point into the Panel being drawn and
// must outlive the Frame.
struct Frame {
    double left, top, width, height;
    const Axis* x;
    const Axis* y;

    // Fraction of the axis range, 0 at min and 1 at max. On a log axis from 20 to 20000, the value
    // 200 gives (2.301 - 1.301) / (4.301 - 1.301) = 1/3. Values outside the range give fractions
    // outside 0..1.
    static double unit(const Axis& a, double v)
    {
        if (a.logarithmic)
            return (std::log10(v) - std::log10(a.min)) / (std::log10(a.max) - std::log10(a.min));
        return (v - a.min) / (a.max - a.min);
    }
    double toX(double v) const { return left + unit(*x, v) * width; }
    // Clamped a little past the frame: the clip path hides the rest, and no
    // coordinate grows long.
    double toY(double v) const
    {
        // SVG y grows downward, so the fraction is measured up from the frame's bottom: with top
        // 26 and height 130, a fraction of 0.5 lands at 26 + 130 - 65 = 91.
        const double y = top + height - unit(*this->y, v) * height;
        return std::clamp(y, top - 2.0, top + height + 2.0);
    }
};

struct P {
    double x, y;
};

// Perpendicular distance from p to the infinite line through a and b, from the cross product
// divided by the segment's length. When a and b coincide there is no line, and the plain distance
// from p to a is used instead.
double distanceToLine(const P& p, const P& a, const P& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0)
        return std::sqrt((p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y));
    return std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / length;
}

// Douglas-Peucker, iterative: keeps the ends and every point further than
// kTolerance from the line its kept neighbours make.
std::vector<P> thinned(const std::vector<P>& in)
{
    // With two or fewer points there is nothing between the ends to drop.
    if (in.size() < 3)
        return in;
    std::vector<bool> keep(in.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<size_t, size_t>> spans = {{0, in.size() - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        double worst = 0.0;
        size_t at = first;
        // Finds the interior point furthest from the chord between the span's ends. A span with no
        // interior point keeps `worst` at 0, so it is never split again and the loop ends.
        for (size_t i = first + 1; i < last; ++i) {
            const double d = distanceToLine(in[i], in[first], in[last]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        // Only points further out than the tolerance split a span: for (0,0), (1,0.1), (2,0) the
        // middle point is 0.1 from the chord and is dropped.
        if (worst > kTolerance) {
            keep[at] = true;
            spans.push_back({first, at});
            spans.push_back({at, last});
        }
    }
    std::vector<P> out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (keep[i])
            out.push_back(in[i]);
    }
    return out;
}

// SVG points list: "x,y" pairs separated by single spaces.
std::string points(const std::vector<P>& ps)
{
    std::string s;
    for (const P& p : ps) {
        if (!s.empty())
            s += ' ';
        s += px(p.x) + ',' + px(p.y);
    }
    return s;
}

void panel(std::string& out, const Panel& p, int index, double top, int width, int height)
{
    const Frame f{kLeft, top + kTop, static_cast<double>(width - kLeft - kRight),
                  static_cast<double>(height - kTop - kBottom), &p.x, &p.y};
    // Clip ids must be unique within the document, so the panel's index is part of the id.
    const std::string clip = "plot" + std::to_string(index);
    out += "<clipPath id=\"" + clip + "\"><rect x=\"" + px(f.left) + "\" y=\"" + px(f.top) +
           "\" width=\"" + px(f.width) + "\" height=\"" + px(f.height) + "\"/></clipPath>\n";
    out += "<text x=\"" + px(f.left) + "\" y=\"" + px(top + 16) +
           "\" font-weight=\"bold\">" + escaped(p.title) + "</text>\n";

    // Grid and ticks.
    std::string grid, labels;
    for (size_t i = 0; i < p.x.ticks.size(); ++i) {
        const double x = f.toX(p.x.ticks[i]);
        grid += "M" + px(x) + " " + px(f.top) + "V" + px(f.top + f.height);
        // A tick without its own label, including any beyond the end of `tickLabels`, shows its
        // value with the axis's decimals.
        const std::string text =
            i < p.x.tickLabels.size() ? p.x.tickLabels[i] : fixed(p.x.ticks[i], p.x.decimals);
        labels += "<text x=\"" + px(x) + "\" y=\"" + px(f.top + f.height + 14) +
                  "\" text-anchor=\"middle\">" + escaped(text) + "</text>\n";
    }
    for (size_t i = 0; i < p.y.ticks.size(); ++i) {
        const double y = f.toY(p.y.ticks[i]);
        grid += "M" + px(f.left) + " " + px(y) + "H" + px(f.left + f.width);
        const std::string text =
            i < p.y.tickLabels.size() ? p.y.tickLabels[i] : fixed(p.y.ticks[i], p.y.decimals);
        labels += "<text x=\"" + px(f.left - 5) + "\" y=\"" + px(y + 4) +
                  "\" text-anchor=\"end\">" + escaped(text) + "</text>\n";
    }
    // All grid lines go into one path element, so a panel with many ticks adds one element, not
    // one per line.
    if (!grid.empty())
        out += "<path d=\"" + grid + "\" stroke=\"#dddddd\" fill=\"none\"/>\n";
    std::string guides;
    // Guides are dashed vertical lines drawn after the grid, so they lie on top of it.
    for (double g : p.guides) {
        const double x = f.toX(g);
        guides += "M" + px(x) + " " + px(f.top) + "V" + px(f.top + f.height);
    }
    if (!guides.empty())
        out += "<path d=\"" + guides +
               "\" stroke=\"#888888\" stroke-dasharray=\"4 3\" fill=\"none\"/>\n";
    out += labels;
    out += "<text x=\"" + px(f.left + f.width / 2) + "\" y=\"" + px(f.top + f.height + 32) +
           "\" text-anchor=\"middle\">" + escaped(p.x.label) + "</text>\n";
    out += "<text transform=\"translate(" + px(16) + " " + px(f.top + f.height / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">" + escaped(p.y.label) + "</text>\n";

    // Curves, clipped to the frame.
    out += "<g clip-path=\"url(#" + clip + ")\" fill=\"none\" stroke-width=\"1.2\">\n";
    // Only as many points as both x and y provide are used; extra values in the longer vector are
    // ignored.
    for (const Curve& c : p.curves) {
        std::vector<P> low;
        for (size_t i = 0; i < c.x.size() && i < c.y.size(); ++i)
            low.push_back({f.toX(c.x[i]), f.toY(c.y[i])});
        if (c.yHigh.empty()) {
            out += "<polyline stroke=\"" + c.color + "\" points=\"" + points(thinned(low)) +
                   "\"/>\n";
            continue;
        }
        std::vector<P> high;
        for (size_t i = 0; i < c.x.size() && i < c.yHigh.size(); ++i)
            high.push_back({f.toX(c.x[i]), f.toY(c.yHigh[i])});
        // The band's outline runs along the upper edge left to right, then back along the lower
        // edge reversed, so the polygon closes without crossing itself. Each edge is thinned on
        // its own.
        std::vector<P> outline = thinned(high);
        const std::vector<P> under = thinned(low);
        outline.insert(outline.end(), under.rbegin(), under.rend());
        out += "<polygon fill=\"" + c.color + "\" stroke=\"" + c.color +
               "\" stroke-width=\"0.5\" points=\"" + points(outline) + "\"/>\n";
    }
    out += "</g>\n";
    out += "<rect x=\"" + px(f.left) + "\" y=\"" + px(f.top) + "\" width=\"" + px(f.width) +
           "\" height=\"" + px(f.height) + "\" fill=\"none\" stroke=\"#444444\"/>\n";

    // Legend, top right inside the frame.
    double y = f.top + 14;
    for (const Curve& c : p.curves) {
        if (c.label.empty())
            continue;
        const double x = f.left + f.width - 8;
        // Label width is estimated at 7 pixels per character; for a two-letter label the white box
        // runs from x - 44 for 48 pixels, the colour swatch from x - 40 to x - 22, and the text
        // ends at x. Each further entry sits 16 pixels lower.
        out += "<rect x=\"" + px(x - 7 * c.label.size() - 30) + "\" y=\"" + px(y - 10) +
               "\" width=\"" + px(7 * c.label.size() + 34) +
               "\" height=\"14\" fill=\"#ffffff\" fill-opacity=\"0.85\"/>\n";
        out += "<path d=\"M" + px(x - 7 * c.label.size() - 26) + " " + px(y - 4) + "h18\" stroke=\"" +
               c.color + "\" stroke-width=\"3\"/>\n";
        out += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" text-anchor=\"end\">" +
               escaped(c.label) + "</text>\n";
        y += 16;
    }
}

}  // namespace

std::string figure(const std::vector<Panel>& panels, const std::string& description, int width,
                   int panelHeight)
{
    // The figure is exactly as tall as its panels stacked; panel i starts at i * panelHeight. No
    // panels give a height of zero.
    const int height = panelHeight * static_cast<int>(panels.size());
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
           " " + std::to_string(height) +
           "\" font-family=\"sans-serif\" font-size=\"11\" fill=\"#222222\">\n";
    out += "<title>" + escaped(description) + "</title>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    for (size_t i = 0; i < panels.size(); ++i)
        panel(out, panels[i], static_cast<int>(i), static_cast<double>(i) * panelHeight, width,
              panelHeight);
    out += "</svg>\n";
    return out;
}

bool save(const std::string& path, const std::string& text)
{
    // Binary mode keeps the bytes exactly as built, with no newline translation. The result is
    // true only when every byte was written and the close succeeded.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace svg
