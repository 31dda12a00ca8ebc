// ModulatorEditor: the product's editor. For now it reports its fixed
// rectangle; the bitmap window is built on top of it.
#pragma once

#include "editor/EditorBase.h"

class ModulatorEffect;

class ModulatorEditor : public EditorBase {
public:
    explicit ModulatorEditor(ModulatorEffect* effect);

    // EditorBase
    int32_t queryRect(EditorRect** out) override;

private:
    EditorRect rect;
};
