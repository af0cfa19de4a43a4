/*
 * Checks how the run-time starts, ends and reports errors. Each test hands a small program to
 * run_on_pc and judges the Ending it gives back, by exit code and console text. The start tests
 * also look at the program's globals and at the interrupt vectors, which must be read while the
 * program runs. The error tests turn the address printed in the error line into one number and
 * compare it with addresses in this very program.
 */
#include "common/runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "common/runtime/fault_location.hpp"
#include "common/runtime/real6_test_support.hpp"

// Program globals of all sizes, and one ordinary variable beside them.
DOSVGA_GLOBAL Real6 global_value;
DOSVGA_GLOBAL int16_t global_counter;
// The test looks at the first and the last byte, so clearing that stops short of the odd size
// shows.
DOSVGA_GLOBAL uint8_t global_bytes[333];
// Not marked DOSVGA_GLOBAL and not zero, so it shows that the clearing leaves other variables
// alone.
uint32_t ordinary_variable = 5;

namespace {

using runtime_test::Ending;
using runtime_test::run_on_pc;

std::array<uint32_t, 256> all_vectors() {
    std::array<uint32_t, 256> vectors{};
    for (size_t i = 0; i < vectors.size(); ++i) {
        vectors[i] = pc::the_pc().dos_get_vector(static_cast<uint8_t>(i));
    }
    return vectors;
}

TEST(RuntimeStart, ZeroesEveryProgramGlobalAndTheGenerator) {
    run_on_pc([] {
        // Everything is made nonzero first, so the zeros found afterwards must come from
        // runtime_start.
        global_value = real_integer(-7);
        global_counter = -1;
        global_bytes[0] = global_bytes[332] = 0xFF;
        rand_seed = 12345;
        runtime_start();
        EXPECT_EQ(global_value, Real6{});
        EXPECT_EQ(global_counter, 0);
        EXPECT_EQ(global_bytes[0], 0);
        EXPECT_EQ(global_bytes[332], 0);
        EXPECT_EQ(rand_seed, 0U);
        EXPECT_EQ(ordinary_variable, 5U);
        // Drawn last, after the seed is known to be 0: 2^-32 is the first value expected from that
        // seed.
        EXPECT_EQ(random_real(), runtime_test::power_of_two(-32));
    });
}

// Four vectors replaced while the program runs; all back at either end.
TEST(RuntimeStart, TakesOverFourVectorsAndEveryEndPutsThemBack) {
    struct Case {
        const char* what;
        void (*end)();
        int code;
    };
    const Case cases[] = {
        {"exit", [] { runtime_exit(3); }, 3},
        {"error", [] { run_time_error(205); }, 205},
    };
    for (const Case& c : cases) {
        std::array<uint32_t, 256> before{};
        std::array<uint32_t, 256> during{};
        std::array<uint32_t, 256> after{};
        const Ending ending = run_on_pc([&] {
            before = all_vectors();
            runtime_start();
            during = all_vectors();
            // The end arrives as an exception. It is caught just long enough to read the vectors,
            // then thrown on so that run_on_pc still learns the exit code.
            try {
                c.end();
            } catch (const pc::ProgramEnd&) {
                after = all_vectors();
                throw;
            }
        });
        EXPECT_EQ(ending.code, c.code) << c.what;
        EXPECT_EQ(after, before) << c.what;
        for (size_t i = 0; i < before.size(); ++i) {
            // These are the divide error, Ctrl-Break, Ctrl-C and critical error vectors. The test
            // is two-sided: these four must change and the other 252 must not.
            const bool replaced = i == 0x00 || i == 0x1B || i == 0x23 || i == 0x24;
            EXPECT_EQ(during[i] != before[i], replaced) << c.what << " vector " << i;
        }
    }
}

TEST(RuntimeExit, WritesNothing) {
    const Ending ending = run_on_pc([] {
        runtime_start();
        runtime_exit(0);
    });
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(ending.console, "");
}

// Kept out of line so that each fault has a call site of its own for the address comparison.
[[gnu::noinline]] void divide_by_zero_here() {
    real_div(real_integer(1), Real6{});
}
[[gnu::noinline]] void overflow_here() {
    // 2^30 times 1e30 is about 1.07e39, beyond the largest Real6 of about 1.7e38, so the product
    // overflows with error 205.
    real_mul(real_integer(1 << 30), real_decimal("1e30"));
}
[[gnu::noinline]] void error_here() {
    run_time_error(1);
}

// The image-relative address that a line's "SSSS:OOOO" names.
uintptr_t located_address(const std::string& line) {
    unsigned segment = 0;
    unsigned offset = 0;
    // The starred field reads the error code without storing it, so a full match counts 2 values,
    // not 3.
    EXPECT_EQ(std::sscanf(line.c_str(), "Runtime error %*3d at %4X:%4X.", &segment, &offset), 2)
        << line;
    // Segment above offset makes one number that can be ordered: 0001:0020 becomes 10020h.
    return uintptr_t{segment} << 16 | offset;
}

// Packs an address of the running program the same way as located_address, so that the two can be
// compared.
uintptr_t relative(uintptr_t address) {
    const FaultLocation location = fault_location(address);
    return uintptr_t{location.segment} << 16 | location.offset;
}

// The linker's end of the program's code.
extern "C" const char etext[];

// The compiler may move a fault's call out of line (to the function's cold part), so the site
// is judged by being one of a kind, the same every time, and inside the program's code.
TEST(RunTimeError, NamesTheFailingCallSiteTheSameWayEveryTime) {
    const Ending first = run_on_pc(divide_by_zero_here);
    const Ending again = run_on_pc(divide_by_zero_here);
    const Ending other = run_on_pc(overflow_here);
    EXPECT_EQ(first.code, 200);
    EXPECT_EQ(other.code, 205);
    EXPECT_EQ(first.console, again.console);
    EXPECT_EQ(first.console.substr(0, 18), "Runtime error 200 ");
    EXPECT_EQ(other.console.substr(0, 18), "Runtime error 205 ");
    const uintptr_t site = located_address(first.console);
    const uintptr_t other_site = located_address(other.console);
    EXPECT_NE(site, other_site);
    EXPECT_LT(site, relative(reinterpret_cast<uintptr_t>(etext)));
    EXPECT_LT(other_site, relative(reinterpret_cast<uintptr_t>(etext)));
    // A direct call names the point just after it, inside the caller.
    const uintptr_t direct = located_address(run_on_pc(error_here).console);
    EXPECT_GT(direct, relative(reinterpret_cast<uintptr_t>(&error_here)));
    // The 64 bytes are an allowance for the size of error_here, which holds little more than the
    // one call.
    EXPECT_LT(direct, relative(reinterpret_cast<uintptr_t>(&error_here)) + 64);
}

TEST(RunTimeError, WritesThreeDigitsWhateverTheCode) {
    // One, two and three digits, up to the largest code a uint8_t holds.
    for (const int code : {1, 42, 255}) {
        const Ending ending = run_on_pc([code] { run_time_error(static_cast<uint8_t>(code)); });
        char expected[32];
        std::snprintf(expected, sizeof expected, "Runtime error %03d at ", code);
        EXPECT_EQ(ending.console.substr(0, 21), expected);
        // 21 characters up to the address, 9 for SSSS:OOOO and 3 that close the line.
        EXPECT_EQ(ending.console.size(), 21U + 9U + 3U);
        EXPECT_EQ(ending.code, code);
    }
}

}  // namespace
