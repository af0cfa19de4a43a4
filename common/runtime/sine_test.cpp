/*
 * Pins the sine and cosine to exact stored results at the edges of the reduction, and to the
 * double functions within 1e-9 elsewhere. Since every step rounds, the route an argument takes
 * shows in its last digits, and some tests fix those digits too. The last test reads the shared
 * operation counter around each call to check which steps ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/runtime/real6.hpp"
#include "common/runtime/real6_model.hpp"
#include "common/runtime/real6_test_support.hpp"

namespace {

using runtime_test::negative;
using runtime_test::power_of_two;

constexpr Real6 two_pi{{0x83, 0x21, 0xA2, 0xDA, 0x0F, 0x49}};
// The same mantissa as two_pi with an exponent lower by 2, so exactly a quarter of it.
constexpr Real6 half_pi{{0x81, 0x21, 0xA2, 0xDA, 0x0F, 0x49}};
constexpr Real6 zero{};

// Sixteen digits are more than the 40-bit mantissa carries, so a difference in its last bit is
// visible.
std::string sixteen_digits(Real6 value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.16g", real6_model::to_double(value));
    return text;
}

TEST(Real6Sine, KeepsTinyArgumentsAndVanishesAtWholeTurns) {
    struct Case {
        const char* what;
        Real6 result;
        Real6 expected;
    };
    // Exponent 107 with all mantissa bits set is the largest magnitude that skips the series,
    // which starts at exponent 108.
    const Real6 just_below = {{107, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};  // -(2^-21 - 2^-61)
    const Real6 huge_turns = {{0x83 + 39, 0x21, 0xA2, 0xDA, 0x0F, 0x49}};
    // Whole turns leave a fraction of 0 after the division by 2 pi. 2^100 does so too: its
    // quotient is near 2^97, far too large for 40 mantissa bits to hold a fraction.
    const Case cases[] = {
        {"2^-22", real_sin(power_of_two(-22)), power_of_two(-22)},
        {"below 2^-21", real_sin(just_below), just_below},
        {"0", real_sin(zero), zero},
        {"2 pi", real_sin(two_pi), zero},
        {"-2 pi", real_sin(negative(two_pi)), zero},
        {"2^39 * 2 pi", real_sin(huge_turns), zero},
        {"-2^39 * 2 pi", real_sin(negative(huge_turns)), zero},
        {"2^100", real_sin(power_of_two(100)), zero},
        {"cos 0", real_cos(zero), Real6{{0x80, 0xFA, 0xFF, 0xFF, 0xFF, 0x7F}}},
        {"cos pi/2", real_cos(half_pi), zero},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
}

TEST(Real6Sine, ReducesNegativeArgumentsThroughAnotherRoute) {
    EXPECT_EQ(sixteen_digits(real_sin(real_integer(7))), "0.6569865987230514");
    // 7 reduces straight to about 0.717. -7 reduces to -0.717, gains 2 pi, loses pi and is then
    // taken from pi; those extra rounded sums change the twelfth decimal.
    EXPECT_EQ(sixteen_digits(real_sin(real_integer(-7))), "-0.6569865987212324");
}

TEST(Real6Sine, StaysCloseToTheTrueSineOverManyTurns) {
    for (int step = -4000; step <= 4000; ++step) {
        // Arguments run from -62.5 to 62.5 in steps of 1/64, nearly ten turns each way.
        const Real6 x = real_div(real_integer(step), real_integer(64));
        const double exact = std::sin(real6_model::to_double(x));
        EXPECT_NEAR(real6_model::to_double(real_sin(x)), exact, 1e-9) << step;
        EXPECT_NEAR(real6_model::to_double(real_cos(x)), std::cos(real6_model::to_double(x)), 1e-9)
            << step;
    }
}

TEST(Real6Sine, CountsEveryStepAsAnOperation) {
    struct Case {
        const char* what;
        Real6 (*function)(Real6);
        Real6 argument;
        uint64_t operations;
    };
    // The 16 is the series: 4 operations and 2 for each of 6 coefficients. For cos 2, the sum pi/2
    // - 2 costs 1, entry 1, adding 2 pi 1, the two comparisons 2, and the subtractions at pi and
    // pi/2 another 2, giving 23 with the series.
    const Case cases[] = {
        {"tiny", real_sin, power_of_two(-30), 0},
        {"first quadrant", real_sin, power_of_two(-1), 3 + 16},
        {"negative, third quadrant", real_sin, real_integer(-2), 1 + 1 + 2 + 1 + 16},
        {"above 2 pi", real_sin, real_integer(7), 1 + 4 + 2 + 16},
        {"whole turns", real_sin, two_pi, 1 + 4 + 2},
        {"cos", real_cos, real_integer(2), 1 + 1 + 1 + 2 + 2 + 16},
    };
    for (const Case& c : cases) {
        // The counter runs on from call to call, so only the difference belongs to this one.
        const uint64_t before = pc::counted_operations;
        c.function(c.argument);
        EXPECT_EQ(pc::counted_operations - before, c.operations) << c.what;
    }
}

}  // namespace
