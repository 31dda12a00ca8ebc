/*
 * Effect drives one effect only through its record's entry points, and every call first checks
 * record_. After a refused open or after close(), each call therefore answers 0 or does nothing.
 * The constructor opens the effect through Plugin and, for Start::Ready, sends opOpen, the sample
 * rate and the block size in that order. close() hands the record to Plugin::close and then
 * forgets it, and the destructor calls close().
 */
#include "hostkit/Effect.h"

#include "editor/EditorBase.h"
#include "host/Opcodes.h"

namespace hostkit {

Effect::Effect(Plugin& plugin, Start start) : plugin(plugin), record_(plugin.open())
{
    if (start == Start::Ready) {
        dispatch(opOpen);
        dispatch(opSetSampleRate, 0, 0, nullptr, 44100.0f);
        dispatch(opSetBlockSize, 0, 512);
    }
}

Effect::~Effect() { close(); }

intptr_t Effect::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return record_ ? record_->dispatchEntry(record_, opcode, index, value, ptr, opt) : 0;
}

float Effect::parameter(int32_t index)
{
    return record_ ? record_->getParamEntry(record_, index) : 0.0f;
}

void Effect::setParameter(int32_t index, float value)
{
    if (record_)
        record_->setParamEntry(record_, index, value);
}

void Effect::process(float** inputs, float** outputs, int32_t frames, Mode mode)
{
    if (!record_)
        return;
    if (mode == Mode::Add)
        record_->processAddEntry(record_, inputs, outputs, frames);
    else
        record_->processReplaceEntry(record_, inputs, outputs, frames);
}

bool Effect::editorSize(int32_t& width, int32_t& height)
{
    EditorRect* rect = nullptr;
    // opEditorRect writes a rectangle pointer through ptr. A zero answer or a pointer left null
    // both mean there is no size to report.
    if (!dispatch(opEditorRect, 0, 0, &rect) || !rect)
        return false;
    // The size is found by subtraction: left 10 and right 410 give a width of 400.
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

intptr_t Effect::openEditor(void* parent) { return dispatch(opEditorOpen, 0, 0, parent); }

intptr_t Effect::openEditor(uintptr_t windowId)
{
    return openEditor(reinterpret_cast<void*>(windowId));
}

void Effect::closeEditor() { dispatch(opEditorClose); }

void Effect::idle() { dispatch(opEditorIdle); }

intptr_t Effect::close()
{
    if (!record_)
        return 0;
    // record_ is cleared after the answer, so a second close() or the destructor answers 0.
    const intptr_t answer = plugin.close(record_);
    record_ = nullptr;
    return answer;
}

}  // namespace hostkit
