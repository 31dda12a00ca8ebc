// gyre-editor-bench: how long opening the editor takes (open, first paint,
// first idle) and how long one step of a knob drag costs (the knob's repaint
// alone, and the whole step: value, listener, texts, preview, idle repaint).
// Prints medians in microseconds. Run under Wine with a display.
#include "controls/BufferedFilmstripKnob.h"
#include "editor/ModulatorEditor.h"
#include "effect/ModulatorEffect.h"
#include "effect/Parameters.h"
#include "hostkit/Plugin.h"
#include "hostkit/win32/Screen.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <windows.h>

namespace {

double now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    HWND parent = hostkit::Screen::makeWindow(40, 40, 340, 260);

    // The effect is made in-process, so that the bench reaches its editor;
    // the host answers its version and nothing else.
    hostkit::Plugin host(PluginMainFn(nullptr), hostkit::Plugin::Recording::Nothing);
    host.answerTime = false;
    ModulatorEffect effect(&hostkit::Plugin::callback, makeModulatorEditor);
    ModulatorEditor* editor = static_cast<ModulatorEditor*>(effect.editor());

    const int kOpens = 30;
    std::vector<double> opens;
    for (int i = 0; i < kOpens; ++i) {
        const double t0 = now();
        editor->openWindow(parent);
        UpdateWindow(win32::windowOf(editor->getFrame()));   // the first paint
        editor->onIdle();
        opens.push_back(now() - t0);
        editor->closeWindow();
        hostkit::Screen::pump();
    }

    editor->openWindow(parent);
    UpdateWindow(win32::windowOf(editor->getFrame()));
    hostkit::Screen::pump();
    editor->onIdle();
    Frame* frame = editor->getFrame();
    BufferedFilmstripKnob* knob = dynamic_cast<BufferedFilmstripKnob*>(frame->childAt(6));

    const int kSteps = 400;
    std::vector<double> knobOnly;
    std::vector<double> dragSteps;
    for (int i = 0; i < kSteps; ++i) {
        const float v = static_cast<float>(i % 63) / 62.0f;
        knob->setValue(v);
        const double t0 = now();
        frame->repaintNow(knob);
        knobOnly.push_back(now() - t0);
        knob->setDrawnValue(v);
    }
    for (int i = 0; i < kSteps; ++i) {
        const float v = static_cast<float>((i * 7) % 63) / 62.0f;
        const double t0 = now();
        knob->setValue(v);
        editor->onValueChange(nullptr, knob);   // what the drag loop's listener call does
        editor->onIdle();                       // the paced idle's repaint
        dragSteps.push_back(now() - t0);
    }
    editor->closeWindow();
    hostkit::Screen::destroyWindow(parent);

    std::printf("editor open (build, first paint, first idle): median %.0f us over %d\n",
                median(opens), kOpens);
    std::printf("knob repaint alone:                           median %.0f us over %d\n",
                median(knobOnly), kSteps);
    std::printf("drag step (value, listener, texts, preview, idle repaint): median %.0f us "
                "over %d\n",
                median(dragSteps), kSteps);
    return 0;
}
