/*
 * Tests how the effect handles programs, all through the host's dispatch. They cover selecting a
 * program with opSetProgram, reading the current name and names by index, renaming, and keeping
 * parameters separately for each program. Each test gets a freshly opened effect from the fixture
 * and closes it in TearDown. The helpers give opcodes that need no argument default values, and
 * read text through a zeroed 256-byte buffer. Several checks depend on the stored presets: Depth
 * 0.1 in program 0 and 0.2 in program 2, Speed 0.8 in program 7.
 */
#include "host/Opcodes.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Only the indices these tests name; the shape, sync and mono/stereo parameters are read by their
// raw indices 2, 3 and 9.
enum : int32_t { Depth = 1, Speed = 4 };

class Programs : public ::testing::Test {
protected:
    void SetUp() override { record = host.open(); ASSERT_NE(record, nullptr); }
    void TearDown() override { if (record) host.close(record); }

    // The argument order matches the host's dispatch. A program number goes in value, not index,
    // as the opSetProgram calls below show.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr)
    {
        return host.dispatch(record, opcode, index, value, ptr);
    }
    std::string currentName()
    {
        // A zeroed buffer means an opcode that writes nothing reads back as an empty string.
        char buffer[256] = {};
        dispatch(opGetProgramName, 0, 0, buffer);
        return buffer;
    }
    std::string text(int32_t opcode, int32_t index)
    {
        char buffer[256] = {};
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }
    // The const_cast is needed only because dispatch takes a non-const pointer.
    void rename(const char* name) { dispatch(opSetProgramName, 0, 0, const_cast<char*>(name)); }

    TestHost host;
    EffectRecord* record = nullptr;
};

TEST_F(Programs, NewEffectIsOnDefault)
{
    EXPECT_EQ(dispatch(opGetProgram), 0);
    EXPECT_EQ(currentName(), "Default");
}

TEST_F(Programs, ListsTheNineNames)
{
    const char* const names[] = {
        "Default", "Ultra slow LFO sine", "Slow LFO sine", "Fast LFO sine",
        "Very fast LFO sine", "Ultra fast LFO sine", "Saw Falling", "Beat Add",
        "Low Pad Vibe",
    };
    for (int32_t p = 0; p < 9; ++p) {
        SCOPED_TRACE(p);
        char byIndex[256] = {};
        EXPECT_EQ(dispatch(opGetIndexedProgramName, p, 0, byIndex), 1);
        EXPECT_STREQ(byIndex, names[p]);
        // The program number goes in value and index stays 0; the current name must then match the
        // indexed name.
        dispatch(opSetProgram, 0, p);
        EXPECT_EQ(currentName(), names[p]);
    }
}

TEST_F(Programs, SyncedProgramsShowTheirShapesAndNotes)
{
    struct Case { int32_t program; const char* shape; const char* note; };
    // Programs 6 to 8 have Sync on, so Speed shows a note and its unit reads "Note".
    const Case cases[] = {{6, "Saw neg.", "1/1"}, {7, "Square", "1/4 D"}, {8, "Saw pos.", "1/4 T"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        dispatch(opSetProgram, 0, c.program);
        EXPECT_EQ(text(opGetParamText, 2), c.shape);
        EXPECT_EQ(text(opGetParamText, 3), "On");
        EXPECT_EQ(text(opGetParamText, Speed), c.note);
        EXPECT_EQ(text(opGetParamUnit, Speed), "Note");
        EXPECT_EQ(text(opGetParamText, 9), "Stereo");
    }
}

TEST_F(Programs, ProgramSevenSpeedIsStoredInSinglePrecision)
{
    dispatch(opSetProgram, 0, 7);
    // An exact float comparison: this passes only if the stored value is exactly 0.8f.
    EXPECT_EQ(record->getParamEntry(record, Speed), 0.8f);
}

// Switching programs must not carry the edit along: program 2 shows its own Depth 0.2, and program
// 1 still shows the 0.3 edit when selected again.
TEST_F(Programs, EachProgramKeepsItsOwnEdits)
{
    dispatch(opSetProgram, 0, 1);
    record->setParamEntry(record, Depth, 0.3f);
    dispatch(opSetProgram, 0, 2);
    EXPECT_EQ(record->getParamEntry(record, Depth), 0.2f);
    dispatch(opSetProgram, 0, 1);
    EXPECT_EQ(record->getParamEntry(record, Depth), 0.3f);
    dispatch(opSetProgram, 0, 0);
    EXPECT_EQ(record->getParamEntry(record, Depth), 0.1f);   // program 0 never saw the edit
}

TEST_F(Programs, SelectingSendsNoAutomation)
{
    // Cleared first, so only requests that selecting causes are counted.
    host.clearCalls();
    dispatch(opSetProgram, 0, 7);
    EXPECT_EQ(host.count(reqAutomate), 0);
}

TEST_F(Programs, IndexedNameSpellsOutInit)
{
    // A program named exactly "Init" is listed by index with its one-based number appended:
    // program 0 gives "Init 1", program 2 gives "Init 3". The current name stays "Init".
    rename("Init");
    char byIndex[256] = {};
    EXPECT_EQ(dispatch(opGetIndexedProgramName, 0, 0, byIndex), 1);
    EXPECT_STREQ(byIndex, "Init 1");
    EXPECT_EQ(currentName(), "Init");

    dispatch(opSetProgram, 0, 2);
    rename("Init");
    EXPECT_EQ(dispatch(opGetIndexedProgramName, 2, 77, byIndex), 1);   // category ignored
    EXPECT_STREQ(byIndex, "Init 3");

    // A trailing space is not a match, so the name is listed unchanged.
    rename("Init ");   // only the exact name
    EXPECT_EQ(dispatch(opGetIndexedProgramName, 2, 0, byIndex), 1);
    EXPECT_STREQ(byIndex, "Init ");
}

TEST_F(Programs, RenameKeepsAtMostSixtyFourCharacters)
{
    const std::string seventy(70, 'x');
    const std::string sixtyFour(64, 'x');
    struct Case { std::string given; std::string kept; };
    // A 70-character name keeps its first 64 characters, while names of 64, 63 and 0 characters
    // are kept whole. Both name opcodes must agree.
    const Case cases[] = {
        {seventy, sixtyFour},
        {sixtyFour, sixtyFour},
        {std::string(63, 'y'), std::string(63, 'y')},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.size());
        rename(c.given.c_str());
        EXPECT_EQ(currentName(), c.kept);
        char byIndex[256] = {};
        dispatch(opGetIndexedProgramName, 0, 0, byIndex);
        EXPECT_EQ(std::string(byIndex), c.kept);
    }
}

TEST_F(Programs, RenameChangesOnlyTheCurrentProgram)
{
    dispatch(opSetProgram, 0, 4);
    // The rename applies only to the current program (4); program 5 keeps its preset name.
    rename("Wobble");
    dispatch(opSetProgram, 0, 5);
    EXPECT_EQ(currentName(), "Ultra fast LFO sine");
    dispatch(opSetProgram, 0, 4);
    EXPECT_EQ(currentName(), "Wobble");
}

} // namespace
