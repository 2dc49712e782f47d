#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <optional>

#include "records/hex_grid.h"

namespace vh {
namespace {

TEST(HexGrid, RecordNumbers) {
    struct Case { int c, r, k; };
    // Records run along a row before going down, so the number is 44 * (row - 1) + column: column
    // 1 of row 2 is 45 and the last hex is 44 * 38 + 44 = 1716.
    constexpr Case kCases[] = {{1, 1, 1}, {44, 1, 44}, {1, 2, 45}, {44, 39, 1716}};
    for (const auto& t : kCases) {
        EXPECT_EQ(RecordNumber(t.c, t.r), t.k);
        EXPECT_EQ(RecordColumn(t.k), t.c);
        EXPECT_EQ(RecordRow(t.k), t.r);
    }
}

TEST(HexGrid, HexNumberTexts) {
    EXPECT_EQ(HexNumberText(1, 1), "0101");
    EXPECT_EQ(HexNumberText(10, 5), "1005");
    EXPECT_EQ(HexNumberText(5, 12), "0512");
    EXPECT_EQ(HexNumberText(44, 39), "4439");
}

TEST(HexGrid, NeighboursAtTheEdges) {
    struct Case { Direction d; Hex from; std::optional<Hex> expected; };
    const Case kCases[] = {
        {Direction::NE, {44, 2}, std::nullopt},  // even row: the neighbour would be column 45
        {Direction::NE, {44, 3}, Hex{44, 2}},
        {Direction::SW, {1, 5}, std::nullopt},
        {Direction::SW, {1, 6}, Hex{1, 7}},
        {Direction::NW, {1, 1}, std::nullopt},
        {Direction::E, {10, 10}, Hex{11, 10}},
        {Direction::W, {10, 10}, Hex{9, 10}},
        {Direction::SE, {10, 10}, Hex{11, 11}},  // even row: south-east is one column on
        {Direction::SE, {10, 11}, Hex{10, 12}},  // odd row: south-east keeps the column
    };
    for (const auto& t : kCases) {
        SCOPED_TRACE(testing::Message() << "direction " << DirectionName(t.d) << " from " << t.from.column << ","
                                        << t.from.row);
        EXPECT_EQ(NeighbourHex(t.d, t.from), t.expected);
    }
}

TEST(HexGrid, NeighbourOfTheNeighbourIsBack) {
    for (int k = 1; k <= kHexCount; ++k) {
        const Hex hex = Hex::FromRecordNumber(k);
        for (const Direction d : kDirections) {
            const auto n = NeighbourHex(d, hex);
            if (!n) continue;
            EXPECT_EQ(NeighbourHex(OppositeDirection(d), *n), hex);
        }
    }
}

TEST(HexGrid, KnownDistancesBothWays) {
    struct Case { int c1, r1, c2, r2, expected; };
    constexpr Case kCases[] = {
        {1, 1, 1, 3, 2},    {1, 1, 2, 2, 2},     {1, 2, 2, 1, 1},     {5, 5, 8, 5, 3},
        {10, 10, 16, 20, 11}, {10, 10, 17, 20, 12}, {1, 1, 44, 39, 62}, {7, 7, 7, 7, 0},
    };
    for (const auto& t : kCases) {
        SCOPED_TRACE(testing::Message() << t.c1 << "," << t.r1 << " to " << t.c2 << "," << t.r2);
        EXPECT_EQ(HexDistance({t.c1, t.r1}, {t.c2, t.r2}), t.expected);
        EXPECT_EQ(HexDistance({t.c2, t.r2}, {t.c1, t.r1}), t.expected);
    }
}

// The distance formula must equal the length of the shortest neighbour chain
// for every pair of hexes on the map.
TEST(HexGrid, DistanceEqualsBreadthFirstSearchForEveryPair) {
    std::array<int, kHexCount + 1> steps{};
    int mismatches = 0;
    for (int from = 1; from <= kHexCount; ++from) {
        steps.fill(-1);
        std::deque<int> queue{from};
        steps[from] = 0;
        while (!queue.empty()) {
            const int k = queue.front();
            queue.pop_front();
            for (const Direction d : kDirections) {
                const auto n = NeighbourHex(d, Hex::FromRecordNumber(k));
                if (!n) continue;
                const int nk = n->RecordNumber();
                if (steps[nk] >= 0) continue;
                steps[nk] = steps[k] + 1;
                queue.push_back(nk);
            }
        }
        for (int to = 1; to <= kHexCount; ++to) {
            if (HexDistance(Hex::FromRecordNumber(from), Hex::FromRecordNumber(to)) != steps[to]) {
                if (++mismatches <= 5) ADD_FAILURE() << "from record " << from << " to " << to;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace vh
