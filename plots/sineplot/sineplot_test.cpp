// The sine-map plotter run in-process with a probe on every point.
#include "plots/sineplot/sineplot.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "common/runtime/real6_model.hpp"
#include "common/runtime/runtime.hpp"
#include "common/screen/screen.hpp"
#include "pc/machine.hpp"
#include "plots/sinemap/sinemap.hpp"

namespace {

using real6_model::to_double;

struct Seen {
    sineplot::Point point;
    Real6 t;  // the parameter the point was coloured with
};

std::vector<Seen> seen;

void record(const sineplot::Point& point) {
    seen.push_back({point, sinemap::t});
}

class SinePlot : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        seen.clear();
        pc::the_pc().reset();
        runtime_start();
        screen::select_video_mode(0x13);
        sineplot::plot_sine_map(record);
    }
};

TEST_F(SinePlot, ConstantsAreTheNearestReal6Values) {
    using Bytes = std::array<uint8_t, 6>;
    EXPECT_EQ(sineplot::start_t.bytes, (Bytes{0x83, 0xBE, 0x9F, 0x1A, 0x2F, 0xE9}));
    EXPECT_EQ(sineplot::step_t.bytes, (Bytes{0x70, 0xAF, 0x05, 0xBD, 0x37, 0x06}));
    EXPECT_EQ(sineplot::end_t.bytes, (Bytes{0x83, 0xCC, 0xEE, 0xC9, 0xC3, 0xE8}));
}

TEST_F(SinePlot, PlotsExactly1638PointsWithTheKnownEnds) {
    ASSERT_EQ(seen.size(), 1638u);
    struct Case {
        size_t index;
        int32_t x, y;
        uint8_t colour;
    };
    for (const Case& c : {Case{0, 118, 120, 77}, Case{1, 99, 130, 78}, Case{1637, 104, 116, 97}}) {
        const sineplot::Point& p = seen[c.index].point;
        EXPECT_EQ(p.x, c.x) << "point " << c.index + 1;
        EXPECT_EQ(p.y, c.y) << "point " << c.index + 1;
        EXPECT_EQ(p.colour, c.colour) << "point " << c.index + 1;
    }
    EXPECT_EQ(seen[0].point.offset, 38518);
}

TEST_F(SinePlot, ParameterRisesByOneRoundedStepAndEndsJustPastTheLimit) {
    ASSERT_EQ(seen.size(), 1638u);
    const double step = std::ldexp(1099512.0, -37);
    for (size_t k = 0; k < seen.size(); ++k) {
        ASSERT_EQ(to_double(seen[k].t),
                  to_double(sineplot::start_t) + static_cast<double>(k) * step)
            << "point " << k + 1;
    }
    const double limit = to_double(sineplot::end_t);
    EXPECT_NEAR(to_double(seen.back().t) - limit, -4.0e-6, 0.1e-6);  // after 1,637 additions
    EXPECT_NEAR(to_double(sinemap::t) - limit, 4.0e-6, 0.1e-6);      // after 1,638
}

TEST_F(SinePlot, ColourRisesByOneAtTheListedPoints) {
    const std::set<size_t> rises = {2,   85,  168,  251,  335,  418,  501,  585,  668,  751,
                                    835, 918, 1001, 1085, 1168, 1251, 1335, 1418, 1501, 1585};
    ASSERT_EQ(seen.size(), 1638u);
    for (size_t n = 2; n <= seen.size(); ++n) {
        const int change = seen[n - 1].point.colour - seen[n - 2].point.colour;
        EXPECT_EQ(change, rises.count(n) ? 1 : 0) << "point " << n;
    }
}

TEST_F(SinePlot, PointsStayInTheirBoxAndOnly814PixelsAreWritten) {
    std::set<uint16_t> offsets;
    for (const Seen& s : seen) {
        const sineplot::Point& p = s.point;
        EXPECT_TRUE(p.x >= 42 && p.x <= 160 && p.y >= 58 && p.y <= 166)
            << "(" << p.x << ", " << p.y << ")";
        EXPECT_EQ(p.offset, p.y * 320 + p.x);
        offsets.insert(p.offset);
    }
    EXPECT_EQ(offsets.size(), 814u);
    EXPECT_EQ(*offsets.begin(), 18647);
    EXPECT_EQ(*offsets.rbegin(), 53253);
}

TEST_F(SinePlot, VideoMemoryHoldsTheLastColourOfEveryPointAndNothingElse) {
    std::array<uint8_t, 65536> expected{};
    for (const Seen& s : seen) expected[s.point.offset] = s.point.colour;
    for (size_t offset = 0; offset < expected.size(); ++offset) {
        ASSERT_EQ(screen::VideoWindow.read_byte(static_cast<uint16_t>(offset)), expected[offset])
            << "offset " << offset;
    }
}

TEST_F(SinePlot, DrawsTwoNumbersAndReadsNoKey) {
    EXPECT_EQ(rand_seed, 134775814u);
    EXPECT_EQ(pc::the_pc().key_port_reads(), 0u);
}

}  // namespace
