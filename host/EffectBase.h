// EffectBase: root of every effect. Owns the exchange record and the editor,
// keeps sample rate, block size and current program, and turns the basic
// opcodes 0 to 24 into virtual operations with neutral defaults.
#pragma once

#include "host/EffectRecord.h"

#include <atomic>
#include <cstdint>

class EditorBase;

// Created by main on the host's UI thread, destroyed by the close opcode.
// The audio entries run on the host's audio thread; see ModulatorEffect.
class EffectBase {
public:
    EffectBase(HostRequestFn hostRequestFn, int32_t programCount, int32_t paramCount);
    virtual ~EffectBase();   // deletes the editor

    EffectRecord* record() { return &record_; }
    EditorBase* editor() const { return editor_; }

    // Called by the editor's constructor: the effect owns it from then on.
    void attachEditor(EditorBase* editor);

    // [either thread] Parameters.
    virtual void applyParam(int32_t index, float value);
    virtual float readParam(int32_t index);
    // [UI thread] A user change: stored like applyParam, then announced to the host.
    virtual void editParam(int32_t index, float value);

    // [audio thread]
    virtual void renderAdd(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void renderReplace(float** inputs, float** outputs, int32_t frames);

    // [UI thread] The basic dispatch of opcodes 0 to 24; everything else answers 0.
    virtual intptr_t handleOpcode(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);

    virtual void onOpen();
    virtual void onClose();

    // Programs.
    virtual int32_t programIndex();
    virtual void selectProgram(int32_t program);
    virtual void renameProgram(const char* name);
    virtual void copyProgramName(char* text);

    // Parameter texts.
    virtual void copyParamUnit(int32_t index, char* text);
    virtual void copyParamText(int32_t index, char* text);
    virtual void copyParamName(int32_t index, char* text);

    virtual float meterLevel();
    virtual int32_t saveBlob(void** data, bool preset);
    virtual int32_t loadBlob(void* data, int32_t byteSize, bool preset);

    virtual void changeSampleRate(float rate);
    virtual void changeBlockSize(int32_t frames);
    virtual void onPause();
    virtual void onRestart();

    // Record fields.
    virtual void assignEffectId(int32_t id);
    virtual void assignInputCount(int32_t count);
    virtual void assignOutputCount(int32_t count);
    virtual void markAttribute4(bool on);
    virtual void markAttribute2(bool on);
    virtual void markAttribute8(bool on);
    virtual void markAttribute16(bool on);
    virtual void markAttribute32(bool on);
    virtual void assignAuxB(int32_t v);
    virtual void assignAuxC(int32_t v);
    virtual void assignAuxA(int32_t v);

    virtual float currentSampleRate();
    virtual int32_t currentBlockSize();

    // Requests to the host; without a callback each answers its default.
    virtual intptr_t askHostVersion();
    virtual intptr_t request2();
    virtual intptr_t askIdle();
    virtual bool request4Off(int32_t index);
    virtual bool request4On(int32_t index);

    // Value-to-text formatting into a caller's buffer of at least 9 bytes.
    virtual void decibelText(float level, char* text);
    virtual void hertzText(float samples, char* text);
    virtual void millisecondText(float samples, char* text);
    virtual void floatText(float value, char* text);
    virtual void integerText(int32_t value, char* text);

protected:
    // Sends one request, or answers `fallback` without a callback.
    intptr_t sendRequest(int32_t code, int32_t index, intptr_t value, void* ptr, float opt,
                         intptr_t fallback);
    void markAttribute(int32_t bit, bool on);

    std::atomic<float> sampleRate;   // written by the UI thread, read by the audio thread
    EditorBase* editor_;             // owned; set by attachEditor
    HostRequestFn hostRequestFn;     // the host's; may be null
    int32_t programCount;
    int32_t paramCount;
    std::atomic<int32_t> currentProgram;   // read by the audio thread at block start
    std::atomic<int32_t> blockSize;
    EffectRecord record_;
};
