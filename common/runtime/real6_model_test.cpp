// The fast arithmetic against the slow, literal one, on random and edge operands.
#include "common/runtime/real6_model.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "common/runtime/real6.hpp"
#include "common/runtime/real6_test_support.hpp"
#include "pc/machine.hpp"

namespace {

// Millions of cases; fewer under the sanitizers, and RUNTIME_MODEL_CASES overrides both.
long case_count() {
    if (const char* text = std::getenv("RUNTIME_MODEL_CASES")) {
        return std::strtol(text, nullptr, 10);
    }
#if defined(__SANITIZE_ADDRESS__)
    return 100'000;
#else
    return 2'000'000;
#endif
}

class Operands {
  public:
    explicit Operands(uint64_t seed) : random_(seed) {}

    // Operands in the corners where the rounding rules differ, and plain random ones.
    std::pair<Real6, Real6> pair() {
        Real6 a = value(exponent());
        Real6 b = value(exponent());
        switch (below(12)) {
            case 0:
            case 1:
            case 2:  // exponents 39 to 42 apart, or close
                b.bytes[0] =
                    clamp(a.bytes[0] + signed_distance(below(2) ? 39 + static_cast<int>(below(4))
                                                                : static_cast<int>(below(9))));
                break;
            case 3:  // products and quotients at the ends of the range
                b.bytes[0] =
                    clamp((below(2) ? 128 : 383) - a.bytes[0] + static_cast<int>(below(5)) - 2);
                break;
            case 4:
                b.bytes[0] =
                    clamp(a.bytes[0] - (below(2) ? 127 : -127) + static_cast<int>(below(5)) - 2);
                break;
            case 5:
            case 6:  // equal magnitudes, nearly equal ones
                b = a;
                b.bytes[1] = static_cast<uint8_t>(b.bytes[1] ^ below(4));
                if (below(2)) b.bytes[5] ^= 0x80;
                break;
            default:
                break;
        }
        return {a, b};
    }

    Real6 value(int exponent) {
        Real6 v{};
        uint64_t fraction = mantissa_bits();
        v.bytes[0] = static_cast<uint8_t>(exponent);
        for (size_t i = 1; i <= 5; ++i) {
            v.bytes[i] = static_cast<uint8_t>(fraction >> (8 * (i - 1)));
        }
        v.bytes[5] = static_cast<uint8_t>((v.bytes[5] & 0x7F) | (below(2) ? 0x80 : 0));
        return v;
    }

    int exponent() {
        static constexpr int corners[] = {0,   1,   2,   3,   64,  65,  126, 127, 128,
                                          129, 130, 131, 192, 193, 253, 254, 255};
        return below(6) == 0 ? corners[below(std::size(corners))] : static_cast<int>(below(256));
    }

    uint64_t below(uint64_t n) { return random_() % n; }

  private:
    // Random, all ones, all zeros, or runs of ones and zeros: the patterns that reach the
    // guard byte's halves and the carries out of bit 47.
    uint64_t mantissa_bits() {
        switch (below(4)) {
            case 0:
                return random_();
            case 1:
                return below(2) ? ~uint64_t{0} : 0;
            default: {
                uint64_t bits = 0;
                for (int at = 0; at < 40;) {
                    const int run = 1 + static_cast<int>(below(12));
                    if (below(2)) bits |= ((uint64_t{1} << run) - 1) << at;
                    at += run;
                }
                return bits;
            }
        }
    }

    int signed_distance(int distance) { return below(2) ? distance : -distance; }

    static uint8_t clamp(int exponent) {
        return static_cast<uint8_t>(exponent < 1 ? 1 : exponent > 255 ? 255 : exponent);
    }

    std::mt19937_64 random_;
};

// The fast operation's outcome: the value, or the code it ended the program with. The error
// lines go to the emulated screen too; putting the cursor back home (the BIOS data area's word
// at 0040:0050) after each spares the scrolling.
real6_model::Outcome fast_outcome(const std::function<Real6()>& operation) {
    real6_model::Outcome outcome;
    try {
        outcome.value = operation();
    } catch (const pc::ProgramEnd& end) {
        outcome.fault = end.code;
        pc::the_pc().write_word(0x0040, 0x0050, 0);
    }
    return outcome;
}

::testing::AssertionResult same(const real6_model::Outcome& model, const real6_model::Outcome& fast,
                                const char* operation, Real6 a, Real6 b) {
    if (model.fault == fast.fault && (model.fault != 0 || model.value == fast.value)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << operation << "(" << ::testing::PrintToString(a) << ", " << ::testing::PrintToString(b)
           << "): model " << ::testing::PrintToString(model.value) << " fault " << model.fault
           << ", fast " << ::testing::PrintToString(fast.value) << " fault " << fast.fault;
}

class Real6AgainstModel : public ::testing::Test {
  protected:
    void SetUp() override { pc::the_pc().reset(); }
};

// Runs `check` on case_count() operand pairs drawn from `seed`, up to the first failure.
template <typename Check>
void for_operand_pairs(uint64_t seed, Check check) {
    Operands operands(seed);
    const long count = case_count();
    for (long i = 0; i < count && !::testing::Test::HasFailure(); ++i) {
        const auto [a, b] = operands.pair();
        check(operands, a, b);
    }
}

TEST_F(Real6AgainstModel, AddSubMulDivAgreeOnEveryOperand) {
    for_operand_pairs(1, [](Operands&, Real6 a, Real6 b) {
        ASSERT_TRUE(same(real6_model::add(a, b), fast_outcome([&] { return real_add(a, b); }),
                         "add", a, b));
        ASSERT_TRUE(same(real6_model::sub(a, b), fast_outcome([&] { return real_sub(a, b); }),
                         "sub", a, b));
        ASSERT_TRUE(same(real6_model::mul(a, b), fast_outcome([&] { return real_mul(a, b); }),
                         "mul", a, b));
        ASSERT_TRUE(same(real6_model::div(a, b), fast_outcome([&] { return real_div(a, b); }),
                         "div", a, b));
        // The sine's own ways to the same sums.
        const real6_model::Outcome model_sum = real6_model::add(a, b);
        for (const real6_core::Unpacked sum :
             {real6_core::add(real6_core::unpack(a), real6_core::unpack(b)),
              real6_core::add_by_cases(real6_core::unpack(a), real6_core::unpack(b))}) {
            ASSERT_EQ(sum.exponent > real6_core::largest_exponent, model_sum.fault != 0)
                << ::testing::PrintToString(a) << " + " << ::testing::PrintToString(b);
            if (model_sum.fault == 0) {
                ASSERT_EQ(real6_core::pack(sum), model_sum.value)
                    << ::testing::PrintToString(a) << " + " << ::testing::PrintToString(b);
            }
        }
    });
}

// The sine's division by a fixed divisor through its reciprocal, against the processor's
// division, on every pattern of mantissas the operands take.
TEST_F(Real6AgainstModel, ReciprocalQuotientsMatchDividedOnes) {
    for_operand_pairs(4, [](Operands&, Real6 a, Real6 b) {
        const uint64_t dividend = real6_core::unpack(a).working;
        const uint64_t divisor = real6_core::unpack(b).working;
        ASSERT_EQ(real6_core::quotient_42(dividend, real6_core::FixedDivisor(divisor)),
                  real6_core::quotient_42(dividend, divisor))
            << std::hex << dividend << " / " << divisor;
    });
}

TEST_F(Real6AgainstModel, CompareRoundIntAndConversionsAgree) {
    for_operand_pairs(2, [](Operands& operands, Real6 a, Real6 b) {
        const int order = real6_model::compare(a, b);
        const RealOrder expected = order < 0    ? RealOrder::less
                                   : order == 0 ? RealOrder::equal
                                                : RealOrder::greater;
        ASSERT_EQ(real_compare(a, b), expected)
            << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
        // Values around the 32-bit limits and the halves.
        Real6 near_long = a;
        near_long.bytes[0] = static_cast<uint8_t>(120 + operands.below(45));
        const real6_model::LongOutcome model = real6_model::round_to_long(near_long);
        int32_t rounded = 0;
        const real6_model::Outcome fast = fast_outcome([&] {
            rounded = round_to_long(near_long);
            return Real6{};
        });
        ASSERT_EQ(fast.fault, model.fault) << ::testing::PrintToString(near_long);
        ASSERT_EQ(rounded, model.value) << ::testing::PrintToString(near_long);
        ASSERT_EQ(real_int(near_long), real6_model::int_part(near_long))
            << ::testing::PrintToString(near_long);
        const real6_model::Outcome fraction =
            real6_model::sub(near_long, real6_model::int_part(near_long));
        ASSERT_EQ(real6_core::pack(real6_core::fraction_part(real6_core::unpack(near_long))),
                  fraction.value)
            << ::testing::PrintToString(near_long);
        const auto n = static_cast<int32_t>(operands.below(uint64_t{1} << 32));
        ASSERT_EQ(real_from_long(n), real6_model::from_long(n)) << n;
        rand_seed = static_cast<uint32_t>(n);
        const Real6 drawn = random_real();
        ASSERT_EQ(drawn, real6_model::random_value(rand_seed)) << rand_seed;
    });
}

TEST_F(Real6AgainstModel, SineAndCosineAgreeStepForStep) {
    Operands operands(3);
    const long count = case_count() / 10;
    for (long i = 0; i < count; ++i) {
        // Mostly arguments that take the series; every reduction path, huge ones included.
        const Real6 x = operands.value(static_cast<int>(100 + operands.below(80)));
        ASSERT_EQ(real_sin(x), real6_model::sin(x)) << ::testing::PrintToString(x);
        ASSERT_EQ(real_cos(x), real6_model::cos(x)) << ::testing::PrintToString(x);
    }
}

}  // namespace
