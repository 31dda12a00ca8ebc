// The editor drawn and driven at a scale: the picture against one the test
// composes from that scale's artwork at the places the rule gives, the pad's
// curves along their scaled points, and the same gestures giving the same
// values at every scale. The editor is linked in, so that the test can set
// its scale as the code that chooses one will.
#include "tests/linux/EditorOnScreen.h"

#include "controls/WaveformPad.h"
#include "editor/ModulatorEditor.h"
#include "host/PluginMain.h"
#include "resources/BitmapScales.h"
#include "toolkit/x11/BmpImage.h"
#include "toolkit/x11/EmbeddedBitmaps.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using editor_on_screen::Area;
using editor_on_screen::EditorOnScreen;

// The last editor made: the effect makes it, the test sets its scale.
ModulatorEditor* lastEditor = nullptr;

EditorBase* makeScaledEditor(ModulatorEffect* effect)
{
    ModulatorEditor* editor = new ModulatorEditor(effect);
    lastEditor = editor;
    return editor;
}

EffectRecord* scaledMain(HostRequestFn callback) { return pluginMain(callback, makeScaledEditor); }

int32_t D(int32_t v, int32_t p) { return scale::toDevice(v, p); }

// A bitmap's artwork at one scale, all its frames, decoded from the file
// the program carries.
struct Artwork {
    gyre::BitmapScale entry{};
    PixelRows rows;

    uint32_t at(int32_t x, int32_t frame, int32_t y) const
    {
        return rows.pixels[static_cast<size_t>(frame * entry.frameHeight + y) * rows.width + x];
    }
};

Artwork artwork(int32_t baseId, int32_t p)
{
    Artwork a;
    for (const gyre::BitmapScale& e : gyre::kBitmapScaleTable) {
        if (e.baseId == baseId && e.scale == p)
            a.entry = e;
    }
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (!findEmbeddedBitmap(a.entry.resourceId, data, size))
        return a;
    std::vector<unsigned char> file(1 << 23);
    uLongf length = static_cast<uLongf>(file.size());
    if (p == 100)
        file.assign(data, data + size);
    else if (uncompress(file.data(), &length, data, static_cast<uLong>(size)) == Z_OK)
        file.resize(length);
    decodeBmp(file.data(), file.size(), a.rows);
    return a;
}

// The picture the editor should show, built up piece by piece.
struct Composition {
    int32_t width, height;
    std::vector<uint32_t> pixels;

    explicit Composition(const Artwork& backdrop)
        : width(backdrop.rows.width), height(backdrop.rows.height), pixels(backdrop.rows.pixels)
    {
    }
    // Frame `frame` of `art` with its top-left at (x, y), at most w x h of
    // it; keyed leaves pure white out.
    void put(const Artwork& art, int32_t frame, int32_t x, int32_t y, int32_t w, int32_t h,
             bool keyed)
    {
        for (int32_t row = 0; row < h && row < art.entry.frameHeight; ++row) {
            for (int32_t col = 0; col < w && col < art.entry.width; ++col) {
                const uint32_t c = art.at(col, frame, row) & 0xFFFFFFu;
                if (keyed && c == 0xFFFFFFu)
                    continue;
                pixels[static_cast<size_t>(y + row) * width + x + col] = c;
            }
        }
    }
};

// Logical rectangles of the layout that hold text or the curves.
const Area kTextAreas[] = {
    {14, 141, 52, 152}, {64, 141, 102, 152}, {123, 141, 150, 152},
    {216, 31, 250, 42}, {256, 31, 290, 42},
};
const Area kPad{16, 33, 201, 111};

// The knob frame a value selects, as the strip of 63 frames of 32 shows it.
int32_t knobFrame(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 62;
    return static_cast<int32_t>(1984.0 * v) / 32;
}

// The slider handle's logical top for a value: the track is 120 long, from
// 45 down, the maximum at the top.
int32_t handleTop(float v) { return 45 + static_cast<int32_t>(120.0 * (1.0 - v)); }

class LinuxEditorScale : public EditorOnScreen {
protected:
    LinuxEditorScale() : EditorOnScreen(scaledMain) {}

    void startFrom(int32_t index, float value)
    {
        plugin.setParameter(index, value);
        settle(50);
        library.clearCalls();
    }

    // Closes the editor and opens it again at `p`, the effect's values kept.
    void reopen(int32_t p)
    {
        plugin.closeEditor();
        display.destroyWindow(host);
        ASSERT_NE(nullptr, lastEditor);
        lastEditor->setScale(p);
        EXPECT_EQ(p, lastEditor->scale());
        scalePercent = p;
        // The rectangle the host reads follows the scale before the open.
        plugin.dispatch(opSetKnobMode, 0, 2);
        ASSERT_TRUE(plugin.editorSize(width, height));
        ASSERT_EQ(D(308, p), width);
        ASSERT_EQ(D(214, p), height);
        host = display.makeWindow(40, 40, width, height);
        ASSERT_EQ(1, plugin.openEditor(host));
        ASSERT_TRUE(hostkit::idleUntil(
            [&] { return display.grab(host, 1, 1).at(0, 0) != 0x303030u; }, idle()));
        settle();
        library.clearCalls();
    }
    bool excluded(int32_t x, int32_t y, int32_t p) const
    {
        // A field's outline reaches a pen's width past its right and bottom.
        auto inside = [&](const Area& a) {
            return x >= D(a.left, p) && x < D(a.right, p) + D(1, p) && y >= D(a.top, p) &&
                   y < D(a.bottom, p) + D(1, p);
        };
        for (const Area& a : kTextAreas) {
            if (inside(a))
                return true;
        }
        return inside(kPad);
    }

    // The editor against the composition for the values it shows: the
    // backdrop, each knob's frame, each button's state, the slider handles.
    void expectComposedPicture(int32_t p, const std::vector<float>& v)
    {
        const Artwork backdrop = artwork(1001, p);
        ASSERT_EQ(D(308, p), backdrop.rows.width);
        Composition expected(backdrop);
        const Artwork knob = artwork(1020, p);
        const int32_t knobs[3][2] = {{19, kPitch}, {69, kDepth}, {129, kSpeed}};
        for (const auto& k : knobs)
            expected.put(knob, knobFrame(v[k[1]]), D(k[0], p), D(160, p), knob.entry.width,
                         knob.entry.frameHeight, true);
        struct Button { int32_t id, left, top, right, bottom; bool on; };
        const int32_t shape = static_cast<int32_t>(v[kWaveForm] * 4.0f);
        std::vector<Button> buttons;
        for (int n = 0; n < 5; ++n)
            buttons.push_back({1011 + n, 15 + 40 * n, 120, 49 + 40 * n, 133, n == shape});
        buttons.push_back({1006, 175, 160, 209, 173, v[kEnableSpeed] != 0.0f});
        // Lit means mono, the switch off.
        buttons.push_back({1007, 175, 180, 209, 193, v[kMonoStereo] <= 0.5f});
        buttons.push_back({1008, 154, 142, 165, 153, v[kSync] != 0.0f});
        for (const Button& b : buttons) {
            const Artwork art = artwork(b.id, p);
            expected.put(art, b.on ? 1 : 0, D(b.left, p), D(b.top, p),
                         D(b.right, p) - D(b.left, p), D(b.bottom, p) - D(b.top, p), false);
        }
        const Artwork handle = artwork(1003, p);
        const int32_t sliders[2][2] = {{226, kOutputLevel}, {266, kMixLevel}};
        for (const auto& s : sliders)
            expected.put(handle, 0, D(s[0], p), D(handleTop(v[s[1]]), p), handle.entry.width,
                         handle.entry.frameHeight, true);

        const hostkit::Picture shown = display.grab(host, width, height);
        ASSERT_EQ(expected.width, shown.width);
        ASSERT_EQ(expected.height, shown.height);
        int wrong = 0;
        for (int32_t y = 0; y < shown.height; ++y) {
            for (int32_t x = 0; x < shown.width; ++x) {
                if (excluded(x, y, p))
                    continue;
                const uint32_t want = expected.pixels[static_cast<size_t>(y) * expected.width + x];
                const uint32_t got = shown.at(x, y) & 0xFFFFFFu;
                if (want != got && ++wrong <= 5)
                    ADD_FAILURE() << p << " %: pixel " << x << "," << y << " is " << std::hex
                                  << got << ", composed " << want;
            }
        }
        EXPECT_EQ(0, wrong) << "pixels unlike the composition at " << p << " %";
        if (wrong)
            shown.writePng("scale-" + std::to_string(p) + ".png");
    }
};

TEST_F(LinuxEditorScale, EditorIsTheScalesArtworkAtThePlacesOfTheRule)
{
    // Values that put every knob, button and handle somewhere of its own.
    const std::vector<float> values = {0.3f, 0.7f, 0.5f, 1.0f, 0.45f, 0.0f, 0.25f, 0.8f, 1.0f, 0.0f};
    for (int32_t p : {150, 200}) {
        SCOPED_TRACE(testing::Message() << p << " %");
        reopen(p);
        show(values);
        expectComposedPicture(p, values);
    }
}

// Distance from (px, py) to the segment a-b.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

TEST_F(LinuxEditorScale, PadCurvesRunThroughTheirScaledPoints)
{
    // Each drawn pixel of the pad, each one unlike the backdrop there, lies
    // on the zero line or on a curve's polyline through its points' scaled
    // places, within half a line's width and a pixel.
    const std::vector<float> values = {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t p : {150, 200}) {
        SCOPED_TRACE(testing::Message() << p << " %");
        reopen(p);
        show(values);
        ASSERT_NE(nullptr, lastEditor);
        const WaveformPad* pad = lastEditor->wavePadControl();
        ASSERT_NE(nullptr, pad);
        // A pen of D(1): logical pixel v covers device pixels D(v) onward,
        // so the line's centre runs through D(v) + pen / 2.
        const double pen = D(1, p);
        const double tolerance = pen / 2.0 + 1.0;
        struct Place { double x, y; };
        auto place = [&](int32_t x, int32_t y) {
            return Place{D(kPad.left + x, p) + pen / 2.0, D(kPad.top + y, p) + pen / 2.0};
        };
        const int32_t count = kPad.right - kPad.left;   // one point a column
        std::vector<std::vector<Place>> lines;
        lines.push_back({place(0, pad->getCenterY()), place(count - 1, pad->getCenterY())});
        for (int c = 0; c < 2; ++c) {
            std::vector<Place> line{place(0, pad->getCenterY())};
            for (int32_t i = 0; i <= count - 2; ++i)
                line.push_back(place(i, pad->drawnY(pad->curvePoint(c, i))));
            line.push_back(place(count - 1, pad->getCenterY()));
            lines.push_back(line);
        }

        const Artwork backdrop = artwork(1001, p);
        const hostkit::Picture shown = display.grab(host, width, height);
        ASSERT_EQ(backdrop.rows.width, shown.width);
        int drawn = 0, astray = 0;
        for (int32_t y = D(kPad.top, p); y < D(kPad.bottom, p); ++y) {
            for (int32_t x = D(kPad.left, p); x < D(kPad.right, p); ++x) {
                const size_t i = static_cast<size_t>(y) * shown.width + x;
                if ((shown.at(x, y) & 0xFFFFFFu) == (backdrop.rows.pixels[i] & 0xFFFFFFu))
                    continue;
                ++drawn;
                const double cx = x + 0.5, cy = y + 0.5;
                bool near = false;
                for (const std::vector<Place>& line : lines) {
                    for (size_t k = 0; k + 1 < line.size() && !near; ++k) {
                        const Place a = line[k], b = line[k + 1];
                        if (cx < std::min(a.x, b.x) - tolerance ||
                            cx > std::max(a.x, b.x) + tolerance)
                            continue;
                        near = distanceToSegment(cx, cy, a.x, a.y, b.x, b.y) <= tolerance;
                    }
                }
                if (!near && ++astray <= 5)
                    ADD_FAILURE() << "pad pixel " << x << "," << y << " off the curves";
            }
        }
        EXPECT_GT(drawn, 2 * 184) << "the curves were not drawn";
        EXPECT_EQ(0, astray);
    }
}

// Every gesture's result, bit for bit, at each scale: positions are read
// back to logical pixels before any control sees them, so a drag spans the
// same logical distance and a press lands on the same logical pixel. Even
// coordinates only, so that 150 % has a device pixel for each.
TEST_F(LinuxEditorScale, GesturesGiveTheSameValuesAtEveryScale)
{
    using editor_on_screen::kControl;
    using editor_on_screen::Move;
    using editor_on_screen::Spot;
    struct Result { const char* gesture; int32_t index; float value; };
    auto gestures = [&](std::vector<Result>& out) {
        auto note = [&](const char* name, int32_t index) {
            out.push_back({name, index, plugin.parameter(index)});
        };
        plugin.dispatch(opSetKnobMode, 0, 2);
        startFrom(kDepth, 0.2f);
        drag(Spot{84, 176}, {{84, 166}, {90, 150}, {86, 130}});
        note("linear knob drag", kDepth);

        plugin.dispatch(opSetKnobMode, 0, 0);
        startFrom(kPitch, 0.2f);
        drag(Spot{36, 162}, {{44, 170}, {50, 176}, {46, 186}, {30, 186}});
        note("circular knob drag, through the dead zone", kPitch);

        startFrom(kMixLevel, 0.3f);
        drag(Spot{272, 120}, {{272, 110}, {272, 88}, {272, 94}});
        note("slider drag", kMixLevel);

        plugin.dispatch(opSetKnobMode, 0, 2);
        startFrom(kDepth, 0.2f);
        click(Spot{84, 176}, {kControl});
        note("control-click", kDepth);

        startFrom(kOutputLevel, 0.5f);
        int32_t sx = 0, sy = 0;
        at(232, 120, sx, sy);
        asUser([&](hostkit::Screen& user) {
            user.moveTo(sx, sy);
            user.wheel(-1);
            hostkit::waitUntil([&] { return countFor(reqAutomate, kOutputLevel) > 0; });
        });
        settle(50);
        note("wheel", kOutputLevel);

        plugin.setParameter(kPitch, 0.2f);
        startFrom(kDepth, 0.2f);
        drag(Spot{100, 72}, {{118, 52}, {136, 34}});
        note("pad drag, across", kPitch);
        note("pad drag, up", kDepth);
    };

    std::vector<Result> at100;
    reopen(100);
    gestures(at100);
    for (int32_t p : {200, 150}) {
        SCOPED_TRACE(testing::Message() << p << " %");
        std::vector<Result> scaled;
        reopen(p);
        gestures(scaled);
        ASSERT_EQ(at100.size(), scaled.size());
        for (size_t i = 0; i < at100.size(); ++i) {
            uint32_t a = 0, b = 0;
            std::memcpy(&a, &at100[i].value, sizeof a);
            std::memcpy(&b, &scaled[i].value, sizeof b);
            EXPECT_EQ(a, b) << at100[i].gesture << ": " << at100[i].value << " at 100 %, "
                            << scaled[i].value << " here";
        }
    }
    // The gestures did move something.
    EXPECT_NE(0.2f, at100[0].value);
    EXPECT_NE(0.2f, at100[1].value);
    EXPECT_NE(0.3f, at100[2].value);
    EXPECT_EQ(0.5f, at100[3].value);
    EXPECT_NE(0.5f, at100[4].value);
    EXPECT_NE(0.2f, at100[5].value);
    EXPECT_NE(0.2f, at100[6].value);
}

}  // namespace
