// FakeEditor: a test double behind the editor interface for the portable
// tests. Records what the effect tells its editor.
#pragma once

#include "editor/EditorBase.h"

#include <utility>
#include <vector>

class FakeEditor : public EditorBase {
public:
    explicit FakeEditor(ExtendedEffect* effect);
    ~FakeEditor() override;

    // EditorBase
    int32_t queryRect(EditorRect** out) override;
    int32_t keyPressed(KeyRecord& key) override;
    int32_t selectKnobMode(int32_t mode) override;
    bool wheelTurned(float distance) override;
    void parameterChanged(int32_t index, float value) override;

    // The editor of the effect most recently created, or null once destroyed.
    static FakeEditor* latest;

    EditorRect rect{0, 0, 214, 308};
    std::vector<std::pair<int32_t, float>> changes;
    std::vector<float> wheelDistances;
    bool wheelAnswer = true;
    int32_t lastKnobMode = -1;
    int32_t keyCharacter = 0, keyVirtual = 0, keyModifiers = 0;
};
