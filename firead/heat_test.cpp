/*
 * Checks the fire's random generator, its averaging step and its fuel refill cell by cell. All of
 * them work on the shared HeatGrid and fire_seed, so each test sets the one it depends on before
 * it starts. Single hot cells show which neighbours a step reads, a constant fuel supply shows
 * where the fire settles, and a second model of the generator shows the order of the draws.
 */
#include "firead/heat.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>

#include "firead/memory_image.hpp"

namespace firead {
namespace {

uint16_t& cell(int row, int column) {
    return HeatGrid[row * grid_columns + column];
}

using Cells = std::map<std::pair<int, int>, uint16_t>;

// Every cell of rows 0-55 equals `expected` there and 0 elsewhere.
void expect_grid(const Cells& expected) {
    for (int r = 0; r < heat_rows; ++r)
        for (int c = 0; c < grid_columns; ++c) {
            const auto found = expected.find({r, c});
            EXPECT_EQ(cell(r, c), found == expected.end() ? 0 : found->second)
                << "row " << r << " column " << c;
        }
}

TEST(FireRandom, AdvancesTheSeedAndReturnsTheHighHalfModuloN) {
    fire_seed = 0;
    // From seed 0 only the added constant remains, and 13,849 modulo 10 is 9.
    EXPECT_EQ(fire_random(10), 9);  // seed 361962E9h, high half 13,849
    EXPECT_EQ(fire_seed, 0x361962E9u);
    EXPECT_EQ(fire_random(2), 0);   // 78E43A52h: bit 16 clear
    EXPECT_EQ(fire_random(10), 4);  // 211AC63Bh
    fire_seed = 0xFFFFFFFF;         // the product wraps modulo 2^32
    // FFFFFFFFh is -1 modulo 2^32, so the new seed is the constant less 129, 36196268h; its high
    // half is unchanged and gives 9 again.
    EXPECT_EQ(fire_random(10), 9);
    EXPECT_EQ(fire_seed, 0x36196268u);
    fire_seed = 0x361962E9;
    // Modulo 1 leaves only 0, whatever the seed.
    EXPECT_EQ(fire_random(1), 0);
}

TEST(FireStep, AveragesFourCellsBelowAndCoolsByThree) {
    struct Case {
        uint16_t left, centre, right, below, expected;
    };
    // The sum is shifted before 3 is taken off: 5 + 5 + 5 + 4 = 19 gives 4, then 1, and 446 gives
    // 111, then 108. An average of 3 or less ends at 0, not below it.
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {1, 1, 1, 1, 0}, {2, 2, 2, 2, 0},       {3, 3, 3, 3, 0},
        {4, 4, 4, 4, 1}, {5, 5, 5, 4, 1}, {223, 223, 0, 0, 108}, {223, 223, 223, 223, 220},
    };
    for (const Case& k : cases) {
        clear_heat_grid();
        cell(21, 39) = k.left;
        cell(21, 40) = k.centre;
        cell(21, 41) = k.right;
        cell(22, 40) = k.below;
        fire_step();
        EXPECT_EQ(cell(20, 40), k.expected)
            << k.left << " " << k.centre << " " << k.right << " " << k.below;
    }
}

TEST(FireStep, ClearedGridStaysClearAndFuelRowsAreNotWritten) {
    clear_heat_grid();
    fire_step();
    expect_grid({});
    for (int c = 0; c < grid_columns; ++c) cell(54, c) = cell(55, c) = 7;
    fire_step();
    // The last centre cell lies in row 54 and stores one row up, so no store reaches the fuel.
    for (int c = 0; c < grid_columns; ++c) EXPECT_EQ(cell(55, c), 7);
}

// Column 0 reads the old end of its own row; column 79 reads the start of the row two below.
TEST(FireStep, NeighboursCrossRowEndsAndSeeOnlyOldValues) {
    clear_heat_grid();
    // A lone 200 adds 50 to each average that includes it, and cooling leaves 47.
    cell(5, 79) = 200;
    fire_step();
    // (5,0) reads (5,79) before the pass overwrites it with 0; (4,78), (4,79) and (3,79) read
    // it the ordinary way.
    expect_grid({{{5, 0}, 47}, {{4, 78}, 47}, {{4, 79}, 47}, {{3, 79}, 47}});

    clear_heat_grid();
    cell(12, 0) = 200;
    fire_step();
    // (10,79) has its centre at (11,79), whose right neighbour in the linear index is (12,0).
    expect_grid({{{10, 79}, 47}, {{11, 0}, 47}, {{11, 1}, 47}, {{10, 0}, 47}});
}

TEST(FireStep, FullFuelSettlesAfterFiftyFourStepsWithTheRightEdgeWarmer) {
    clear_heat_grid();
    for (int c = 0; c < grid_columns; ++c) cell(54, c) = cell(55, c) = full_heat;
    int last_change = 0;
    for (int step = 1; step <= 80; ++step) {
        // A copy of the whole grid, to tell whether the step changed anything.
        const auto before = HeatGrid;
        fire_step();
        if (HeatGrid != before) last_change = step;
    }
    // The loop goes on to 80 steps, so a change after the 54th would be caught.
    EXPECT_EQ(last_change, 54);

    // Each run gives its last column and its value; the column carries on from one run to the
    // next.
    const auto expect_row = [](int row, std::initializer_list<std::pair<int, uint16_t>> runs) {
        int column = 0;
        for (const auto& [end, value] : runs)
            for (; column <= end; ++column)
                EXPECT_EQ(cell(row, column), value) << "row " << row << " column " << column;
    };
    // Column 0 reads the 220 at the end of its own row: 220 + 3 * 223 = 889, which gives 222, then
    // 219. The others average 223 and cool to 220.
    expect_row(53, {{0, 219}, {79, 220}});
    expect_row(49, {{75, 208}, {77, 209}, {79, 210}});
    // The left side of the top row is cooler than the right; columns 27 to 30, between the two
    // levels, are not checked.
    for (int c = 0; c <= 26; ++c) EXPECT_EQ(cell(0, c), 61) << c;
    for (int c = 31; c < grid_columns; ++c) EXPECT_EQ(cell(0, c), 64) << c;

    const uint16_t lower_maxima[] = {208, 210, 213, 215, 218, 220};  // rows 48 to 53
    for (int row = 0; row < 54; ++row) {
        uint16_t maximum = 0;
        for (int c = 0; c < grid_columns; ++c) maximum = std::max(maximum, cell(row, c));
        // Up to row 47 the maximum rises by the cooling of 3 a row, from 64 to 205; the six rows
        // nearest the fuel are listed instead.
        EXPECT_EQ(maximum, row >= 48 ? lower_maxima[row - 48] : 64 + 3 * row) << "row " << row;
    }
}

// The generator's calls in order: one draw of 10 per column, a draw of 2 after each below 3.
TEST(RefillFuel, DrawsRunsInGeneratorOrderIntoBothFuelRows) {
    for (const uint32_t seed : {0u, 0x46495245u, 0xDEADBEEFu}) {
        uint32_t model = seed;
        const auto draw = [&model](uint32_t n) {
            // The same generator written as a product: a shift by 7 plus the seed itself is 129
            // times the seed.
            model = model * 129u + 907633385u;
            return (model >> 16) % n;
        };
        clear_heat_grid();
        fire_seed = seed;
        refill_fuel();
        uint16_t fuel = 0;
        for (int c = 0; c < grid_columns; ++c) {
            // A first draw of 3 or more keeps the previous fuel, which is what makes runs; before
            // the first change it is 0.
            if (draw(10) < 3) fuel = draw(2) == 1 ? full_heat : 0;
            EXPECT_EQ(cell(54, c), fuel) << "seed " << seed << " column " << c;
            EXPECT_EQ(cell(55, c), fuel) << "seed " << seed << " column " << c;
        }
        // Equal seeds at the end prove that no draw was added or left out, even where the cells
        // would look the same.
        EXPECT_EQ(fire_seed, model);
        // The refill must leave rows 0 to 53 untouched, and they were cleared above.
        for (int p = 0; p < fuel_row * grid_columns; ++p) EXPECT_EQ(HeatGrid[p], 0);
    }
}

}  // namespace
}  // namespace firead
