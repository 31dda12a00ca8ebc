// The parameter table, which the host's texts, the editor's fields and every
// format's controls read: what a wrong row would break in all of them at once.
#include "effect/Parameters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Letters, digits and underscores, not starting with a digit: what LV2 takes
// as a port symbol, and any language as a name.
bool isIdentifier(const std::string& id)
{
    if (id.empty() || (id[0] >= '0' && id[0] <= '9'))
        return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// Formats name their controls by the id (Gyre.lv2's port symbols) and hosts
// list them by name: two alike, or an id that is no identifier, give a
// description hosts refuse or controls users cannot tell apart.
TEST(ParamTable, IdsAndNamesAreUniqueAndIdsAreIdentifiers)
{
    std::set<std::string> ids, names;
    for (const ParamInfo& info : kParams) {
        SCOPED_TRACE(info.name);
        EXPECT_TRUE(isIdentifier(info.id)) << info.id;
        EXPECT_TRUE(ids.insert(info.id).second) << info.id;
        EXPECT_TRUE(names.insert(info.name).second);
    }
}

// A value in a unit needs the unit and a scale that can be taken back (the
// parsers and the LV2 ports divide by it); a switch needs two texts a user
// can tell apart; hosts that show comments get one for every control.
TEST(ParamTable, EachRowHasWhatItsKindsTextsNeed)
{
    for (const ParamInfo& info : kParams) {
        SCOPED_TRACE(info.name);
        switch (info.kind) {
        case ParamKind::Continuous:
        case ParamKind::Rate:
            EXPECT_STRNE(info.unit, "");
            EXPECT_GT(info.display.scale, 0.0);
            break;
        case ParamKind::Switch:
            EXPECT_STRNE(info.offText, "");
            EXPECT_STRNE(info.onText, "");
            EXPECT_STRNE(info.offText, info.onText);
            break;
        case ParamKind::Shape:
            break;
        }
        EXPECT_STRNE(info.comment, "");
    }
}
