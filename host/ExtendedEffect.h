// ExtendedEffect: widens the opcodes a host may send to 0..68, routes 25 to 68
// to virtual operations with neutral answers, and wraps every host request.
#pragma once

#include "host/EffectBase.h"

// A forward declaration is enough here, because askTime only returns a pointer.
struct TransportInfo;

// Same threads and lifetime as EffectBase. Operations named after an opcode or
// request number carry no behaviour of ours; their meaning lies with the host.
class ExtendedEffect : public EffectBase {
public:
    // The arguments are passed to EffectBase unchanged.
    ExtendedEffect(HostRequestFn hostRequestFn, int32_t programCount, int32_t paramCount);

    // EffectBase
    intptr_t handleOpcode(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                          float opt) override;

    // This returns the editor that the key and knob-mode opcodes reach, or null when there is
    // none.
    virtual EditorBase* editorObject();
    virtual intptr_t request6(intptr_t v);
    // [audio thread] The host's transport record, or null.
    virtual TransportInfo* askTime(int32_t mask);
    virtual intptr_t request10(intptr_t v);
    virtual intptr_t op25(void* ptr);
    virtual intptr_t request11();
    virtual intptr_t request12();
    virtual bool op26(int32_t index);
    virtual bool paramFromText(int32_t index, const char* text);
    // handleOpcode never calls spareFloatQuery, spareQueryA or spareQueryB. Their defaults answer
    // 0.
    virtual float spareFloatQuery(int32_t a, int32_t b);
    virtual intptr_t op28();
    virtual bool indexedProgramName(int32_t category, int32_t index, char* text);
    virtual bool op30(int32_t index);
    virtual bool request13();
    virtual bool request14();
    virtual bool request15(int32_t a, intptr_t b);
    // This returns sampleRate as stored once the host has answered, not the host's own answer.
    // request17 works the same way with blockSize.
    virtual float request16();
    virtual int32_t request17();
    virtual intptr_t request18();
    virtual intptr_t request19();
    virtual intptr_t request20();
    virtual intptr_t request21();
    virtual void op31(int32_t index, bool on);
    virtual void op32(int32_t index, bool on);
    virtual bool op33(int32_t index, void* ptr);
    virtual bool op34(int32_t index, void* ptr);
    // This answers opGetKind with 2 when attribute bit 256 is set, else 0.
    virtual intptr_t effectKind();
    virtual intptr_t request22();
    virtual intptr_t request23();
    virtual intptr_t request24();
    // None of the markAttribute wrappers is reached from handleOpcode. Each one sets or clears one
    // bit through markAttribute.
    virtual void markAttribute1024(bool on);
    virtual void markAttribute2048(bool on);
    virtual intptr_t op36();
    virtual intptr_t op37();
    virtual bool request26(void* p, intptr_t v, int32_t i);
    virtual bool request27(void* p, intptr_t v);
    virtual bool request25(void* p, intptr_t v, int32_t i);
    virtual bool request28();
    virtual bool request29();
    virtual bool op38(void* ptr, intptr_t value, bool flag);
    virtual bool op39(void* ptr, intptr_t value);
    virtual bool op40(void* ptr, intptr_t value);
    virtual intptr_t spareQueryA();
    virtual intptr_t spareQueryB();
    virtual intptr_t request30(float f);
    virtual bool request31(intptr_t v, void* p);
    virtual bool request32(void* p);
    virtual bool request33(void* p);
    virtual intptr_t request34();
    virtual intptr_t request35(int32_t i, intptr_t v, void* p, float f);
    virtual bool request37(void* p);
    virtual void markAttribute256(bool on);
    virtual void markAttribute512(bool on);
    virtual intptr_t request38();
    virtual intptr_t request39(void* p);
    virtual bool request40(void* p);
    virtual intptr_t request41();
    virtual bool request42();
    virtual bool op41(void* ptr);
    virtual bool op42(intptr_t value, void* ptr);
    // An override that does not store both values changes what request16 and request17 report.
    virtual void setBlockSizeAndRate(int32_t frames, float rate);
    virtual bool op44(bool on);
    virtual bool op45(void* ptr);
    virtual bool op46(void* ptr);
    virtual bool vendorText(char* text);
    virtual bool op48(void* ptr);
    virtual intptr_t op49();
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    virtual intptr_t op51(void* ptr);
    virtual intptr_t op54();
    virtual bool op55(int32_t index, intptr_t value);
    virtual intptr_t op52();
    virtual intptr_t op53();
    virtual bool op56(int32_t index, void* ptr);
    virtual bool op57();
    // The default here answers 2200.
    virtual intptr_t interfaceVersion();
    virtual intptr_t op62(int32_t index, void* ptr);
    // This is the one per-index default that answers -1.
    virtual intptr_t op63(int32_t index, void* ptr);
    virtual intptr_t op64(int32_t index, void* ptr);
    virtual bool op65(int32_t index);
    virtual bool op66(int32_t index, void* ptr);
    virtual bool op67();
    virtual bool op68();
    // [UI thread] Brackets of a user's drag, passed on to the host.
    virtual bool askBeginEdit(int32_t index);
    // This sends reqEndEdit for the same index that askBeginEdit opened.
    virtual bool askEndEdit(int32_t index);
    // A null p gives false without sending anything to the host.
    virtual bool request45(void* p);
};
