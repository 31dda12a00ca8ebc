// Every gesture at 150 and 200 % against the same gesture at 100 %, with
// real input: positions are read back to logical pixels before any control
// sees them, so a drag spans the same logical distance, a press lands on
// the same logical pixel, and the host hears the same. Even logical
// coordinates only, so that 150 % has a device pixel for each.
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include "controls/Control.h"
#include "effect/Parameters.h"
#include "host/EffectRecord.h"
#include "host/Opcodes.h"
#include "hostkit/win32/Screen.h"
#include "toolkit/Frame.h"
#include "toolkit/Scale.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Spot {
    int32_t x, y;
};

// What the host heard: edits begun and ended, values sent, in order. A
// drag's loop may read one place twice; the same message twice running
// counts once.
struct Heard {
    int32_t code, index;
    uint32_t bits;
    bool operator==(const Heard& o) const
    {
        return code == o.code && index == o.index && bits == o.bits;
    }
};

// A modifier held at the X server, as a user holds it: Wine's own key
// events do not reach the key state the controls read while they track the
// mouse. Then a pause, so that the UI thread's cached reading expires.
void holdModifier(WORD key, bool down)
{
    const std::string name = key == VK_MENU ? "alt" : key == VK_SHIFT ? "shift" : "ctrl";
    runUnixProgram(("Z:\\usr\\bin\\xdotool " + std::string(down ? "keydown " : "keyup ") + name)
                       .c_str());
    waitFor([&] { return ((GetAsyncKeyState(key) & 0x8000) != 0) == down; });
    Sleep(80);
}

uint32_t bitsOf(float v)
{
    uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

struct Outcome {
    std::string gesture;
    std::vector<uint32_t> values;   // the parameters it names, afterwards
    std::vector<Heard> heard;
};

class Gestures {
public:
    Gestures(EditorSession& session, int32_t percent) : s(session), p(percent) {}

    std::vector<Outcome> run()
    {
        s.dispatch(opSetKnobMode, 0, 2);
        startFrom(kDepth, 0.2f);
        drag({84, 176}, {{84, 166}, {90, 150}, {86, 130}});
        note("linear knob drag", {kDepth});

        s.dispatch(opSetKnobMode, 0, 0);
        startFrom(kPitch, 0.2f);
        drag({36, 162}, {{44, 170}, {50, 176}, {46, 186}, {30, 186}});
        note("circular knob drag, through the dead zone", {kPitch});

        startFrom(kMixLevel, 0.3f);
        drag({272, 120}, {{272, 110}, {272, 88}, {272, 94}});
        note("slider drag", {kMixLevel});

        s.dispatch(opSetKnobMode, 0, 2);
        startFrom(kDepth, 0.2f);
        const POINT knob = screen({84, 176});
        runInput(s, [&] {
            holdModifier(VK_CONTROL, true);
            input::click(knob);
            holdModifier(VK_CONTROL, false);
        });
        note("control-click", {kDepth});

        startFrom(kOutputLevel, 0.5f);
        const POINT slider = screen({232, 120});
        // Hosts hand the editor the wheel through the record, and it turns
        // whatever lies under the pointer.
        runInput(s, [&] { input::moveTo(slider); });
        s.dispatch(opVendorSpecific, fourCharCode("qzMW"), fourCharCode("Whee"), nullptr, 1.0f);
        for (int i = 0; i < 5; ++i)
            s.idle();
        note("wheel", {kOutputLevel});

        s.setParam(kPitch, 0.2f);
        startFrom(kDepth, 0.2f);
        drag({100, 72}, {{118, 52}, {136, 34}});
        note("pad drag", {kPitch, kDepth});

        for (WORD held : {VK_MENU, VK_CONTROL}) {
            s.setParam(kPitch, 0.4f);
            startFrom(kDepth, 0.4f);
            drag({100, 72}, {{120, 60}, {140, 40}}, held);
            note(held == VK_MENU ? "pad alt-drag" : "pad control-drag", {kPitch, kDepth});
        }

        startFrom(kDepth, 0.1f);
        HWND frameWindow = win32::windowOf(s.frame());
        const POINT field = screen({82, 146});
        runInput(s, [&] {
            input::click(field);
            waitFor([&] { return FindWindowExA(frameWindow, nullptr, "EDIT", nullptr) != nullptr; });
            input::typeText("37");
            input::key(VK_RETURN);
            waitFor([&] { return s.host.count(reqAutomate) > 0; });
        });
        note("typing in a field", {kDepth});

        s.setParam(kSync, 1.0f);
        startFrom(kSpeed, 0.0f);
        const POINT speed = screen({136, 146}), away = screen({290, 200});
        runInput(s, [&] {
            input::moveTo(speed);
            input::buttonDown();
            waitFor([] {
                HWND menu = FindWindowA("#32768", nullptr);
                return menu && IsWindowVisible(menu);
            });
            input::moveTo(away);
            input::buttonUp();
            input::key(VK_DOWN);
            input::key(VK_DOWN);
            input::key(VK_DOWN);
            input::key(VK_RETURN);
            waitFor([&] { return s.host.count(reqAutomate) > 0; });
        });
        note("note menu", {kSpeed});
        s.setParam(kSync, 0.0f);

        // The credits show on a press on the logo and go on the next press.
        s.host.clearCalls();
        Control* credits = s.child<Control>(SlotCredits);
        clickAt({234, 16});
        const float shown = credits ? credits->getValue() : -1.0f;
        clickAt({100, 150});
        const float hidden = credits ? credits->getValue() : -1.0f;
        out.push_back({"credits", {bitsOf(shown), bitsOf(hidden)}, heard()});
        return out;
    }

private:
    POINT screen(Spot at) const
    {
        return s.toScreen(scale::toDevice(at.x, p), scale::toDevice(at.y, p));
    }

    void startFrom(int32_t index, float value)
    {
        s.setParam(index, value);
        for (int i = 0; i < 5; ++i)
            s.idle();
        s.host.clearCalls();
    }

    // A drag with `held` (a key, or 0) down from before the press to after
    // the release.
    void drag(Spot from, const std::vector<Spot>& path, WORD held = 0)
    {
        const POINT start = screen(from);
        std::vector<POINT> points;
        for (Spot at : path)
            points.push_back(screen(at));
        runInput(s, [&] {
            input::moveTo(start);
            if (held)
                holdModifier(held, true);
            input::buttonDown();
            Sleep(120);
            // Each place held long enough for the drag's loop to read it.
            for (POINT at : points) {
                input::moveTo(at);
                Sleep(120);
            }
            input::buttonUp();
            Sleep(120);
            if (held)
                holdModifier(held, false);
        });
    }

    void clickAt(Spot at)
    {
        const POINT point = screen(at);
        runInput(s, [&] { input::click(point); });
    }

    std::vector<Heard> heard() const
    {
        std::vector<Heard> out;
        for (const RequestCall& call : s.host.calls()) {
            if (call.code != reqAutomate && call.code != reqBeginEdit && call.code != reqEndEdit)
                continue;
            const Heard h{call.code, call.index, call.code == reqAutomate ? bitsOf(call.opt) : 0};
            if (out.empty() || !(out.back() == h))
                out.push_back(h);
        }
        return out;
    }

    void note(const char* gesture, const std::vector<int32_t>& indices)
    {
        Outcome o{gesture, {}, heard()};
        for (int32_t index : indices)
            o.values.push_back(bitsOf(s.param(index)));
        out.push_back(o);
    }

    EditorSession& s;
    int32_t p;
    std::vector<Outcome> out;
};

std::vector<Outcome> gesturesAt(int32_t p)
{
    EditorSession session;
    const int32_t width = scale::toDevice(308, p), height = scale::toDevice(214, p);
    session.editor->setScale(p);
    DestroyWindow(session.parent);
    session.parent = hostkit::Screen::makeWindow(40, 40, width, height);
    session.open();
    const std::vector<Outcome> out = Gestures(session, p).run();
    // The knob mode is the process's: back to the circular one the other
    // tests start from.
    session.dispatch(opSetKnobMode, 0, 0);
    return out;
}

TEST(EditorScaleInput, GesturesGiveTheSameValuesAndRequestsAtEveryScale)
{
    const std::vector<Outcome> at100 = gesturesAt(100);
    // The gestures did move something.
    for (const Outcome& o : at100)
        EXPECT_FALSE(o.heard.empty() && o.gesture != "credits") << o.gesture << " sent nothing";
    ASSERT_EQ(11u, at100.size());
    EXPECT_EQ(bitsOf(0.5f), at100[3].values[0]) << "the control-click did not reset";
    // Alt keeps the pitch, Control the depth.
    EXPECT_EQ(bitsOf(0.4f), at100[6].values[0]);
    EXPECT_NE(bitsOf(0.4f), at100[6].values[1]);
    EXPECT_NE(bitsOf(0.4f), at100[7].values[0]);
    EXPECT_EQ(bitsOf(0.4f), at100[7].values[1]);
    EXPECT_NE(at100.back().values[0], at100.back().values[1]) << "the credits did not show";
    for (int32_t p : {150, 200}) {
        SCOPED_TRACE(testing::Message() << p << " %");
        const std::vector<Outcome> scaled = gesturesAt(p);
        ASSERT_EQ(at100.size(), scaled.size());
        for (size_t i = 0; i < at100.size(); ++i) {
            EXPECT_EQ(at100[i].values, scaled[i].values) << at100[i].gesture;
            EXPECT_EQ(at100[i].heard.size(), scaled[i].heard.size()) << at100[i].gesture;
            EXPECT_TRUE(at100[i].heard == scaled[i].heard) << at100[i].gesture;
        }
    }
}

}  // namespace
