// EditorFactory: how a program hands the effect its editor where it puts the
// plug-in together (the DLL's entry, Gyre.so's, the LV2 UI, a test), so that
// the effect names no editor and a program without one links none.
#pragma once

class EditorBase;
class ModulatorEffect;

// Makes the editor of `effect`, which attaches itself to it, or answers null
// and makes none. Called once, as the last step of the effect's constructor.
typedef EditorBase* (*EditorFactory)(ModulatorEffect* effect);
