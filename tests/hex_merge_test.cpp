// An edit put onto a hex record that another program changed meanwhile: the
// player's fields go in, the others stay as the file has them, and a field
// changed both ways is a conflict.

#include <gtest/gtest.h>

#include <functional>

#include "records/hex_merge.h"

namespace vh {
namespace {

using Change = std::function<void(HexRecord&)>;

struct MergeCase {
    const char* what;
    Change mine;    // the player's edit of the record read
    Change theirs;  // another program's change of it since
    std::optional<Change> merged;  // applied to the read record; nothing for a conflict
};

TEST(MergeHexEdit, KeepsBothSidesUnlessTheyChangedOneFieldDifferently) {
    const auto none = [](HexRecord&) {};
    const MergeCase cases[] = {
        {"nothing changed anywhere", none, none, none},
        {"only mine", [](HexRecord& h) { h.FreeArmy = 1; }, none, [](HexRecord& h) { h.FreeArmy = 1; }},
        {"only theirs", none, [](HexRecord& h) { h.Size = 5; }, [](HexRecord& h) { h.Size = 5; }},
        {"different fields", [](HexRecord& h) { h.FreeArmy = 1; }, [](HexRecord& h) { h.Name = PaddedName("Oxmere"); },
         [](HexRecord& h) {
             h.FreeArmy = 1;
             h.Name = PaddedName("Oxmere");
         }},
        {"one field, the same value", [](HexRecord& h) { h.Size = 4; }, [](HexRecord& h) { h.Size = 4; },
         [](HexRecord& h) { h.Size = 4; }},
        {"one field, two values", [](HexRecord& h) { h.Size = 4; }, [](HexRecord& h) { h.Size = 3; }, std::nullopt},
        {"the name both ways", [](HexRecord& h) { h.Name = PaddedName("Ash"); },
         [](HexRecord& h) { h.Name = PaddedName("Elm"); }, std::nullopt},
        {"nation against alliance: they are chosen together", [](HexRecord& h) { h.Nation = 22; },
         [](HexRecord& h) { h.Alliance = 2; }, std::nullopt},
        {"bridges on two sides", [](HexRecord& h) { h.Bridges |= 1; }, [](HexRecord& h) { h.Bridges |= 8; },
         [](HexRecord& h) { h.Bridges |= 9; }},
        {"one bridge taken down by both", [](HexRecord& h) { h.Bridges &= ~2; },
         [](HexRecord& h) { h.Bridges &= ~2; }, [](HexRecord& h) { h.Bridges &= ~2; }},
        {"another army of theirs", [](HexRecord& h) { h.DarkArmy = 0; }, [](HexRecord& h) { h.NeutralArmy = 1; },
         [](HexRecord& h) {
             h.DarkArmy = 0;
             h.NeutralArmy = 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HexRecord read;
        read.Name = PaddedName("Tarn");
        read.Nation = 21;
        read.Alliance = 3;
        read.Size = 2;
        read.DarkArmy = 1;
        read.Bridges = 2;
        HexRecord edited = read, current = read;
        c.mine(edited);
        c.theirs(current);
        const auto merged = MergeHexEdit(read, edited, current);
        if (!c.merged) {
            EXPECT_FALSE(merged.has_value());
            continue;
        }
        HexRecord expected = read;
        (*c.merged)(expected);
        ASSERT_TRUE(merged.has_value());
        EXPECT_EQ(*merged, expected);
    }
}

}  // namespace
}  // namespace vh
