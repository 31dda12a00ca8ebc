/*
 * Tests the effect's wrappers around host requests. TestHost records each call that reaches
 * TestHost::callback, and a hook sets the host's answer. Each table row names a wrapper, the code
 * and arguments the host must receive, how the answer is converted, and what the wrapper returns
 * without a callback. Further tests cover request 45 with a null pointer and requests 16 and 17,
 * which return the rate and block size stored after the host answers. They also check that
 * automation is sent only after the edited value is stored.
 */
#include "effect/ModulatorEffect.h"
#include "host/Opcodes.h"
#include "tests/support/FakeEditor.h"
#include "tests/support/ProbeEffect.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// How a wrapper turns the host's answer into its own.
enum class Answer {
    AsIs,          // the host's answer unchanged
    Bool,          // 1 for any non-zero answer
    OneWhenZero,   // 1 when the host answers 0, else 0
    NonZero,       // as is, but 1 when the host answers 0
};

char marker;
// The marker's address is a distinct non-null pointer to send and compare; its contents are never
// read.
void* const kP = &marker;
// Distinct non-zero arguments, so a swapped or dropped argument shows as a mismatch.
const intptr_t kV = 0x1234;
const int32_t kI = 0x155;   // the low byte, 0x55, is what request 26 passes on
const float kF = 2.5f;

// index, value, ptr and opt are what the host must receive, which can differ from what the wrapper
// is given: the request26 row passes kI but expects 0x55.
struct RequestCase {
    const char* wrapper;
    int32_t code;
    // Wraps each wrapper's own return type (pointer, bool or integer) as intptr_t so one table
    // holds them all.
    std::function<intptr_t(ExtendedEffect&)> call;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
    Answer answer;
    intptr_t withoutCallback;
};

// askTime returns a pointer. As an integer it compares with the host's answer as-is, so an answer
// of 7 is expected back as 7.
intptr_t pointerAnswer(TransportInfo* info) { return reinterpret_cast<intptr_t>(info); }

const RequestCase kRequestCases[] = {
    {"askHostVersion", 1, [](ExtendedEffect& e) { return e.askHostVersion(); },
     0, 0, nullptr, 0.0f, Answer::NonZero, 1},
    {"request2", 2, [](ExtendedEffect& e) { return e.request2(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"askIdle", 3, [](ExtendedEffect& e) { return e.askIdle(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request4Off", 4, [](ExtendedEffect& e) { return intptr_t(e.request4Off(kI)); },
     kI, 0, nullptr, 0.0f, Answer::OneWhenZero, 1},
    {"request4On", 4, [](ExtendedEffect& e) { return intptr_t(e.request4On(kI)); },
     kI, 1, nullptr, 0.0f, Answer::OneWhenZero, 1},
    {"request6", 6, [](ExtendedEffect& e) { return e.request6(kV); },
     0, kV, nullptr, 0.0f, Answer::AsIs, 0},
    {"askTime", 7, [](ExtendedEffect& e) { return pointerAnswer(e.askTime(1536)); },
     0, 1536, nullptr, 0.0f, Answer::AsIs, 0},
    {"request10", 10, [](ExtendedEffect& e) { return e.request10(kV); },
     0, kV, nullptr, 0.0f, Answer::AsIs, 0},
    {"request11", 11, [](ExtendedEffect& e) { return e.request11(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request12", 12, [](ExtendedEffect& e) { return e.request12(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request13", 13, [](ExtendedEffect& e) { return intptr_t(e.request13()); },
     0, 0, nullptr, 0.0f, Answer::Bool, 0},
    {"request14", 14, [](ExtendedEffect& e) { return intptr_t(e.request14()); },
     0, 0, nullptr, 0.0f, Answer::Bool, 0},
    {"request15", 15, [](ExtendedEffect& e) { return intptr_t(e.request15(kI, kV)); },
     kI, kV, nullptr, 0.0f, Answer::Bool, 0},
    {"request18", 18, [](ExtendedEffect& e) { return e.request18(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request19", 19, [](ExtendedEffect& e) { return e.request19(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request20", 20, [](ExtendedEffect& e) { return e.request20(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request21", 21, [](ExtendedEffect& e) { return e.request21(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request22", 22, [](ExtendedEffect& e) { return e.request22(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request23", 23, [](ExtendedEffect& e) { return e.request23(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request24", 24, [](ExtendedEffect& e) { return e.request24(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request25", 25, [](ExtendedEffect& e) { return intptr_t(e.request25(kP, kV, kI)); },
     kI, kV, kP, 0.0f, Answer::Bool, 0},
    {"request26", 26, [](ExtendedEffect& e) { return intptr_t(e.request26(kP, kV, kI)); },
     0x55, kV, kP, 0.0f, Answer::Bool, 0},
    {"request27", 27, [](ExtendedEffect& e) { return intptr_t(e.request27(kP, kV)); },
     0, kV, kP, 0.0f, Answer::Bool, 0},
    {"request28", 28, [](ExtendedEffect& e) { return intptr_t(e.request28()); },
     0, 0, nullptr, 0.0f, Answer::Bool, 0},
    {"request29", 29, [](ExtendedEffect& e) { return intptr_t(e.request29()); },
     0, 0, nullptr, 0.0f, Answer::Bool, 0},
    {"request30", 30, [](ExtendedEffect& e) { return e.request30(kF); },
     0, 0, nullptr, kF, Answer::AsIs, 0},
    {"request31", 31, [](ExtendedEffect& e) { return intptr_t(e.request31(kV, kP)); },
     0, kV, kP, 0.0f, Answer::Bool, 0},
    {"request32", 32, [](ExtendedEffect& e) { return intptr_t(e.request32(kP)); },
     0, 0, kP, 0.0f, Answer::Bool, 0},
    {"request33", 33, [](ExtendedEffect& e) { return intptr_t(e.request33(kP)); },
     0, 0, kP, 0.0f, Answer::Bool, 0},
    {"request34", 34, [](ExtendedEffect& e) { return e.request34(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request35", 35, [](ExtendedEffect& e) { return e.request35(kI, kV, kP, kF); },
     kI, kV, kP, kF, Answer::AsIs, 0},
    {"request37", 37, [](ExtendedEffect& e) { return intptr_t(e.request37(kP)); },
     0, 0, kP, 0.0f, Answer::Bool, 0},
    {"request38", 38, [](ExtendedEffect& e) { return e.request38(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request39", 39, [](ExtendedEffect& e) { return e.request39(kP); },
     0, 0, kP, 0.0f, Answer::AsIs, 0},
    {"request40", 40, [](ExtendedEffect& e) { return intptr_t(e.request40(kP)); },
     0, 0, kP, 0.0f, Answer::Bool, 0},
    {"request41", 41, [](ExtendedEffect& e) { return e.request41(); },
     0, 0, nullptr, 0.0f, Answer::AsIs, 0},
    {"request42", 42, [](ExtendedEffect& e) { return intptr_t(e.request42()); },
     0, 0, nullptr, 0.0f, Answer::Bool, 0},
    {"askBeginEdit", 43, [](ExtendedEffect& e) { return intptr_t(e.askBeginEdit(kI)); },
     kI, 0, nullptr, 0.0f, Answer::Bool, 0},
    {"askEndEdit", 44, [](ExtendedEffect& e) { return intptr_t(e.askEndEdit(kI)); },
     kI, 0, nullptr, 0.0f, Answer::Bool, 0},
    {"request45", 45, [](ExtendedEffect& e) { return intptr_t(e.request45(kP)); },
     0, 0, kP, 0.0f, Answer::Bool, 0},
};

// Worked examples for a host answer of -2: AsIs gives -2, Bool 1, OneWhenZero 0, NonZero -2. For
// an answer of 0, OneWhenZero and NonZero both give 1. The trailing -99 is reached only for a
// value outside the enum, and no row expects it.
intptr_t expected(Answer answer, intptr_t host)
{
    switch (answer) {
    case Answer::AsIs: return host;
    case Answer::Bool: return host != 0 ? 1 : 0;
    case Answer::OneWhenZero: return host == 0 ? 1 : 0;
    case Answer::NonZero: return host == 0 ? 1 : host;
    }
    return -99;
}

TEST(HostRequest, EachWrapperSendsItsArgumentsAndConvertsTheAnswer)
{
    for (const RequestCase& c : kRequestCases) {
        // Zero separates the conversions that treat 0 specially. 7 and -2 check that Bool maps any
        // non-zero answer, negative ones too, to 1.
        for (intptr_t hostAnswer : {intptr_t(0), intptr_t(7), intptr_t(-2)}) {
            SCOPED_TRACE(::testing::Message() << c.wrapper << ", host answers " << hostAnswer);
            // A fresh host for each answer, so calls() holds only this wrapper's request.
            TestHost host;
            host.hook = [&](const RequestCall&, intptr_t& answer) {
                answer = hostAnswer;
                return true;
            };
            ProbeEffect effect(&TestHost::callback);
            EXPECT_EQ(c.call(effect), expected(c.answer, hostAnswer));
            std::vector<RequestCall> calls = host.calls();
            // Exactly one call: a wrapper sends its request once and nothing else.
            ASSERT_EQ(calls.size(), 1u);
            const RequestCall& sent = calls.front();
            // The record pointer identifies which effect sent the request.
            EXPECT_EQ(sent.record, effect.record());
            EXPECT_EQ(sent.code, c.code);
            EXPECT_EQ(sent.index, c.index);
            EXPECT_EQ(sent.value, c.value);
            EXPECT_EQ(sent.ptr, c.ptr);
            EXPECT_EQ(sent.opt, c.opt);
        }
    }
}

TEST(HostRequest, WithoutCallbackEachWrapperAnswersItsDefault)
{
    // The host would record a stray request; the check after the loop requires none.
    TestHost host;   // present, but the effect was given no callback
    for (const RequestCase& c : kRequestCases) {
        SCOPED_TRACE(c.wrapper);
        // A new effect per row, so no row depends on another's state.
        ProbeEffect effect(nullptr);
        EXPECT_EQ(c.call(effect), c.withoutCallback);
    }
    EXPECT_TRUE(host.calls().empty());
}

TEST(HostRequest, Request45IsNotSentWithoutAPointer)
{
    TestHost host;
    host.hook = [](const RequestCall&, intptr_t& answer) { answer = 1; return true; };
    ProbeEffect effect(&TestHost::callback);
    // The host would answer 1, so the false result and the empty call list show that the wrapper
    // refuses before sending.
    EXPECT_FALSE(effect.request45(nullptr));
    EXPECT_TRUE(host.calls().empty());
}

// The host may answer requests 16 and 17 by setting the rate or the block
// size through the opcodes; the wrappers answer what is stored afterwards.
TEST(HostRequest, RateAndBlockSizeAnswerWhatTheHostLeftStored)
{
    TestHost host;
    ProbeEffect effect(&TestHost::callback);
    // The hook re-enters the effect through its record's dispatchEntry while the request is still
    // in progress.
    host.hook = [&](const RequestCall& call, intptr_t& answer) {
        if (call.code == 16)
            effect.record()->dispatchEntry(effect.record(), opSetSampleRate, 0, 0, nullptr,
                                           96000.0f);
        if (call.code == 17)
            effect.record()->dispatchEntry(effect.record(), opSetBlockSize, 0, 64, nullptr,
                                           0.0f);
        answer = 5;   // ignored
        return true;
    };
    // The wrappers return the 96000 and 64 the hook stored, not the host's 5.
    EXPECT_EQ(effect.request16(), 96000.0f);
    EXPECT_EQ(effect.request17(), 64);
    // One request each, although the hook dispatched opcodes while answering.
    EXPECT_EQ(host.count(16), 1);
    EXPECT_EQ(host.count(17), 1);
    std::vector<RequestCall> calls = host.calls();
    // Both requests carry no arguments: index, value, ptr and opt are all zero.
    for (const RequestCall& call : calls) {
        if (call.code == 16 || call.code == 17) {
            EXPECT_EQ(call.index, 0);
            EXPECT_EQ(call.value, 0);
            EXPECT_EQ(call.ptr, nullptr);
            EXPECT_EQ(call.opt, 0.0f);
        }
    }
}

TEST(HostRequest, RateAndBlockSizeWithoutCallbackAnswerTheStoredValues)
{
    ProbeEffect effect(nullptr);
    // Before any opcode the stored values are 44100 and 1024. opSetBlockSizeAndRate carries the
    // block size in value and the rate in opt.
    EXPECT_EQ(effect.request16(), 44100.0f);
    EXPECT_EQ(effect.request17(), 1024);
    effect.handleOpcode(opSetBlockSizeAndRate, 0, 512, nullptr, 48000.0f);
    EXPECT_EQ(effect.request16(), 48000.0f);
    EXPECT_EQ(effect.request17(), 512);
}

TEST(HostRequest, AutomationIsSentAfterTheValueIsStored)
{
    TestHost host;
    ModulatorEffect effect(&TestHost::callback, makeFakeEditor);
    float seenInside = -1.0f;
    // Reads the parameter while the automation request is in progress, to show it is already
    // stored.
    host.hook = [&](const RequestCall& call, intptr_t&) {
        if (call.code == reqAutomate)
            seenInside = effect.readParam(call.index);
        return false;
    };
    // Drops any requests recorded before the edit, so only editParam's request is counted.
    host.clearCalls();
    effect.editParam(kDepth, 0.42f);
    std::vector<RequestCall> calls = host.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, reqAutomate);
    EXPECT_EQ(calls[0].record, effect.record());
    EXPECT_EQ(calls[0].index, kDepth);
    EXPECT_EQ(calls[0].value, 0);
    EXPECT_EQ(calls[0].ptr, nullptr);
    // The edited value travels in opt and the parameter in index.
    EXPECT_EQ(calls[0].opt, 0.42f);
    EXPECT_EQ(seenInside, 0.42f);
}

TEST(HostRequest, EditWithoutCallbackStillStores)
{
    // Storing does not depend on a callback being present.
    ModulatorEffect effect(nullptr, makeFakeEditor);
    effect.editParam(kMixLevel, 0.25f);
    EXPECT_EQ(effect.readParam(kMixLevel), 0.25f);
}

} // namespace
