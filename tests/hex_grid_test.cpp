/*
 * Checks the arithmetic of the 44 by 39 hex grid: numbering, neighbours, distances and window
 * pixels. Table tests compare the functions with values worked out by hand, while two sweeps over
 * the whole map compare the functions with each other. In the larger sweep a search that moves
 * only through the neighbour function judges the distance formula. A wrong neighbour rule can
 * therefore show up as distance failures too, so read the neighbour tests first.
 */
#include <gtest/gtest.h>

#include <array>
#include <deque>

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
    struct Case { int d, c, r, expected; };
    // A result packs column * 100 + row, so 1110 is column 11, row 10, and 0 means no neighbour.
    // Directions run clockwise from 0, north-east, to 5, north-west.
    constexpr Case kCases[] = {
        {0, 44, 2, 0},    // even row: the neighbour would be column 45
        {0, 44, 3, 4402},
        {3, 1, 5, 0},
        {3, 1, 6, 107},
        {5, 1, 1, 0},
        {6, 10, 10, 0},   // no such direction
        {-1, 10, 10, 0},
        {1, 10, 10, 1110},
        {4, 10, 10, 910},
        {2, 10, 10, 1111},  // even row: south-east is one column on
        {2, 10, 11, 1012},  // odd row: south-east keeps the column
    };
    for (const auto& t : kCases) {
        SCOPED_TRACE(testing::Message() << "direction " << t.d << " from " << t.c << "," << t.r);
        EXPECT_EQ(NeighbourHex(t.d, t.c, t.r), t.expected);
    }
}

TEST(HexGrid, NeighbourOfTheNeighbourIsBack) {
    for (int k = 1; k <= kHexCount; ++k) {
        const int c = RecordColumn(k), r = RecordRow(k);
        for (int d = 0; d < 6; ++d) {
            const int n = NeighbourHex(d, c, r);
            if (n == 0) continue;
            EXPECT_EQ(NeighbourHex(OppositeDirection(d), HexNumberColumn(n), HexNumberRow(n)), HexNumber(c, r));
        }
    }
}

TEST(HexGrid, KnownDistancesBothWays) {
    struct Case { int c1, r1, c2, r2, expected; };
    // A step to another row can also gain half a column. From (10,10) down to row 20, ten steps
    // gain up to five columns, so column 16 costs 11 and column 17 costs 12.
    constexpr Case kCases[] = {
        {1, 1, 1, 3, 2},    {1, 1, 2, 2, 2},     {1, 2, 2, 1, 1},     {5, 5, 8, 5, 3},
        {10, 10, 16, 20, 11}, {10, 10, 17, 20, 12}, {1, 1, 44, 39, 62}, {7, 7, 7, 7, 0},
    };
    for (const auto& t : kCases) {
        SCOPED_TRACE(testing::Message() << t.c1 << "," << t.r1 << " to " << t.c2 << "," << t.r2);
        EXPECT_EQ(HexDistance(t.c1, t.r1, t.c2, t.r2), t.expected);
        EXPECT_EQ(HexDistance(t.c2, t.r2, t.c1, t.r1), t.expected);
    }
}

// The distance formula must equal the length of the shortest neighbour chain
// for every pair of hexes on the map.
TEST(HexGrid, DistanceEqualsBreadthFirstSearchForEveryPair) {
    // Indexed by record number, which starts at 1, so element 0 stays unused.
    std::array<int, kHexCount + 1> steps{};
    int mismatches = 0;
    for (int from = 1; from <= kHexCount; ++from) {
        // -1 marks a hex not reached yet. One that stays unreached can't equal a distance and
        // counts as a mismatch.
        steps.fill(-1);
        std::deque<int> queue{from};
        steps[from] = 0;
        while (!queue.empty()) {
            const int k = queue.front();
            queue.pop_front();
            for (int d = 0; d < 6; ++d) {
                const int n = NeighbourHex(d, RecordColumn(k), RecordRow(k));
                if (n == 0) continue;
                const int nk = RecordNumber(HexNumberColumn(n), HexNumberRow(n));
                if (steps[nk] >= 0) continue;
                steps[nk] = steps[k] + 1;
                queue.push_back(nk);
            }
        }
        for (int to = 1; to <= kHexCount; ++to) {
            if (HexDistance(RecordColumn(from), RecordRow(from), RecordColumn(to), RecordRow(to)) != steps[to]) {
                // Only the first five mismatches are printed, but all are counted.
                if (++mismatches <= 5) ADD_FAILURE() << "from record " << from << " to " << to;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The absolute row, top row + window row - 1, decides the indent: odd rows start at 21 and even
// rows at 42. Scrolling by one row therefore swaps the two.
TEST(HexGrid, WindowPositions) {
    EXPECT_EQ(HexTopX(1, 1, 1), 21);
    EXPECT_EQ(HexTopX(1, 2, 1), 42);
    EXPECT_EQ(HexTopX(1, 1, 2), 42);
    EXPECT_EQ(HexTopX(1, 2, 2), 21);
    EXPECT_EQ(HexTopX(14, 1, 1), 42 * 13 + 21);
    EXPECT_EQ(HexTopY(1), 32);
    EXPECT_EQ(HexTopY(11), 422);
}

}  // namespace
}  // namespace vh
