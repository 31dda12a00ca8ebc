// gyre-snapshot: loads Gyre.dll through its exported main exactly as a host
// does, selects a program, opens the editor in a visible top-level window,
// idles it, and writes the window's pixels as a PNG (through the platform's
// imaging component; a BMP beside it when that is missing).
//
//   gyre-snapshot [--program N] [--dll path] [--out picture.png]
//                 [--scale P]        (the editor opens at P %)
//                 [--click x,y]...   (a click in the editor before the capture,
//                                     in its unscaled pixels)
#include "host/Opcodes.h"
#include "hostkit/Effect.h"
#include "hostkit/win32/Screen.h"
#include "toolkit/Scale.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <objbase.h>

namespace {

// The editor's share of the host's time: pumps and idles, a pass every 20 ms.
void idleFor(hostkit::Effect& effect, int passes)
{
    for (int i = 0; i < passes; ++i) {
        hostkit::Screen::pump();
        effect.idle();
        Sleep(20);
    }
}

void clickAt(HWND window, int x, int y)
{
    // A press the editor's controls see: the window procedure gets the
    // message, and the button state they read is really down meanwhile.
    const POINT p = hostkit::Screen::toScreen(window, x, y);
    SetCursorPos(p.x, p.y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &in, sizeof in);
    Sleep(30);
    hostkit::Screen::pump();
    in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof in);
    Sleep(30);
    hostkit::Screen::pump();
}

// A saved default of P % in a folder of this run's, which %APPDATA% names for
// the rest of the process: the plug-in reads it there as it would a user's.
// Wine sets APPDATA to the prefix's profile whatever the Unix environment
// says, so it is set here, in the process the plug-in runs in. The folder
// goes with the object.
class SavedDefault {
public:
    explicit SavedDefault(int percent)
    {
        char temp[MAX_PATH];
        if (!GetTempPathA(MAX_PATH, temp))
            return;
        folder = std::string(temp) + "gyre-snapshot-" + std::to_string(GetCurrentProcessId());
        if (!CreateDirectoryA(folder.c_str(), nullptr) ||
            !CreateDirectoryA((folder + "\\Gyre").c_str(), nullptr))
            return;
        const std::string line = "scale=" + std::to_string(percent) + "\n";
        FILE* file = std::fopen((folder + "\\Gyre\\settings.txt").c_str(), "wb");
        const bool written = file && std::fwrite(line.data(), 1, line.size(), file) == line.size();
        if (file)
            std::fclose(file);
        ready = written && SetEnvironmentVariableA("APPDATA", folder.c_str());
    }
    ~SavedDefault()
    {
        if (folder.empty())
            return;
        DeleteFileA((folder + "\\Gyre\\settings.txt").c_str());
        RemoveDirectoryA((folder + "\\Gyre").c_str());
        RemoveDirectoryA(folder.c_str());
    }
    SavedDefault(const SavedDefault&) = delete;
    SavedDefault& operator=(const SavedDefault&) = delete;

    bool ok() const { return ready; }

private:
    std::string folder;
    bool ready = false;
};

} // namespace

int main(int argc, char** argv)
{
    int program = 0;
    std::string dll = "Gyre.dll";
    std::string out = "gyre-editor.png";
    int percent = 100;
    std::vector<POINT> clicks;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--program" && i + 1 < argc) {
            program = std::atoi(argv[++i]);
        } else if (a == "--dll" && i + 1 < argc) {
            dll = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--scale" && i + 1 < argc && scale::isOffered(std::atoi(argv[i + 1]))) {
            percent = std::atoi(argv[++i]);
        } else if (a == "--click" && i + 1 < argc) {
            POINT p = {0, 0};
            std::sscanf(argv[++i], "%ld,%ld", &p.x, &p.y);
            clicks.push_back(p);
        } else {
            std::fprintf(stderr,
                         "usage: gyre-snapshot [--program N] [--dll Gyre.dll] "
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

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    hostkit::Plugin plugin(dll, hostkit::Plugin::Recording::Nothing);
    if (!plugin.ok()) {
        std::fprintf(stderr, "gyre-snapshot: cannot load main from %s: %s\n", dll.c_str(),
                     plugin.error().c_str());
        return 1;
    }
    // A host that answers its version and nothing else.
    plugin.answerTime = false;
    hostkit::Effect effect(plugin, hostkit::Effect::Start::Ready);
    if (!effect.ok()) {
        std::fprintf(stderr, "gyre-snapshot: the plug-in refused to start\n");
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
    HWND host = hostkit::Screen::makeWindow(60, 60, width, height);

    effect.openEditor(host);
    idleFor(effect, 10);
    for (const POINT& p : clicks) {
        clickAt(host, scale::toDevice(p.x, percent), scale::toDevice(p.y, percent));
        idleFor(effect, 5);
    }
    hostkit::Screen::pump();

    const hostkit::Picture image = hostkit::Screen::grab(host, width, height);
    bool written = image.writePng(out);
    if (!written) {
        const std::string bmp = out + ".bmp";
        written = image.writeBmp(bmp);
        if (written)
            std::fprintf(stderr, "gyre-snapshot: no PNG encoder; wrote %s\n", bmp.c_str());
    }

    effect.closeEditor();
    hostkit::Screen::destroyWindow(host);
    effect.close();
    CoUninitialize();
    if (!written) {
        std::fprintf(stderr, "gyre-snapshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
