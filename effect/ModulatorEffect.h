// ModulatorEffect: the product's effect. Ten parameters stored per program,
// nine programs, the modulation engine and tempo sync. Created by main, owns
// its editor, destroyed by the close opcode.
#pragma once

#include "effect/EditorFactory.h"
#include "effect/Parameters.h"
#include "effect/WaveTables.h"
#include "host/ExtendedEffect.h"

#include <atomic>

// Threads: the audio entries run on the host's audio thread, the parameter
// entries on either thread, everything else on the UI thread. No locks: each
// parameter value is one atomic float; a block reads what it needs once, at
// its start, all from one program, and a program switch stores nothing.
class ModulatorEffect : public ExtendedEffect {
public:
    // `makeEditor` makes the effect's one editor, last of all; null makes
    // none, and the record's editor bit stays clear.
    ModulatorEffect(HostRequestFn hostRequestFn, EditorFactory makeEditor);
    ~ModulatorEffect() override;

    // EffectBase
    void applyParam(int32_t index, float value) override;
    float readParam(int32_t index) override;
    void renderAdd(float** inputs, float** outputs, int32_t frames) override;
    void renderReplace(float** inputs, float** outputs, int32_t frames) override;
    void selectProgram(int32_t program) override;
    void renameProgram(const char* name) override;
    void copyProgramName(char* text) override;
    void copyParamUnit(int32_t index, char* text) override;
    void copyParamText(int32_t index, char* text) override;
    void copyParamName(int32_t index, char* text) override;
    void onRestart() override;

    // ExtendedEffect
    bool paramFromText(int32_t index, const char* text) override;
    bool indexedProgramName(int32_t category, int32_t index, char* text) override;
    intptr_t effectKind() override;
    bool vendorText(char* text) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;

    static constexpr int kNameCapacity = 129;   // 64 characters are ever stored
    static constexpr int kNameLimit = 64;

private:
    enum class Output { Add, Replace };
    typedef std::atomic<float> ProgramValues[kParamCount];

    // The current program's values. A reader of several values asks once and
    // reads them all from the answer, so that a program switch on another
    // thread never hands it some values of each program. Inline, because
    // every audio block reads ten values.
    const ProgramValues& currentValues() const
    {
        return values[currentProgram.load(std::memory_order_relaxed)];
    }
    static float valueOf(const ProgramValues& program, int32_t index)
    {
        return program[index].load(std::memory_order_relaxed);
    }
    // The current program's value of a parameter (index within 0..9).
    float value(int32_t index) const { return valueOf(currentValues(), index); }
    void storeValue(int32_t program, int32_t index, float v);
    // [either thread] What every stored value and every program switch tells the editor.
    void tellEditor(int32_t index, float v);
    void render(float** inputs, float** outputs, int32_t frames, Output mode);
    // The audio loop, a serial pass and a mixing pass over runs of frames;
    // `mode` chooses the mixing's last step at compile time.
    template <Output mode>
    void runFrames(float** inputs, float** outputs, int32_t frames, float dryGain,
                   float wetGain, float carrierStep, float lfoStep);
    // Asks the host for its transport and, when it answers with valid fields,
    // sets lfoStep from the tempo and realigns where needed. False: the block
    // runs at the free rate and nothing of the sync state changes.
    bool synchronise(float sr, float speed, const WaveTable& shape, float depth, float& lfoStep);
    // Wraps lfoPhase into the table and answers the LFO's offset in Hz.
    float lfoOutput(const WaveTable& shape, float depth);

    ProgramValues values[kProgramCount];

    // Oscillator state: audio thread only, except the restart request.
    float phaseLeft;
    float phaseRight;
    float lastStereo;
    float lfoPhase;
    float lfoValue;

    char programNames[kProgramCount][kNameCapacity];

    float antiDenormal;

    bool resyncPending;
    double lastPosition;

    // A restart from the UI thread is applied by the audio thread at the start
    // of its next block, so it never lands halfway through one.
    std::atomic<bool> restartPending;
};
