// The sine-map trail run in-process: its points, its Esc test, and where the Real6 arithmetic
// takes it away from a double-precision run of the same map.
#include "plots/sinetrail/sinetrail.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"
#include "pc/machine.hpp"
#include "plots/sinemap/double_sine_map.hpp"

namespace {

using Points = std::vector<std::pair<int, int>>;

Points seen;

void record(int16_t x, int16_t y) {
    seen.emplace_back(x, y);
}

// The points of one run of the program's loop on a fresh machine.
Points run_trail(std::vector<pc::KeyScriptEntry> keys) {
    seen.clear();
    pc::the_pc().reset();
    pc::the_pc().set_key_script(std::move(keys));
    runtime_start();
    screen::select_video_mode(0x12);
    sinetrail::plot_trail(record);
    return seen;
}

Points run_trail_for(uint64_t iterations) {
    return run_trail({{iterations, 0x01}});
}

// The same iterations in double precision, rounded and placed the same way.
Points double_trail(size_t count) {
    sinemap::DoubleSineMap map{.a = 0, .b = 12, .c = 0, .d = 42, .t = -7.287};
    Points points;
    for (size_t n = 0; n < count; ++n) {
        map.step();
        points.emplace_back(static_cast<int16_t>(std::lround(map.a * 170 + 300)),
                            static_cast<int16_t>(std::lround(map.c * 210 + 210)));
        map.t += 0.0002;
    }
    return points;
}

TEST(SineTrail, ConstantsAreTheNearestReal6Values) {
    using Bytes = std::array<uint8_t, 6>;
    EXPECT_EQ(sinetrail::start_t.bytes, (Bytes{0x83, 0xBE, 0x9F, 0x1A, 0x2F, 0xE9}));
    EXPECT_EQ(sinetrail::step_t.bytes, (Bytes{0x74, 0xE2, 0x58, 0x17, 0xB7, 0x51}));
}

TEST(SineTrail, FirstEightPoints) {
    const Points expected = {{560, 4}, {373, 1},   {373, 274}, {258, 134},
                             {291, 0}, {315, 145}, {313, 345}, {278, 367}};
    EXPECT_EQ(run_trail_for(8), expected);
}

TEST(SineTrail, EndsAfterTheIterationInWhichThePortReadsEsc) {
    struct Case {
        const char* what;
        std::vector<pc::KeyScriptEntry> keys;
        size_t points;
    };
    const Case cases[] = {
        {"Esc at the first read", {{1, 0x01}}, 1},
        {"Esc at the fifth read", {{5, 0x01}}, 5},
        {"other keys and the release of Esc", {{1, 0x1E}, {2, 0x9E}, {3, 0x81}, {6, 0x01}}, 6},
        {"Esc released right after", {{4, 0x01}, {5, 0x81}}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_trail(c.keys).size(), c.points) << c.what;
    }
}

TEST(SineTrail, DoublePrecisionDepartsAfterPoint1652) {
    const Points ours = run_trail_for(1700);
    const Points theirs = double_trail(1700);
    size_t agree = 0;
    while (agree < ours.size() && ours[agree] == theirs[agree]) ++agree;
    EXPECT_EQ(agree, 1652u);
}

// FNV-1a over the columns and rows as the BIOS gets them.
uint64_t fingerprint(const Points& points) {
    uint64_t hash = 14695981039346656037u;
    for (const auto& [x, y] : points) {
        for (const int value : {x, y}) {
            hash = (hash ^ static_cast<uint16_t>(value)) * 1099511628211u;
        }
    }
    return hash;
}

// Pinned: any change to the order, the association or the rounding of the arithmetic moves it.
TEST(SineTrail, Real6TrailOfTwentyThousandPointsNeverChanges) {
    const Points ours = run_trail_for(20000);
    EXPECT_EQ(run_trail_for(20000), ours);
    EXPECT_EQ(fingerprint(ours), 13189014561107813317u);
}

TEST(SineTrail, LongRunPassesColumnsOffBothEdgesAndRowsStayOnScreen) {
    const Points points = run_trail_for(200000);
    int left = 0, right = 0, lowest = 640, highest = -40, top = 480, bottom = -1;
    for (const auto& [x, y] : points) {
        left += x < 0;
        right += x == 640;
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_GE(lowest, -40);
    EXPECT_EQ(highest, 640);
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, 420);
}

}  // namespace
