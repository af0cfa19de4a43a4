// mandala as installed: the pass pictures, Esc only after the whole pass, and the fault at
// pass 385 when nobody presses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <utility>
#include <vector>

#include "tests/support/plots_e2e.hpp"

namespace {

using plots_e2e::run_with_shot;
using testsupport::Picture;

constexpr int steps_per_pass = 1326;  // the key port is read once per step
constexpr uint8_t green = 2, red = 4;
constexpr int centre_x = 150, centre_y = 100, half_width = 50;

std::string keys_at(long long read, const char* rest = ":01") {
    return std::to_string(read) + rest;
}

using Ranges = std::vector<std::pair<int, int>>;  // inclusive ranges of |dx * dy|

bool in_ranges(int product, const Ranges& ranges) {
    for (const auto& [low, high] : ranges) {
        if (product >= low && product <= high) return true;
    }
    return false;
}

// Black screen, the square green exactly where |dx * dy| falls in `ranges`, red elsewhere.
Picture expected_square(const Picture& like, const Ranges& ranges) {
    Picture picture = plots_e2e::blank_like(like);
    for (int dy = -half_width; dy <= half_width; ++dy) {
        for (int dx = -half_width; dx <= half_width; ++dx) {
            const bool inside = in_ranges(std::abs(dx * dy), ranges);
            plots_e2e::set_pixel(picture, centre_x + dx, centre_y + dy, inside ? green : red);
        }
    }
    return picture;
}

int count_of(const Picture& picture, uint8_t value) {
    return static_cast<int>(std::count(picture.pixels.begin(), picture.pixels.end(), value));
}

struct PassCase {
    const char* name;
    std::string keys;
    Ranges green_ranges;
};

void PrintTo(const PassCase& c, std::ostream* out) {
    *out << c.name << " (" << c.keys << ")";
}

class MandalaPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(MandalaPass, EndsAfterThePassInWhichEscWasSeen) {
    const PassCase& c = GetParam();
    const auto run = run_with_shot("mandala", c.keys);
    EXPECT_EQ(run.result.exit_code, 0);
    EXPECT_EQ(run.result.out, "");
    ASSERT_EQ(run.shot.width, 320);
    ASSERT_EQ(run.shot.height, 200);
    EXPECT_EQ(run.shot.palette[green], plots_e2e::standard_colours[green]);
    EXPECT_EQ(run.shot.palette[red], plots_e2e::standard_colours[red]);
    EXPECT_TRUE(pictures_equal(expected_square(run.shot, c.green_ranges), run.shot, c.name));
}

const Ranges pass1{{105, 523}, {1362, 1780}};
const Ranges pass2{{84, 418}, {1090, 1424}, {2095, 2429}};
const Ranges all_red{};

INSTANTIATE_TEST_SUITE_P(
    Passes, MandalaPass,
    ::testing::Values(
        // Esc read at the last step of pass 1 and released at once: the pass is complete.
        PassCase{"esc_at_last_step",
                 keys_at(steps_per_pass) + "," + keys_at(steps_per_pass + 1, ":00"), pass1},
        // Released before the pass ends: the flag stays set.
        PassCase{"esc_released_early", "700:01,701:81", pass1}, PassCase{"esc_held", "1:01", pass1},
        PassCase{"other_keys_ignored", "1:1E,2:9E,3:81," + keys_at(2 * steps_per_pass), pass2},
        // The last green: p = 1 only, the four pixels next to the centre on the diagonals.
        PassCase{"pass_148_last_green", keys_at(148 * steps_per_pass), Ranges{{1, 1}}},
        PassCase{"pass_149_all_red", keys_at(149 * steps_per_pass), all_red},
        // Esc seen at the very last step before the fault still ends normally.
        PassCase{"pass_384_all_red", keys_at(384 * steps_per_pass), all_red}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Mandala, Pass1IsGreenOnFourThousandFourHundredSixtyFourPixels) {
    const auto run = run_with_shot("mandala", keys_at(steps_per_pass));
    EXPECT_EQ(count_of(run.shot, green), 4464);
    EXPECT_EQ(count_of(run.shot, red), 101 * 101 - 4464);
    for (int d = -half_width; d <= half_width; ++d) {  // the centre cross: p = 0, sine 0
        EXPECT_EQ(run.shot.at(centre_x + d, centre_y), red);
        EXPECT_EQ(run.shot.at(centre_x, centre_y + d), red);
    }
}

class MandalaFault : public ::testing::Test {
  protected:
    // The division of the first step of pass 385 overflows before the key port is read. The
    // line names that division in the source (line 29 of mandala.cpp), the same bytes from
    // every build and in the page.
    static void expect_fault(const plots_e2e::ShotRun& run) {
        EXPECT_EQ(run.result.exit_code, 205);
        EXPECT_EQ(run.result.out, "Runtime error 205 at 2880:001D.\r\n");
    }
};

TEST_F(MandalaFault, StopsWithError205LeavingPass384AndTheLineOnTheScreen) {
    const auto run = run_with_shot("mandala", "1:00");
    expect_fault(run);
    ASSERT_EQ(run.shot.width, 320);
    ASSERT_EQ(run.shot.height, 200);
    // The teletype wrote the 31 characters of the line into character row 0.
    constexpr int line_width = 31 * 8, line_height = 8;
    Picture without_line = run.shot;
    int lit = 0;
    for (int y = 0; y < line_height; ++y) {
        for (int x = 0; x < line_width; ++x) {
            lit += run.shot.at(x, y) != 0;
            plots_e2e::set_pixel(without_line, x, y, 0);
        }
    }
    EXPECT_GT(lit, 100);
    EXPECT_TRUE(pictures_equal(expected_square(run.shot, all_red), without_line, "mandala-fault"));
}

TEST_F(MandalaFault, EscFirstReadableInPass385ComesTooLate) {
    const auto run = run_with_shot("mandala", keys_at(384 * steps_per_pass + 1));
    expect_fault(run);
}

}  // namespace
