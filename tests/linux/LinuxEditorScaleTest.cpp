// The editor drawn and driven at a scale: the picture against one the test
// composes from that scale's artwork at the places the rule gives, the pad's
// curves along their scaled points, and the same gestures giving the same
// values at every scale. The editor is linked in, so that the test can set
// its scale as the code that chooses one will.
#include "tests/linux/EditorOnScreen.h"

#include "controls/WaveformPad.h"
#include "editor/ModulatorEditor.h"
#include "host/PluginMain.h"
#include "tests/support/ScaledEditorPicture.h"
#include "toolkit/EditBox.h"
#include "toolkit/Frame.h"
#include "toolkit/x11/EmbeddedBitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

const scaled_picture::FindResource kEmbedded = findEmbeddedBitmap;

const Area kPad{16, 33, 201, 111};

class LinuxEditorScale : public EditorOnScreen {
protected:
    LinuxEditorScale() : EditorOnScreen(scaledMain) {}

    // The height of the note menu opened on the Speed field at `p`, after
    // checking that it opens over the field as drawn (moved up no further
    // than it must to fit on the screen).
    int32_t menuHeight(int32_t p)
    {
        using editor_on_screen::Spot;
        reopen(p);
        int32_t height = 0;
        int32_t fieldLeft = 0, fieldTop = 0;
        at(123, 141, fieldLeft, fieldTop);
        xcb_get_geometry_reply_t* screen = xcb_get_geometry_reply(
            display.xcb(), xcb_get_geometry(display.xcb(), display.root()), nullptr);
        const int32_t screenHeight = screen ? screen->height : 0;
        std::free(screen);
        useMenu([&](hostkit::Screen& user, Spot origin) {
            for (xcb_window_t w : user.topLevels()) {
                int32_t x = 0, y = 0;
                if (!user.toScreen(w, 0, 0, x, y) || x != origin.x || y != origin.y)
                    continue;
                xcb_get_geometry_reply_t* g =
                    xcb_get_geometry_reply(user.xcb(), xcb_get_geometry(user.xcb(), w), nullptr);
                if (g)
                    height = g->height;
                std::free(g);
            }
            EXPECT_EQ(fieldLeft, origin.x) << p << " %";
            EXPECT_EQ(std::min(fieldTop, screenHeight - height), origin.y) << p << " %";
            user.tap(editor_on_screen::kEscape);
        });
        return height;
    }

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
    // The editor against the composition for the values it shows: the
    // backdrop, each knob's frame, each button's state, the slider handles.
    void expectComposedPicture(int32_t p, const std::vector<float>& v)
    {
        const scaled_picture::Picture expected = scaled_picture::composeEditor(p, v, kEmbedded);
        ASSERT_EQ(D(308, p), expected.width);
        const hostkit::Picture shown = display.grab(host, width, height);
        std::vector<int32_t> firstAt;
        const int32_t wrong = scaled_picture::countDifferences(expected, shown.pixels,
                                                               shown.width, shown.height, firstAt);
        for (int32_t i : firstAt)
            ADD_FAILURE() << p << " %: pixel " << i % shown.width << "," << i / shown.width
                          << " is " << std::hex << (shown.pixels[i] & 0xFFFFFFu) << ", composed "
                          << expected.pixels[i];
        EXPECT_EQ(0, wrong) << "pixels unlike the composition at " << p << " %";
        if (wrong)
            shown.writePng("scale-" + std::to_string(p) + ".png");
    }
};

TEST_F(LinuxEditorScale, EditorIsTheScalesArtworkAtThePlacesOfTheRule)
{
    // Values that put every knob, button and handle somewhere of its own,
    // then the nine programs.
    const std::vector<float> values = {0.3f, 0.7f, 0.5f, 1.0f, 0.45f, 0.0f, 0.25f, 0.8f, 1.0f, 0.0f};
    std::vector<int32_t> scales(std::begin(scale::kOffered), std::end(scale::kOffered));
    // 150 % once more at the end: that opening draws from the artwork the
    // process kept, after other scales' artwork has replaced it.
    scales.push_back(150);
    for (int32_t p : scales) {
        SCOPED_TRACE(testing::Message() << p << " %");
        reopen(p);
        show(values);
        expectComposedPicture(p, values);
        for (int32_t program = 0; program < 9; ++program) {
            SCOPED_TRACE(testing::Message() << "program " << program + 1);
            plugin.dispatch(opSetProgram, 0, program);
            settle();
            expectComposedPicture(p, parameters());
        }
    }
}

TEST_F(LinuxEditorScale, TakesAScaleWhileOpenAndDrawsAllOfItAgain)
{
    // The buffered knobs and sliders made their off-screen canvases at the
    // old scale; what they draw must still land where the rule says.
    const std::vector<float> values = {0.6f, 0.1f, 0.75f, 0.0f, 0.9f, 0.0f, 0.5f, 0.35f, 0.0f, 1.0f};
    reopen(100);
    show(values);
    const int32_t p = 200;
    lastEditor->setScale(p);
    scalePercent = p;
    width = D(308, p);
    height = D(214, p);
    // The host gives its window the size the editor now asks for.
    const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(display.xcb(), host, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    display.sync();
    const scaled_picture::Picture expected = scaled_picture::composeEditor(p, values, kEmbedded);
    std::vector<int32_t> firstAt;
    EXPECT_TRUE(hostkit::idleUntil(
        [&] {
            const hostkit::Picture shown = display.grab(host, width, height);
            return scaled_picture::countDifferences(expected, shown.pixels, shown.width,
                                                    shown.height, firstAt) == 0;
        },
        idle()));
    expectComposedPicture(p, values);
}

TEST_F(LinuxEditorScale, EditBoxAndMenuOpenAtTheScale)
{
    using editor_on_screen::Spot;
    const int32_t p = 200;
    reopen(p);
    // The Depth field's box covers the field's rectangle and the column and
    // row past it, which hit tests give the field, by the rule.
    startEdit(editor_on_screen::kDepthField);
    const xcb_window_t box = display.focus();
    xcb_get_geometry_reply_t* g =
        xcb_get_geometry_reply(display.xcb(), xcb_get_geometry(display.xcb(), box), nullptr);
    ASSERT_NE(nullptr, g);
    int32_t bx = 0, by = 0, fx = 0, fy = 0;
    display.toScreen(box, 0, 0, bx, by);
    display.toScreen(host, 0, 0, fx, fy);
    EXPECT_EQ(D(64, p), bx - fx);
    EXPECT_EQ(D(141, p), by - fy);
    EXPECT_EQ(D(103, p) - D(64, p), g->width);
    EXPECT_EQ(D(153, p) - D(141, p), g->height);
    // The caret is one device pixel wide, as the Windows box's is at every
    // scale: white over the box's dark blue, by difference.
    const int32_t boxWidth = g->width, boxHeight = g->height;
    std::free(g);
    auto caretColumns = [&] {
        const hostkit::Picture shown = display.grab(box, boxWidth, boxHeight);
        int32_t columns = 0;
        for (int32_t x = 0; x < shown.width; ++x)
            columns += shown.at(x, shown.height / 2) == 0xFFF0BCu;
        return columns;
    };
    EXPECT_TRUE(hostkit::idleUntil([&] { return caretColumns() > 0; }, idle())) << "no caret";
    EXPECT_EQ(1, caretColumns());
    asUser([](hostkit::Screen& user) { user.tap(editor_on_screen::kEscape); });
    settle();

    // The note menu opens over the field as drawn, and is twice as tall
    // as at 100 %: its rows, separators and border are the design's by the
    // rule.
    plugin.setParameter(kSync, 1.0f);
    settle();
    EXPECT_EQ(2 * menuHeight(100), menuHeight(p));
}

TEST_F(LinuxEditorScale, AScaleTakenDuringAnEditEndsItWithTheTypedText)
{
    // The box was placed for the old scale: it must not stay there, and
    // what was typed counts, as when a press elsewhere ends the edit.
    reopen(100);
    startFrom(kDepth, 0.1f);
    startEdit(editor_on_screen::kDepthField);
    const xcb_window_t box = display.focus();
    asUser([](hostkit::Screen& user) { user.type("50"); });
    // The keys reach the box through the editor's idle.
    EXPECT_TRUE(hostkit::idleUntil(
        [&] {
            Widget* focus = lastEditor->getFrame()->getFocusChild();
            EditBox* edit = focus ? focus->editBox() : nullptr;
            char typed[256] = {};
            if (edit)
                edit->readText(typed, sizeof typed);
            return std::strcmp(typed, "50") == 0;
        },
        idle()))
        << "the box never showed what was typed";
    lastEditor->setScale(200);
    settle();
    xcb_get_geometry_reply_t* g =
        xcb_get_geometry_reply(display.xcb(), xcb_get_geometry(display.xcb(), box), nullptr);
    EXPECT_EQ(nullptr, g) << "the edit box is still there";
    std::free(g);
    EXPECT_FLOAT_EQ(0.5f, plugin.parameter(kDepth));
    EXPECT_EQ(200, lastEditor->scale());
}

TEST_F(LinuxEditorScale, PadCurvesRunThroughTheirScaledPoints)
{
    // Each drawn pixel of the pad, each one unlike the backdrop there, lies
    // on the zero line or on a curve's polyline through its points' scaled
    // places, within half a line's width and a pixel.
    const std::vector<float> values = {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t p : scale::kOffered) {
        SCOPED_TRACE(testing::Message() << p << " %");
        reopen(p);
        show(values);
        ASSERT_NE(nullptr, lastEditor);
        const WaveformPad* pad = lastEditor->wavePadControl();
        ASSERT_NE(nullptr, pad);
        const scaled_picture::PadDrawing drawing = scaled_picture::padDrawingOf(*pad);
        ASSERT_EQ(kPad.left, drawing.left);
        ASSERT_EQ(kPad.top, drawing.top);
        const scaled_picture::Artwork backdrop = scaled_picture::artwork(1001, p, kEmbedded);
        const hostkit::Picture shown = display.grab(host, width, height);
        ASSERT_EQ(backdrop.width, shown.width);
        int32_t drawn = 0;
        std::vector<int32_t> firstAt;
        const int32_t astray = scaled_picture::padPixelsAstray(p, drawing, backdrop, shown.pixels,
                                                               shown.width, drawn, firstAt);
        for (int32_t i : firstAt)
            ADD_FAILURE() << "pad pixel " << i % shown.width << "," << i / shown.width
                          << " off the curves";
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
    // What the host heard: edits begun and ended, values sent, in order. A
    // drag's loop may read one place twice; the same message twice running
    // counts once.
    struct Heard {
        int32_t code, index;
        float value;
        bool operator==(const Heard& o) const
        {
            return code == o.code && index == o.index &&
                   std::memcmp(&value, &o.value, sizeof value) == 0;
        }
    };
    auto heard = [&] {
        std::vector<Heard> out;
        for (const hostkit::Request& r : library.calls()) {
            if (r.code != reqAutomate && r.code != reqBeginEdit && r.code != reqEndEdit)
                continue;
            const Heard h{r.code, r.index, r.code == reqAutomate ? r.opt : 0.0f};
            if (out.empty() || !(out.back() == h))
                out.push_back(h);
        }
        return out;
    };
    struct Result {
        const char* gesture;
        int32_t index;
        float value;
        std::vector<Heard> heard;
    };
    auto gestures = [&](std::vector<Result>& out) {
        auto note = [&](const char* name, int32_t index) {
            out.push_back({name, index, plugin.parameter(index), heard()});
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

        for (uint32_t held : {editor_on_screen::kAlt, kControl}) {
            plugin.setParameter(kPitch, 0.4f);
            startFrom(kDepth, 0.4f);
            drag(Spot{100, 72}, {{120, 60}, {140, 40}}, {held});
            note(held == kControl ? "pad control-drag, across" : "pad alt-drag, across", kPitch);
            note(held == kControl ? "pad control-drag, up" : "pad alt-drag, up", kDepth);
        }

        startFrom(kDepth, 0.1f);
        startEdit(editor_on_screen::kDepthField);
        asUser([&](hostkit::Screen& user) {
            user.type("37");
            user.tap(editor_on_screen::kReturn);
            hostkit::waitUntil([&] { return countFor(reqAutomate, kDepth) > 0; });
        });
        settle(50);
        note("typing in a field", kDepth);

        plugin.setParameter(kSync, 1.0f);
        startFrom(kSpeed, 0.0f);
        useMenu([](hostkit::Screen& user, Spot) {
            for (int i = 0; i < 3; ++i)
                user.tap(editor_on_screen::kDown);
            user.tap(editor_on_screen::kReturn);
        });
        settle(50);
        note("note menu", kSpeed);
        plugin.setParameter(kSync, 0.0f);
        settle(50);

        // The credits cover the editor until the next press, which only
        // hides them.
        library.clearCalls();
        const std::vector<uint32_t> before = pixels(editor_on_screen::kWholeEditor);
        click(Spot{234, 16});
        const bool covered = pixels(editor_on_screen::kWholeEditor) != before;
        click(editor_on_screen::kDepthKnob);
        const bool gone = showsSoon(editor_on_screen::kWholeEditor, before);
        out.push_back({"credits shown, then hidden", -1, covered && gone ? 1.0f : 0.0f, heard()});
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
            EXPECT_TRUE(at100[i].heard == scaled[i].heard)
                << at100[i].gesture << ": the host heard otherwise than at 100 %";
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
    EXPECT_EQ(0.4f, at100[7].value) << "the alt-drag moved Pitch";
    EXPECT_NE(0.4f, at100[8].value);
    EXPECT_NE(0.4f, at100[9].value);
    EXPECT_EQ(0.4f, at100[10].value) << "the control-drag moved Depth";
    EXPECT_FLOAT_EQ(0.37f, at100[11].value);
    EXPECT_FLOAT_EQ(2 * editor_on_screen::kNoteStep, at100[12].value);
    EXPECT_EQ(1.0f, at100[13].value) << "the credits did not show and go";
}

}  // namespace
