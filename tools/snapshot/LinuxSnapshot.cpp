// gyre-snapshot, Linux form: loads Gyre.so through its exported main exactly
// as a host does, selects a program, opens the editor in a top-level X11
// window of its own, idles it, and writes the window's pixels as a PNG.
//
//   gyre-snapshot [--program N] [--so path/Gyre.so] [--out picture.png]
//                 [--scale P]        (the editor opens at P %)
//                 [--click x,y]...   (a click in the editor before the capture,
//                                     in its unscaled pixels)
#include "host/Opcodes.h"
#include "hostkit/Effect.h"
#include "hostkit/x11/Screen.h"
#include "toolkit/Scale.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The editor's share of the host's time: a pass every 20 ms.
void idleFor(hostkit::Screen& display, hostkit::Effect& effect, int passes)
{
    for (int i = 0; i < passes; ++i) {
        display.pump();
        effect.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A saved default of P % in a folder of this run's, which XDG_CONFIG_HOME
// names for the rest of the process: the plug-in reads it there as it would
// a user's. The folder goes with the object.
class SavedDefault {
public:
    explicit SavedDefault(int percent)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") +
                              "/gyre-snapshot-XXXXXX";
        if (!mkdtemp(&pattern[0]))
            return;
        folder = pattern;
        if (mkdir((folder + "/gyre").c_str(), 0700) != 0)
            return;
        const std::string line = "scale=" + std::to_string(percent) + "\n";
        FILE* file = std::fopen((folder + "/gyre/settings").c_str(), "wb");
        const bool written = file && std::fwrite(line.data(), 1, line.size(), file) == line.size();
        if (file)
            std::fclose(file);
        ready = written && setenv("XDG_CONFIG_HOME", folder.c_str(), 1) == 0;
    }
    ~SavedDefault()
    {
        if (folder.empty())
            return;
        unlink((folder + "/gyre/settings").c_str());
        rmdir((folder + "/gyre").c_str());
        rmdir(folder.c_str());
    }
    SavedDefault(const SavedDefault&) = delete;
    SavedDefault& operator=(const SavedDefault&) = delete;

    bool ok() const { return ready; }

private:
    std::string folder;
    bool ready = false;
};

}  // namespace

int main(int argc, char** argv)
{
    int program = 0;
    std::string so = "Gyre.so";
    std::string out = "gyre-editor.png";
    int percent = 100;
    std::vector<std::pair<int, int>> clicks;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--program" && i + 1 < argc) {
            program = std::atoi(argv[++i]);
        } else if (a == "--so" && i + 1 < argc) {
            so = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--scale" && i + 1 < argc && scale::isOffered(std::atoi(argv[i + 1]))) {
            percent = std::atoi(argv[++i]);
        } else if (a == "--click" && i + 1 < argc) {
            int x = 0, y = 0;
            std::sscanf(argv[++i], "%d,%d", &x, &y);
            clicks.emplace_back(x, y);
        } else {
            std::fprintf(stderr, "usage: gyre-snapshot [--program N] [--so Gyre.so] "
                                 "[--out picture.png] [--scale P] [--click x,y]...\n");
            return 2;
        }
    }
    std::unique_ptr<SavedDefault> saved;
    if (percent != 100) {
        saved.reset(new SavedDefault(percent));
        if (!saved->ok()) {
            std::fprintf(stderr, "gyre-snapshot: cannot save a default of %d %%\n", percent);
            return 1;
        }
    }

    hostkit::Screen display;
    if (!display.ok()) {
        std::fprintf(stderr, "gyre-snapshot: no X display (is DISPLAY set?)\n");
        return 1;
    }
    // A name without a slash would send dlopen to the library path instead.
    if (so.find('/') == std::string::npos)
        so = "./" + so;
    // A host that answers its version and nothing else.
    hostkit::Plugin plugin(so, hostkit::Plugin::Recording::Nothing);
    plugin.answerTime = false;
    hostkit::Effect effect(plugin, hostkit::Effect::Start::Ready);
    if (!effect.ok()) {
        std::fprintf(stderr, "gyre-snapshot: cannot start %s: %s\n", so.c_str(),
                     plugin.ok() ? "main refused" : plugin.error().c_str());
        return 1;
    }
    effect.dispatch(opSetProgram, 0, program);
    int32_t width = 0, height = 0;
    if (!effect.editorSize(width, height)) {
        std::fprintf(stderr, "gyre-snapshot: the plug-in has no editor\n");
        return 1;
    }
    if (width != scale::toDevice(308, percent)) {
        std::fprintf(stderr, "gyre-snapshot: the editor is %d pixels wide, not at %d %%\n",
                     static_cast<int>(width), percent);
        return 1;
    }
    const xcb_window_t host = display.makeWindow(60, 60, width, height);
    if (!effect.openEditor(host)) {
        std::fprintf(stderr, "gyre-snapshot: the editor did not open\n");
        return 1;
    }
    idleFor(display, effect, 10);
    for (const auto& c : clicks) {
        int32_t sx = 0, sy = 0;
        display.toScreen(host, scale::toDevice(c.first, percent),
                         scale::toDevice(c.second, percent), sx, sy);
        // From a thread of its own, as a user: a click may start a loop in
        // the editor (a menu) that only input ends.
        hostkit::runAsUser(
            [&] {
                hostkit::Screen user;
                user.moveTo(sx, sy);
                user.buttonDown(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                user.buttonUp(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            },
            [&] { effect.idle(); });
        idleFor(display, effect, 5);
    }

    const hostkit::Picture picture = display.grab(host, width, height);
    const bool written = picture.writePng(out);
    effect.closeEditor();
    display.destroyWindow(host);
    if (!written) {
        std::fprintf(stderr, "gyre-snapshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
