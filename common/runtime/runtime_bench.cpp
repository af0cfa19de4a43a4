// Each Real6 operation beside the same operation in double, on a spread of operands.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>

#include "common/runtime/real6.hpp"
#include "common/runtime/real6_model.hpp"

namespace {

// That is 65536 operands, and each_pair returns to the first after the last.
constexpr size_t operand_count = 1 << 16;

struct Operands {
    std::array<Real6, operand_count> real{};
    std::array<double, operand_count> number{};
};

// Values between -1000 and 1000, none zero, the same in both types: more of them than a
// processor could learn the branches of.
const Operands& operands() {
    static const Operands made = [] {
        Operands o;
        // A fixed start makes every run measure the same operands; the unsigned arithmetic below
        // wraps modulo 2^32.
        uint32_t state = 12345;
        for (size_t i = 0; i < operand_count; ++i) {
            state = state * 1664525U + 1013904223U;
            // The shift keeps 24 bits, 0 to 16777215, so the numerator runs from -8388608 to
            // 8388607 before it is divided by 8192.
            const auto numerator = static_cast<int32_t>(state >> 8) - (1 << 23);
            // A zero numerator becomes 1, because each operand also serves as a divisor and a
            // Real6 division by zero ends the program with run-time error 200.
            o.real[i] = real_div(real_integer(numerator == 0 ? 1 : numerator), real_integer(8192));
            // The double is converted from the finished Real6, not computed beside it, so both
            // types work on the same value.
            o.number[i] = real6_model::to_double(o.real[i]);
        }
        return o;
    }();
    return made;
}

// Each operation on consecutive pairs of the operands (a one-operand operation ignores the
// second), in the same order for both types.
template <typename Value, typename Operation>
void each_pair(benchmark::State& state, const std::array<Value, operand_count>& values,
               Operation operation) {
    size_t i = 0;
    for (auto _ : state) {
        // DoNotOptimize keeps the unused result from being optimised away. The remainder pairs the
        // last operand, 65535, with operand 0; both types pay for this index work alike.
        benchmark::DoNotOptimize(operation(values[i], values[(i + 1) % operand_count]));
        i = (i + 1) % operand_count;
    }
}

void real6_add(benchmark::State& s) {
    // The argument is evaluated before the timed loop starts, so building the table on the first
    // call is not measured.
    each_pair(s, operands().real, [](Real6 a, Real6 b) { return real_add(a, b); });
}
void double_add(benchmark::State& s) {
    each_pair(s, operands().number, [](double a, double b) { return a + b; });
}
void real6_mul(benchmark::State& s) {
    each_pair(s, operands().real, [](Real6 a, Real6 b) { return real_mul(a, b); });
}
void double_mul(benchmark::State& s) {
    each_pair(s, operands().number, [](double a, double b) { return a * b; });
}
void real6_div(benchmark::State& s) {
    each_pair(s, operands().real, [](Real6 a, Real6 b) { return real_div(a, b); });
}
void double_div(benchmark::State& s) {
    each_pair(s, operands().number, [](double a, double b) { return a / b; });
}
void real6_compare(benchmark::State& s) {
    each_pair(s, operands().real, [](Real6 a, Real6 b) { return real_compare(a, b); });
}
void double_compare(benchmark::State& s) {
    // Gives -1, 0 or 1 without a branch: for 2 and 5 it is 0 - 1 = -1.
    each_pair(s, operands().number, [](double a, double b) { return (a > b) - (a < b); });
}
void real6_round(benchmark::State& s) {
    each_pair(s, operands().real, [](Real6 a, Real6) { return round_to_long(a); });
}
void double_round(benchmark::State& s) {
    each_pair(s, operands().number, [](double a, double) { return std::lround(a); });
}
void real6_sin(benchmark::State& s) {
    each_pair(s, operands().real, [](Real6 a, Real6) { return real_sin(a); });
}
void double_sin(benchmark::State& s) {
    each_pair(s, operands().number, [](double a, double) { return std::sin(a); });
}
void real6_cos(benchmark::State& s) {
    each_pair(s, operands().real, [](Real6 a, Real6) { return real_cos(a); });
}
void double_cos(benchmark::State& s) {
    each_pair(s, operands().number, [](double a, double) { return std::cos(a); });
}

// Each pair is registered side by side, so the report shows a Real6 time directly above its double
// time.
BENCHMARK(real6_add);
BENCHMARK(double_add);
BENCHMARK(real6_mul);
BENCHMARK(double_mul);
BENCHMARK(real6_div);
BENCHMARK(double_div);
BENCHMARK(real6_compare);
BENCHMARK(double_compare);
BENCHMARK(real6_round);
BENCHMARK(double_round);
BENCHMARK(real6_sin);
BENCHMARK(double_sin);
BENCHMARK(real6_cos);
BENCHMARK(double_cos);

}  // namespace

BENCHMARK_MAIN();
