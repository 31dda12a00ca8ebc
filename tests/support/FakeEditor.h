// FakeEditor: a test double behind the editor interface for the portable
// tests. Records what the effect tells its editor.
#pragma once

#include "effect/EditorFactory.h"
#include "editor/EditorBase.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

// The EditorFactory of the portable tests: a FakeEditor for `effect`.
EditorBase* makeFakeEditor(ModulatorEffect* effect);

// Safe for calls from any thread, as the real editors are: the effect tells
// it of parameter changes from whichever thread stored them, and a test may
// read the records while those threads run. Every record is read as a copy.
class FakeEditor : public EditorBase {
public:
    typedef std::vector<std::pair<int32_t, float>> Changes;

    explicit FakeEditor(ExtendedEffect* effect);
    ~FakeEditor() override;

    // EditorBase
    int32_t queryRect(EditorRect** out) override;
    int32_t keyPressed(KeyRecord& key) override;
    int32_t selectKnobMode(int32_t mode) override;
    bool wheelTurned(float distance) override;
    void parameterChanged(int32_t index, float value) override;

    Changes changes() const;
    size_t changeCount() const;
    void clearChanges();
    std::vector<float> wheelDistances() const;
    void clearWheelDistances();
    void answerWheel(bool taken);
    int32_t lastKnobMode() const;
    struct Key { int32_t character, virtualKey, modifiers; };
    Key lastKey() const;

    // The editor of the effect most recently created, or null once destroyed.
    static std::atomic<FakeEditor*> latest;

    EditorRect rect{0, 0, 214, 308};   // handed out by queryRect, never changed

private:
    mutable std::mutex lock;   // guards everything below
    Changes changes_;
    std::vector<float> wheelDistances_;
    bool wheelAnswer = true;
    int32_t lastKnobMode_ = -1;
    Key lastKey_{0, 0, 0};
};
