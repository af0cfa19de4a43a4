#include "common/runtime/real6.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "common/runtime/real6_test_support.hpp"

namespace {

using runtime_test::negative;
using runtime_test::power_of_two;

constexpr Real6 bytes(uint8_t e, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5) {
    return Real6{{e, b1, b2, b3, b4, b5}};
}

constexpr Real6 zero{};
constexpr Real6 one = power_of_two(0);

// The constants are worked out by the compiler.
static_assert(real_decimal("-7.287") == bytes(0x83, 0xBE, 0x9F, 0x1A, 0x2F, 0xE9));
static_assert(real_integer(7) == bytes(0x83, 0, 0, 0, 0, 0x60));

TEST(Real6Constants, DecimalAndIntegerTextGiveTheNearestBytes) {
    struct Case {
        Real6 computed;
        Real6 expected;
    };
    const Case cases[] = {
        {real_decimal("-7.287"), bytes(0x83, 0xBE, 0x9F, 0x1A, 0x2F, 0xE9)},
        {real_decimal("0.000008"), bytes(0x70, 0xAF, 0x05, 0xBD, 0x37, 0x06)},
        {real_decimal("-7.2739"), bytes(0x83, 0xCC, 0xEE, 0xC9, 0xC3, 0xE8)},
        {real_decimal("0.0002"), bytes(0x74, 0xE2, 0x58, 0x17, 0xB7, 0x51)},
        {real_decimal("0.8"), bytes(0x80, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C)},
        {real_decimal("1"), one},
        {real_decimal("0.5"), power_of_two(-1)},
        {real_decimal("-0"), zero},
        {real_decimal("200"), bytes(0x88, 0, 0, 0, 0, 0x48)},
        {real_decimal("2e3"), real_integer(2000)},
        {real_integer(7), bytes(0x83, 0, 0, 0, 0, 0x60)},
        {real_integer(-7), bytes(0x83, 0, 0, 0, 0, 0xE0)},
        {real_integer(0), zero},
        {real_from_long(INT32_MIN), negative(power_of_two(31))},
        {real_from_long(INT32_MAX), bytes(0x9F, 0x00, 0xFE, 0xFF, 0xFF, 0x7F)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.computed, c.expected);
    }
}

TEST(Real6Constants, TextThatIsNoNumberOrOutOfRangeIsRefused) {
    for (const char* text : {"", "-", "1.2.3", "7x", "1e", "1e400", "1e-400"}) {
        EXPECT_ANY_THROW(real_decimal(text)) << text;
    }
}

// Results of the rounding rules, and every zero result six zero bytes.
TEST(Real6Arithmetic, RoundsByTheGuardByteAlone) {
    struct Case {
        const char* what;
        Real6 result;
        Real6 expected;
    };
    const Real6 one_plus_ulp = bytes(0x81, 1, 0, 0, 0, 0);
    const Real6 one_minus_2_40 = bytes(0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F);
    const Case cases[] = {
        {"a + 0", real_add(real_integer(7), zero), real_integer(7)},
        {"0 + b", real_add(zero, real_integer(-7)), real_integer(-7)},
        {"0 + 0", real_add(zero, negative(zero)), zero},
        {"a - a", real_sub(real_decimal("0.8"), real_decimal("0.8")), zero},
        {"1 + 2^-40", real_add(one, power_of_two(-40)), one_plus_ulp},
        {"1 + 2^-41", real_add(one, power_of_two(-41)), one},
        {"1 - 2^-41", real_sub(one, power_of_two(-41)), one},
        {"1 - 2^-40", real_sub(one, power_of_two(-40)), one_minus_2_40},
        {"lost bits", real_sub(one_plus_ulp, real_mul(one_plus_ulp, power_of_two(-40))),
         one_plus_ulp},
        {"3 + 4 carries", real_add(real_integer(3), real_integer(4)), real_integer(7)},
        {"-3 - 4", real_sub(real_integer(-3), real_integer(4)), real_integer(-7)},
        {"3 - 10", real_sub(real_integer(3), real_integer(10)), real_integer(-7)},
        {"2^-64 * 2^-64", real_mul(power_of_two(-64), power_of_two(-64)), power_of_two(-128)},
        {"2^-65 * 2^-64", real_mul(power_of_two(-65), power_of_two(-64)), zero},
        {"2^63 * 2^63", real_mul(power_of_two(63), power_of_two(63)), power_of_two(126)},
        {"-7 * 0", real_mul(real_integer(-7), zero), zero},
        {"-7 * -7", real_mul(real_integer(-7), real_integer(-7)), real_integer(49)},
        {"49 / -7", real_div(real_integer(49), real_integer(-7)), real_integer(-7)},
        {"0 / 7", real_div(zero, real_integer(7)), zero},
        {"1 / 3", real_div(one, real_integer(3)), bytes(0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A)},
        {"2^-64 / 2^64", real_div(power_of_two(-64), power_of_two(64)), power_of_two(-128)},
        {"2^-65 / 2^64", real_div(power_of_two(-65), power_of_two(64)), zero},
        {"int 7.5", real_int(real_decimal("-7.5")), real_integer(-7)},
        {"int 0.999", real_int(real_decimal("0.999")), zero},
        {"int 2^40", real_int(power_of_two(40)), power_of_two(40)},
        {"frac -7.5", real_frac(real_decimal("-7.5")), real_decimal("-0.5")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
}

// A value is six bytes; the two after them in its aligned word, whatever they hold, count for
// nothing.
TEST(Real6Arithmetic, SumsIgnoreTheBytesAfterTheValue) {
    const auto soiled = [](Real6 value) {
        uint64_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        word |= uint64_t{0xA5C3} << 48;
        std::memcpy(&value, &word, sizeof word);
        return value;
    };
    const Real6 pairs[][2] = {
        {real_integer(3), real_integer(4)},
        {real_integer(-3), real_integer(10)},
        {real_decimal("0.8"), real_decimal("-0.8")},
        {one, power_of_two(-45)},
        {zero, real_integer(-7)},
        {real_decimal("-7.287"), zero},
    };
    for (const auto& [a, b] : pairs) {
        EXPECT_EQ(real_add(soiled(a), soiled(b)), real_add(a, b)) << ::testing::PrintToString(a);
        EXPECT_EQ(real_sub(soiled(a), soiled(b)), real_sub(a, b)) << ::testing::PrintToString(a);
    }
}

TEST(Real6Arithmetic, ComparesByValue) {
    struct Case {
        Real6 a;
        Real6 b;
        RealOrder expected;
    };
    const Real6 dirty_zero = bytes(0, 0x12, 0x34, 0, 0, 0x80);
    const Case cases[] = {
        {zero, dirty_zero, RealOrder::equal},
        {zero, power_of_two(-128), RealOrder::less},
        {zero, negative(power_of_two(-128)), RealOrder::greater},
        {real_integer(-7), real_integer(-8), RealOrder::greater},
        {real_integer(7), real_integer(8), RealOrder::less},
        {real_integer(-7), real_integer(7), RealOrder::less},
        {real_decimal("0.8"), real_decimal("0.8"), RealOrder::equal},
        {bytes(0x81, 1, 0, 0, 0, 0), one, RealOrder::greater},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(real_compare(c.a, c.b), c.expected);
    }
}

TEST(Real6Arithmetic, RoundsToLongHalvesAwayFromZero) {
    struct Case {
        Real6 value;
        int32_t expected;
    };
    const Case cases[] = {
        {real_decimal("2.5"), 3},
        {real_decimal("-2.5"), -3},
        {real_decimal("0.5"), 1},
        {real_decimal("-0.5"), -1},
        {real_decimal("0.49999999"), 0},
        {zero, 0},
        {real_decimal("2147483647.4"), INT32_MAX},
        {real_decimal("-2147483648"), INT32_MIN},
        {real_decimal("-2147483648.4"), INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(round_to_long(c.value), c.expected);
    }
}

TEST(Real6Arithmetic, LongMulWrapsAndTheGeneratorStartsAtZero) {
    EXPECT_EQ(long_mul(65536, 65536), 0);
    EXPECT_EQ(long_mul(-3, 7), -21);
    EXPECT_EQ(long_mul(INT32_MIN, -1), INT32_MIN);
    rand_seed = 0;
    EXPECT_EQ(random_real(), power_of_two(-32));
    const Real6 second = random_real();
    EXPECT_EQ(second, real_div(real_integer(134775814), power_of_two(32)));
    EXPECT_EQ(rand_seed, 134775814U);
}

// Faults end the program with the code, the line on the console.
TEST(Real6Faults, EndTheProgramWithTheirCode) {
    struct Case {
        const char* what;
        std::function<void()> operation;
        int code;
    };
    const Real6 largest = bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F);
    const Case cases[] = {
        {"x / 0", [] { real_div(one, zero); }, 200},
        {"0 / 0", [] { real_div(zero, zero); }, 200},
        {"0 / -0", [] { real_div(zero, negative(zero)); }, 200},
        {"2^64 * 2^63", [] { real_mul(power_of_two(64), power_of_two(63)); }, 205},
        {"largest + largest", [&] { real_add(largest, largest); }, 205},
        {"-largest - largest", [&] { real_sub(negative(largest), largest); }, 205},
        {"largest rounds up", [&] { real_add(largest, power_of_two(86)); }, 205},
        {"2^100 / 2^-100", [] { real_div(power_of_two(100), power_of_two(-100)); }, 205},
        {"2147483647.5", [] { round_to_long(real_decimal("2147483647.5")); }, 207},
        {"-2147483648.5", [] { round_to_long(real_decimal("-2147483648.5")); }, 207},
        {"2^32", [] { round_to_long(power_of_two(32)); }, 207},
        {"-2^40", [] { round_to_long(negative(power_of_two(40))); }, 207},
    };
    const std::regex line("Runtime error (\\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
    for (const Case& c : cases) {
        const runtime_test::Ending ending = runtime_test::run_on_pc(c.operation);
        EXPECT_EQ(ending.code, c.code) << c.what;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(ending.console, match, line)) << c.what << ending.console;
        EXPECT_EQ(match[1], std::to_string(c.code)) << c.what;
    }
}

}  // namespace
