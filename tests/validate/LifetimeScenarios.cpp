// Scenarios 1 and 2: effects and editors made and unmade many times, with the
// process's memory watched and an audio thread running beside the editor.
#include "tests/validate/Harness.h"
#include "tests/validate/Scenarios.h"

#include "host/Opcodes.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Growth of private bytes allowed after the warm-up. A leak of one effect
// per cycle (a few KiB) or of one editor's bitmaps (far more) exceeds it
// well before the end of a level-3 run; heap slack and Wine's own caches
// stay below it.
constexpr size_t kMemorySlack = 1024 * 1024;

std::string kibText(size_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }

// Fails the run when private memory grew past the slack after the warm-up;
// answers the growth for the report ("n/a" where the platform does not say).
std::string checkGrowth(ScenarioRun& run, size_t baseline, size_t final)
{
    if (!baseline || !final)
        return "n/a";
    const size_t grown = final > baseline ? final - baseline : 0;
    if (grown > kMemorySlack)
        run.fail("private memory grew by " + kibText(grown) + " after the warm-up");
    return "+" + kibText(grown);
}

struct HostRect {
    int16_t top, left, bottom, right;
};

// What a host checks of a record before it uses it.
std::string checkRecord(const EffectRecord* record)
{
    if (!record)
        return "main answered null";
    if (record->signature != kRecordSignature || record->programCount != 9 ||
        record->paramCount != 10 || record->inputCount != 2 || record->outputCount != 2 ||
        record->effectId != fourCharCode("Qrm3") || !record->effectObject ||
        !record->dispatchEntry || !record->processAddEntry || !record->processReplaceEntry ||
        !record->setParamEntry || !record->getParamEntry)
        return "main answered a record that is not filled in";
    return std::string();
}

// Opens the editor in `window`, idles it a few times, and closes it unless
// `leaveOpen`. Answers the fault, empty when there was none.
std::string cycleEditor(hostkit::Effect& effect, HWND window, Random& random, bool leaveOpen)
{
    HostRect* rect = nullptr;
    if (effect.dispatch(opEditorRect, 0, 0, &rect) != 1 || !rect || rect->right != 308 ||
        rect->bottom != 214)
        return "the editor reports no 308 x 214 rectangle";
    effect.dispatch(opEditorOpen, 0, 0, window);
    hostkit::Screen::pump();
    for (int i = random.between(1, 4); i > 0; --i) {
        if (random.chance(30))
            effect.setParameter(random.between(0, kParams - 1), random.unit());
        effect.dispatch(opEditorIdle);
        hostkit::Screen::pump();
    }
    if (leaveOpen)
        return std::string();
    effect.dispatch(opEditorClose);
    hostkit::Screen::pump();
    if (hostkit::Screen::childWindowCount(window) != 0)
        return "the editor left " + std::to_string(hostkit::Screen::childWindowCount(window)) +
               " windows behind after closing";
    return std::string();
}

} // namespace

void openAndClose(ScenarioRun& run)
{
    Random random(run.seed);
    HWND window = hostkit::Screen::makeWindow(40, 40, 420, 320);
    if (!window)
        run.fail("no host window for the editors (is a display set?)");
    StereoBuffer buffer;
    TransportInfo transport{};
    answerTimeWith(&transport);

    const int effects = run.count(100, 300, 1000);
    const int warmUp = effects / 5;
    size_t baseline = 0;
    int editors = 0, twins = 0, closedOpen = 0;
    for (int n = 0; n < effects; ++n) {
        if (n == warmUp)
            baseline = privateBytes();
        hostkit::Effect effect(run.host);
        std::string fault = checkRecord(effect.record());
        if (!fault.empty()) {
            run.fail(fault);
            continue;
        }
        if (random.chance(10)) {
            // A second instance alive beside the first, as a host with two
            // tracks has.
            hostkit::Effect twin(run.host);
            if (!twin.ok() || twin.record() == effect.record() ||
                twin.record()->effectObject == effect.record()->effectObject)
                run.fail("two calls of main gave no two independent effects");
            else if (twin.close() != 1)
                run.fail("opClose did not answer 1");
            ++twins;
        }
        effect.dispatch(opOpen);
        effect.dispatch(opSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect.dispatch(opSetBlockSize, 0, 512);
        effect.dispatch(opSetProgram, 0, random.between(0, kPrograms - 1));
        effect.dispatch(opSetActive, 0, 1);
        int frames = random.between(1, 512);
        buffer.fillInput(random, frames);
        effect.process(buffer.inputs, buffer.outputs, frames, hostkit::Effect::Mode::Replace);
        if (!buffer.outputFinite(frames))
            run.fail("non-finite output from a new effect");
        advanceTransport(transport, frames, 44100.0);

        bool leaveOpen = false;
        if (window && random.chance(12)) {
            // Now and then a host closes the effect with its editor still
            // open; the effect must take its window down with it.
            leaveOpen = random.chance(15);
            fault = cycleEditor(effect, window, random, leaveOpen);
            if (!fault.empty())
                run.fail(fault);
            ++editors;
        }
        effect.dispatch(opSetActive, 0, 0);
        if (effect.close() != 1)
            run.fail("opClose did not answer 1");
        if (leaveOpen) {
            hostkit::Screen::pump();
            if (hostkit::Screen::childWindowCount(window) != 0)
                run.fail("closing an effect with its editor open left its window behind");
            ++closedOpen;
        }
    }
    size_t final = privateBytes();
    answerTimeWith(nullptr);
    hostkit::Screen::destroyWindow(window);

    const std::string growth = checkGrowth(run, baseline, final);
    run.summary = std::to_string(effects) + " effects (" + std::to_string(twins) + " beside another), " +
                  std::to_string(editors) + " editors (" + std::to_string(closedOpen) +
                  " left open at close), memory " + growth;
}

void editorChurn(ScenarioRun& run)
{
    Random random(run.seed);
    HWND window = hostkit::Screen::makeWindow(40, 40, 420, 320);
    if (!window) {
        run.fail("no host window for the editor (is a display set?)");
        return;
    }
    hostkit::Effect effect(run.host);
    if (!effect.ok()) {
        run.fail("main answered null");
        hostkit::Screen::destroyWindow(window);
        return;
    }

    // The host's audio thread: blocks, and automation from its sequencer,
    // Sync among it, while the UI thread opens and closes the editor.
    std::atomic<bool> stop(false);
    std::atomic<int> blocks(0);
    std::atomic<int> nonFinite(0);
    const uint64_t audioSeed = random.next();
    std::thread audio([&effect, &stop, &blocks, &nonFinite, audioSeed] {
        Random r(audioSeed);
        StereoBuffer buffer;
        TransportInfo transport{};
        answerTimeWith(&transport);
        while (!stop.load()) {
            for (int i = r.between(0, 3); i > 0; --i) {
                if (r.chance(30))
                    effect.setParameter(kSyncParam, r.chance(50) ? 1.0f : 0.0f);
                else
                    effect.setParameter(r.between(0, kParams - 1), r.unit());
            }
            int frames = r.between(1, 512);
            buffer.fillInput(r, frames);
            effect.process(buffer.inputs, buffer.outputs, frames,
                           r.chance(50) ? hostkit::Effect::Mode::Add : hostkit::Effect::Mode::Replace);
            if (!buffer.outputFinite(frames))
                ++nonFinite;
            advanceTransport(transport, frames, 44100.0);
            ++blocks;
        }
        answerTimeWith(nullptr);
    });

    const int cycles = run.count(20, 60, 200);
    const int warmUp = cycles / 5;
    size_t baseline = 0;
    int opened = 0;
    for (int n = 0; n < cycles; ++n) {
        if (n == warmUp)
            baseline = privateBytes();
        HostRect* rect = nullptr;
        effect.dispatch(opEditorRect, 0, 0, &rect);
        opened += effect.dispatch(opEditorOpen, 0, 0, window) != 0;
        hostkit::Screen::pump();
        // Keep the editor open across at least one audio block and some
        // automation, idling it the way a host does.
        int seen = blocks.load();
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (blocks.load() <= seen + 1 && std::chrono::steady_clock::now() < limit) {
            effect.dispatch(opEditorIdle);
            hostkit::Screen::pump();
            std::this_thread::yield();
        }
        if (blocks.load() <= seen + 1)
            run.fail("the audio thread stopped rendering while the editor was open");
        if (random.chance(20))
            effect.dispatch(opVendorSpecific, fourCharCode("qzMW"), fourCharCode("Whee"), nullptr,
                            random.chance(50) ? 1.0f : -1.0f);
        if (random.chance(10))
            effect.dispatch(opSetKnobMode, 0, random.between(0, 2));
        if (random.chance(10))
            effect.dispatch(opSetProgram, 0, random.between(0, kPrograms - 1));
        effect.dispatch(opEditorClose);
        hostkit::Screen::pump();
        if (hostkit::Screen::childWindowCount(window) != 0) {
            run.fail("the editor left windows behind after closing");
            break;
        }
    }
    stop.store(true);
    audio.join();
    size_t final = privateBytes();
    if (nonFinite.load())
        run.fail(std::to_string(nonFinite.load()) + " audio blocks gave non-finite output");
    effect.close();
    hostkit::Screen::destroyWindow(window);

    const std::string growth = checkGrowth(run, baseline, final);
    run.summary = std::to_string(cycles) + " editor cycles (" + std::to_string(opened) +
                  " opened), " + std::to_string(blocks.load()) + " audio blocks, memory " + growth;
}
