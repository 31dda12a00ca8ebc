/*
 * Records, under one mutex, each call the effect makes on its editor (parameter changes, wheel
 * turns, the knob mode chosen, the last key) and hands tests copies of those records, so they can
 * read while other threads still report. The constructor publishes the new editor in `latest`; the
 * destructor clears it only if it still names this one. Nothing is replayed: the editor answers
 * fixed values, except the wheel, whose answer a test sets.
 */
#include "tests/support/FakeEditor.h"

#include "effect/ModulatorEffect.h"
#include "host/KeyRecord.h"

std::atomic<FakeEditor*> FakeEditor::latest{nullptr};

EditorBase* makeFakeEditor(ModulatorEffect* effect) { return new FakeEditor(effect); }

// Overwrites any editor published before, so `latest` names the most recently constructed one.
FakeEditor::FakeEditor(ExtendedEffect* effect) : EditorBase(effect) { latest = this; }

FakeEditor::~FakeEditor()
{
    // Only our own mark is taken back: another thread may have made a newer editor.
    FakeEditor* self = this;
    latest.compare_exchange_strong(self, nullptr);
}

int32_t FakeEditor::queryRect(EditorRect** out)
{
    *out = &rect;
    return 1;
}

int32_t FakeEditor::keyPressed(KeyRecord& key)
{
    std::lock_guard<std::mutex> guard(lock);
    lastKey_ = {key.character, key.virtualKey, key.modifiers};
    return -1;
}

int32_t FakeEditor::selectKnobMode(int32_t mode)
{
    std::lock_guard<std::mutex> guard(lock);
    lastKnobMode_ = mode;
    return 1;
}

bool FakeEditor::wheelTurned(float distance)
{
    std::lock_guard<std::mutex> guard(lock);
    wheelDistances_.push_back(distance);
    // True until a test calls answerWheel(false); each turn is recorded whatever the answer.
    return wheelAnswer;
}

void FakeEditor::parameterChanged(int32_t index, float value)
{
    std::lock_guard<std::mutex> guard(lock);
    changes_.emplace_back(index, value);
}

FakeEditor::Changes FakeEditor::changes() const
{
    std::lock_guard<std::mutex> guard(lock);
    return changes_;
}

size_t FakeEditor::changeCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return changes_.size();
}

void FakeEditor::clearChanges()
{
    std::lock_guard<std::mutex> guard(lock);
    changes_.clear();
}

std::vector<float> FakeEditor::wheelDistances() const
{
    std::lock_guard<std::mutex> guard(lock);
    return wheelDistances_;
}

void FakeEditor::clearWheelDistances()
{
    std::lock_guard<std::mutex> guard(lock);
    wheelDistances_.clear();
}

void FakeEditor::answerWheel(bool taken)
{
    std::lock_guard<std::mutex> guard(lock);
    wheelAnswer = taken;
}

int32_t FakeEditor::lastKnobMode() const
{
    std::lock_guard<std::mutex> guard(lock);
    return lastKnobMode_;
}

FakeEditor::Key FakeEditor::lastKey() const
{
    std::lock_guard<std::mutex> guard(lock);
    return lastKey_;
}
