// lv2-ui-shot: the editor as GyreUI.so draws it for given port values, in a
// window of its own, written as a PNG; what a real host must show for them.
//   lv2-ui-shot GYREUI_SO OUT.png [PORT=VALUE ...]
#include "lv2/PortTable.h"
#include "hostkit/x11/Screen.h"

#include <dlfcn.h>
#include <lv2/ui/ui.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Write function handed to the UI. Port changes the editor sends back are dropped, because no
// plugin instance runs here.
void ignoreWrite(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: lv2-ui-shot GYREUI_SO OUT.png [PORT=VALUE ...]\n");
        return 2;
    }
    hostkit::Screen display;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<LV2UI_DescriptorFunction>(
                               dlsym(library, "lv2ui_descriptor"))
                         : nullptr;
    // Index 0 takes the library's first UI descriptor. A failed dlopen or dlsym leaves entry null,
    // so d ends up null as well.
    const LV2UI_Descriptor* d = entry ? entry(0) : nullptr;
    if (!display.ok() || !d) {
        std::fprintf(stderr, "lv2-ui-shot: no display or no UI in %s\n", argv[1]);
        return 1;
    }
    const xcb_window_t window = display.makeWindow(0, 0, 308, 214);
    // The window id travels as the parent feature's pointer value, cast through uintptr_t, and the
    // UI places its widget inside that window.
    const LV2_Feature parent = {LV2_UI__parent, reinterpret_cast<void*>(uintptr_t{window})};
    const LV2_Feature idle = {LV2_UI__idleInterface, nullptr};
    const LV2_Feature* features[] = {&parent, &idle, nullptr};
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = d->instantiate(d, kPluginUri, "", ignoreWrite, nullptr, &widget, features);
    if (!ui)
        return 1;
    // Arguments without '=' are skipped. The port index goes through atoi and the value through
    // strtof, so "3=0.5" sends 0.5f to port 3 with format 0.
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos)
            continue;
        const float value = std::strtof(arg.c_str() + eq + 1, nullptr);
        d->port_event(ui, static_cast<uint32_t>(std::atoi(arg.substr(0, eq).c_str())),
                      sizeof value, 0, &value);
    }
    auto iface = static_cast<const LV2UI_Idle_Interface*>(d->extension_data(LV2_UI__idleInterface));
    // The stop condition never holds, so the UI's idle keeps being called until idleUntil's 500
    // bound ends it. Only then is the window grabbed.
    hostkit::idleUntil([] { return false; }, [&] { iface->idle(ui); }, 500);
    const bool ok = display.grab(window, 308, 214).writePng(argv[2]);
    d->cleanup(ui);
    // Exit status is 0 only when the PNG was written.
    return ok ? 0 : 1;
}
