// gyre-manual-pictures: writes what the user's manual shows and quotes from
// the product itself: facts.json (parameters, programs, menus, the places of
// the editor's controls) and every generated picture under pictures/ (the
// editor under X11, the engine's plots as SVG). Needs an X display.
//
//   gyre-manual-pictures DIR      (DIR is docs/manual; tools/manual/make_pictures.sh)
//
// Every file is a function of the code alone: run twice, it writes the same
// bytes.
#include "tools/manual/Callouts.h"
#include "tools/manual/EditorShots.h"
#include "tools/manual/Facts.h"
#include "tools/manual/Plots.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Programs numbered from 1 whose editor pictures differ at a glance: a fast
// sine, a falling saw in sync and in stereo, a square in sync.
const std::vector<int32_t> kProgramPictures = {5, 7, 8};

// Around a cut-out control, logical pixels, so that its outline shows whole.
constexpr int32_t kCutMargin = 3;

bool writeText(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

bool fail(const std::string& what)
{
    std::fprintf(stderr, "gyre-manual-pictures: %s\n", what.c_str());
    return false;
}

bool writePicture(const hostkit::Picture& p, const std::string& path)
{
    if (p.pixels.empty())
        return fail("no picture for " + path);
    if (!p.writePng(path))
        return fail("cannot write " + path);
    return true;
}

// The editor's pictures; its size at 100 % and its controls for the facts.
bool editorPictures(const std::string& pictures, int32_t& width, int32_t& height,
                    std::vector<ControlPlace>& controls)
{
    EditorShots shots;
    if (!shots.ok())
        return fail("no X display or no editor (is DISPLAY set?)");

    if (!shots.open(100, 0))
        return fail("the editor did not open at 100 %");
    width = shots.width();
    height = shots.height();
    controls = shots.controls();
    bool ok = writePicture(shots.picture(), pictures + "/editor.png");
    ok = writePicture(shots.creditsPicture(), pictures + "/credits.png") && ok;
    ok = writePicture(shots.sizeMenuPicture(), pictures + "/size-menu.png") && ok;
    for (int32_t n : kProgramPictures) {
        shots.selectProgram(n - 1);
        ok = writePicture(shots.picture(), pictures + "/program-" + std::to_string(n) + ".png") && ok;
    }

    if (!shots.open(200, 0))
        return fail("the editor did not open at 200 %");
    const hostkit::Picture large = shots.picture();
    ok = writePicture(large, pictures + "/editor-200.png") && ok;
    ok = writePicture(numbered(large, 200, controls), pictures + "/editor-numbered.png") && ok;
    for (const ControlPlace& c : controls)
        ok = writePicture(cutOut(large, 200, c, kCutMargin), pictures + "/control-" + c.key + ".png") && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gyre-manual-pictures DIR   (writes DIR/facts.json and "
                             "DIR/pictures/)\n");
        return 2;
    }
    // The editor opens at 100 % whatever this machine's user saved or the
    // desktop says; the larger pictures choose their size themselves.
    setenv("XDG_CONFIG_HOME", "/nonexistent/gyre-manual", 1);
    unsetenv("GDK_SCALE");

    const std::string dir = argv[1];
    const std::string pictures = dir + "/pictures";
    mkdir(dir.c_str(), 0755);
    mkdir(pictures.c_str(), 0755);
    int32_t width = 0, height = 0;
    std::vector<ControlPlace> controls;
    bool ok = editorPictures(pictures, width, height, controls);
    if (controls.empty())
        return 1;   // no facts without the editor's places
    if (!writeText(dir + "/facts.json", makeFacts(width, height, controls, kProgramPictures).dump()))
        ok = fail("cannot write " + dir + "/facts.json");
    ok = writePlots(pictures) && ok;
    return ok ? 0 : 1;
}
