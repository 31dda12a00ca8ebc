/*
 * Drives the product's editor the way a host would, to take the manual's pictures. The plug-in is
 * linked in with a factory that records the editor it makes, and its editor opens in a top-level
 * window of the test display. The display is then pumped and the effect idled in short steps until
 * grabs of the window stop changing. User input (clicks, the right-button menu, Escape) goes
 * through a separate hostkit::Screen inside runAsUser, with idle(1) handed alongside. controls()
 * reads the open frame's children back and groups them by tag into the numbered places that
 * Callouts draws.
 */
#include "tools/manual/EditorShots.h"

#include "controls/Control.h"
#include "editor/ModulatorEditor.h"
#include "controls/WaveformPad.h"
#include "effect/Parameters.h"
#include "host/Opcodes.h"
#include "host/PluginMain.h"
#include "toolkit/Frame.h"
#include "toolkit/Scale.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Set by makeEditor when the plug-in builds its editor, and read by the constructor.
ModulatorEditor* madeEditor = nullptr;

EditorBase* makeEditor(ModulatorEffect* effect)
{
    madeEditor = new ModulatorEditor(effect);
    return madeEditor;
}

// The plug-in's entry point, given this file's factory so that the editor it creates is a
// ModulatorEditor reachable from here.
EffectRecord* linkedMain(HostRequestFn host) { return pluginMain(host, makeEditor); }

// What the host window shows before the editor paints into it.
constexpr uint32_t kUnpainted = 0x303030u;

// A spot of the backdrop with no control on it, logical pixels.
constexpr int32_t kBareX = 100, kBareY = 20;

constexpr uint32_t kEscape = 0xff1b;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The numbered controls in reading order, each with the tags of the frame
// children that make it up.
struct ControlParts {
    const char* key;
    std::vector<int> tags;
};

const std::vector<ControlParts>& numbering()
{
    // The order here is the order of the numbers in the callouts.
    static const std::vector<ControlParts> parts = {
        {"pad", {TagWavePad}},
        {"shapes", {TagWaveFirst, TagWaveFirst + 1, TagWaveFirst + 2, TagWaveFirst + 3, TagWaveLast}},
        {"pitch", {kPitch, TagPitchField}},
        {"depth", {kDepth, TagDepthField}},
        {"speed", {kSpeed, TagSpeedField, TagNoteMenu}},
        {"sync", {kSync}},
        {"speed-on", {kEnableSpeed}},
        {"mono", {kMonoStereo}},
        {"output", {kOutputLevel, TagOutputField}},
        {"mix", {kMixLevel, TagMixField}},
        {"credits", {TagCredits}},
    };
    return parts;
}

// The parameters a child's tag stands for.
std::vector<int32_t> paramsOf(Control* c)
{
    const int tag = c->tag;
    if (WaveformPad* pad = dynamic_cast<WaveformPad*>(c))
        return {pad->getEditTagX(), pad->getEditTagY()};
    // Tags offset by 100 name the same parameter as their base, so tag 103 means parameter 3; the
    // wave buttons and the note menu map to the parameter they set.
    if (tag >= 0 && tag < kParamCount)
        return {tag};
    if (tag >= 100 && tag < 100 + kParamCount)
        return {tag - 100};
    if (tag >= TagWaveFirst && tag <= TagWaveLast)
        return {kWaveForm};
    if (tag == TagNoteMenu)
        return {kSpeed};
    return {};
}

}  // namespace

// `editor` is read from madeEditor after `plugin` and `effect` are built, relying on the order of
// the members in the class.
EditorShots::EditorShots()
    : plugin(linkedMain, hostkit::Plugin::Recording::Nothing),
      effect(plugin, hostkit::Effect::Start::Ready),
      editor(madeEditor)
{
    // The pointer away from where the editor opens: nothing of it is lit
    // by a hover left over from an earlier program on this display.
    if (display.ok())
        display.moveTo(0, 0);
    // A host that resizes its window when the editor asks, as the size menu wants.
    plugin.resizeEditor = [this](int32_t w, int32_t h) {
        // With no host window yet, the resize is refused and the editor is told so.
        if (!host)
            return false;
        display.resizeWindow(host, w, h);
        return true;
    };
}

EditorShots::~EditorShots()
{
    close();
    effect.close();
}

void EditorShots::idle(int passes)
{
    // Each pass handles the display's pending events, lets the effect do its idle work, then
    // sleeps 10 ms; every wait in this file counts in these passes.
    for (int i = 0; i < passes; ++i) {
        display.pump();
        effect.idle();
        pause(10);
    }
}

bool EditorShots::open(int32_t percent, int32_t program)
{
    // Any window from an earlier open is closed first, so open can be called again for another
    // size or program.
    close();
    percent_ = percent;
    // Left alone, the editor follows the host and the desktop (Auto), as a
    // user's does before they choose a size; the size menu shows it so.
    if (percent != editor->scale())
        editor->setScale(percent);
    effect.dispatch(opSetProgram, 0, program);
    // Fails when the editor reports no size or has not taken the requested scale.
    if (!effect.editorSize(width_, height_) || editor->scale() != percent)
        return false;
    host = display.makeWindow(60, 60, width_, height_);
    if (!effect.openEditor(host))
        return false;
    // Painted means the top-left pixel no longer shows the host window's own fill.
    return hostkit::idleUntil([&] { return display.grab(host, 1, 1).at(0, 0) != kUnpainted; },
                              [&] { idle(1); });
}

void EditorShots::close()
{
    // host == 0 means no editor is open, so close may be called any number of times.
    if (!host)
        return;
    effect.closeEditor();
    display.destroyWindow(host);
    host = 0;
}

void EditorShots::selectProgram(int32_t program) { effect.dispatch(opSetProgram, 0, program); }

hostkit::Picture EditorShots::picture()
{
    // Every control drawn as it is now, then two looks that agree: the
    // editor's drawing reaches the screen through a connection of its own.
    Frame* frame = editor->getFrame();
    // First no control may still be waiting to repaint. Then grabs five passes apart are compared
    // until two are identical and not empty; after 100 unequal pairs an empty picture is returned.
    hostkit::idleUntil([&] { return frame && !frame->anyNeedsRepaint(); }, [&] { idle(1); });
    hostkit::Picture last = display.grab(host, width_, height_);
    for (int tries = 0; tries < 100; ++tries) {
        idle(5);
        hostkit::Picture now = display.grab(host, width_, height_);
        if (now.pixels == last.pixels && !now.pixels.empty())
            return now;
        last = now;
    }
    return hostkit::Picture();
}

void EditorShots::click(int32_t x, int32_t y, int button)
{
    int32_t sx = 0, sy = 0;
    // x and y are logical editor pixels, scaled by the open percent and turned into screen
    // coordinates of the host window.
    display.toScreen(host, scale::toDevice(x, percent_), scale::toDevice(y, percent_), sx, sy);
    hostkit::runAsUser(
        [&] {
            hostkit::Screen user;
            user.moveTo(sx, sy);
            user.buttonDown(button);
            pause(30);
            user.buttonUp(button);
            pause(30);
            user.moveTo(0, 0);   // no hover left over the editor
        },
        [&] { idle(1); });
}

hostkit::Picture EditorShots::creditsPicture()
{
    const hostkit::Picture before = picture();
    Frame* frame = editor->getFrame();
    Rect spot;
    // The click spot is the centre of the credits control's bounds; if several children carry
    // TagCredits, the last one wins.
    for (int i = 0; frame && i < frame->childCount(); ++i) {
        Control* c = dynamic_cast<Control*>(frame->childAt(i));
        if (c && c->tag == TagCredits)
            spot = c->getBounds();
    }
    click((spot.left + spot.right) / 2, (spot.top + spot.bottom) / 2, 1);
    // Waits until the window differs from how it looked before the click, so picture() does not
    // settle on the unchanged editor.
    hostkit::idleUntil([&] { return display.grab(host, width_, height_).pixels != before.pixels; },
                       [&] { idle(1); });
    const hostkit::Picture shown = picture();
    // The second click hides the credits again, and picture() waits for the editor to settle, so
    // later shots start from the plain editor.
    click((spot.left + spot.right) / 2, (spot.top + spot.bottom) / 2, 1);
    picture();
    return shown;
}

hostkit::Picture EditorShots::sizeMenuPicture()
{
    const hostkit::Picture editorShown = picture();
    int32_t sx = 0, sy = 0, hx = 0, hy = 0;
    display.toScreen(host, scale::toDevice(kBareX, percent_), scale::toDevice(kBareY, percent_),
                     sx, sy);
    display.toScreen(host, 0, 0, hx, hy);
    hostkit::Picture out;
    hostkit::runAsUser(
        [&] {
            hostkit::Screen user;
            // The menu is a top-level window that was not listed before the right press; waitUntil
            // repeats the search until one appears.
            const std::vector<xcb_window_t> before = user.topLevels();
            user.moveTo(sx, sy);
            user.buttonDown(3);
            user.buttonUp(3);
            xcb_window_t menu = XCB_WINDOW_NONE;
            hostkit::waitUntil([&] {
                for (xcb_window_t w : user.topLevels()) {
                    if (std::find(before.begin(), before.end(), w) == before.end())
                        menu = w;
                }
                return menu != XCB_WINDOW_NONE;
            });
            // If no menu appeared, `out` stays an empty picture.
            if (menu == XCB_WINDOW_NONE)
                return;
            // Off the menu, so that no entry is lit by the pointer.
            user.moveTo(0, 0);
            int32_t mx = 0, my = 0;
            user.toScreen(menu, 0, 0, mx, my);
            xcb_get_geometry_reply_t* g =
                xcb_get_geometry_reply(user.xcb(), xcb_get_geometry(user.xcb(), menu), nullptr);
            const int32_t mw = g ? g->width : 0, mh = g ? g->height : 0;
            std::free(g);
            // Painted once two looks agree and it shows more than its fill.
            hostkit::Picture shown;
            // Settled means two equal, non-empty grabs in a row that hold more than one colour,
            // taken 20 ms apart; a menu still showing only its fill is not accepted.
            hostkit::waitUntil([&] {
                hostkit::Picture now = user.grab(menu, mw, mh);
                const bool settled = !now.pixels.empty() && now.pixels == shown.pixels &&
                                     std::any_of(now.pixels.begin(), now.pixels.end(),
                                                 [&](uint32_t p) { return p != now.pixels[0]; });
                shown = now;
                if (!settled)
                    pause(20);
                return settled;
            });
            user.tap(kEscape);
            // The editor and the menu where the screen shows them, on white.
            const int32_t left = std::min(hx, mx), top = std::min(hy, my);
            const int32_t right = std::max(hx + width_, mx + mw);
            const int32_t bottom = std::max(hy + height_, my + mh);
            out.width = right - left;
            out.height = bottom - top;
            out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0xFFFFFFu);
            auto put = [&](const hostkit::Picture& p, int32_t x0, int32_t y0) {
                for (int32_t y = 0; y < p.height; ++y)
                    for (int32_t x = 0; x < p.width; ++x)
                        out.pixels[static_cast<size_t>(y0 - top + y) * out.width + x0 - left + x] =
                            p.at(x, y);
            };
            put(editorShown, hx, hy);
            // The menu is put last, so where it overlaps the editor it is drawn on top.
            put(shown, mx, my);
        },
        [&] { idle(1); });
    // After Escape, waits for the menu window to go, leaving at most the host window.
    hostkit::waitUntil([&] { return display.topLevels().size() <= 1; }, 2000);
    idle(5);
    return out;
}

std::vector<ControlPlace> EditorShots::controls()
{
    std::vector<ControlPlace> places;
    Frame* frame = editor->getFrame();
    if (!frame)
        return places;
    for (const ControlParts& parts : numbering()) {
        ControlPlace place;
        place.key = parts.key;
        bool found = false;
        // Every child whose tag belongs to this entry widens the place to the union of their
        // bounds and adds the parameter ids it sets, each id only once.
        for (int i = 0; i < frame->childCount(); ++i) {
            Control* c = dynamic_cast<Control*>(frame->childAt(i));
            if (!c || std::find(parts.tags.begin(), parts.tags.end(), c->tag) == parts.tags.end())
                continue;
            const Rect& b = c->getBounds();
            if (!found) {
                place.left = b.left, place.top = b.top, place.right = b.right,
                place.bottom = b.bottom;
            } else {
                place.left = std::min(place.left, b.left);
                place.top = std::min(place.top, b.top);
                place.right = std::max(place.right, b.right);
                place.bottom = std::max(place.bottom, b.bottom);
            }
            found = true;
            for (int32_t index : paramsOf(c)) {
                if (index < 0 || index >= kParamCount)
                    continue;
                const std::string id = kParams[index].id;
                if (std::find(place.params.begin(), place.params.end(), id) == place.params.end())
                    place.params.push_back(id);
            }
        }
        // An entry with no child on the frame is skipped, so each number after it moves up by one.
        if (found)
            places.push_back(place);
    }
    return places;
}
