/*
 * Checks how a program starts and ends on the emulated PC. Each run goes through run_on_pc, which
 * resets the machine, turns the thrown program end into an exit code and keeps the console text.
 * The globals below live outside any run, so a test that depends on their contents has to set them
 * first.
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
DOSVGA_GLOBAL uint8_t global_bytes[333];
uint32_t ordinary_variable = 5;

namespace {

using runtime_test::Ending;
using runtime_test::run_on_pc;

// The index is wider than a byte so that the loop can end at 256; the vector number itself always
// fits 0 to 255.
std::array<uint32_t, 256> all_vectors() {
    std::array<uint32_t, 256> vectors{};
    for (size_t i = 0; i < vectors.size(); ++i) {
        vectors[i] = pc::the_pc().dos_get_vector(static_cast<uint8_t>(i));
    }
    return vectors;
}

// Everything is made non-zero first, or the zero checks would prove nothing; the array's first and
// last bytes stand for its whole extent.
TEST(RuntimeStart, ZeroesEveryProgramGlobalAndTheGenerator) {
    run_on_pc([] {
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
        // From seed 0 the first draw is 2^-32, which has exponent byte 129 - 32 = 97 and no
        // fraction bits.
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
            // The vectors must be read while the end is still passing through, before run_on_pc
            // detaches the console. The rethrow lets run_on_pc record the code; swallowed here, it
            // would leave ending.code empty.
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
            // Divide error, Ctrl-Break, Ctrl-C and critical error; any other vector that changed
            // fails the test too.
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
    // An empty code, meaning that the body returned, does not equal 0, so this also proves that
    // the program ended.
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(ending.console, "");
}

// The line names the call of the failing operation in the program's source: its file as the
// segment, its line as the offset. A direct call of run_time_error is named the same way.
TEST(RunTimeError, NamesTheFailingCallByItsPlaceInTheSource) {
    // Each call must stay on one line with its __LINE__, since the two are compared. The first
    // three fault by a zero divisor, a product near 1e39 and a value beyond 32 bits.
    const struct {
        Ending ending;
        unsigned line;
    } cases[] = {
        {run_on_pc([] { real_div(real_integer(1), Real6{}); }), __LINE__},
        {run_on_pc([] { real_mul(real_integer(1 << 30), real_decimal("1e30")); }), __LINE__},
        {run_on_pc([] { round_to_long(real_decimal("-1e30")); }), __LINE__},
        {run_on_pc([] { run_time_error(1); }), __LINE__},
    };
    // Only the segment is used, as this call is on a line of its own.
    const FaultLocation here = fault_location(CallSite::here());
    for (const auto& c : cases) {
        char location[16];
        std::snprintf(location, sizeof location, "%04X:%04X.\r\n", here.segment, c.line);
        // The text before the location is 14 + 3 + 4 = 21 characters long.
        EXPECT_EQ(c.ending.console.substr(21), location);
    }
}

// Only the file's name counts, not the directory it was compiled in.
TEST(RunTimeError, NamesTheSameFileTheSameWayFromAnyDirectory) {
    const FaultLocation plain = fault_location({"mandala.cpp", 29});
    const FaultLocation moved =
        fault_location({"/home/someone/dosvga/plots/mandala/mandala.cpp", 29});
    const FaultLocation other = fault_location({"/build/plots/sinemap/sinemap.cpp", 29});
    EXPECT_EQ(moved.segment, plain.segment);
    EXPECT_EQ(moved.offset, 29);
    EXPECT_NE(other.segment, plain.segment);
}

TEST(RunTimeError, WritesThreeDigitsWhateverTheCode) {
    for (const int code : {1, 42, 255}) {
        const Ending ending = run_on_pc([code] { run_time_error(static_cast<uint8_t>(code)); });
        char expected[32];
        std::snprintf(expected, sizeof expected, "Runtime error %03d at ", code);
        EXPECT_EQ(ending.console.substr(0, 21), expected);
        // 21 characters up to the location, 9 for SSSS:OOOO and 3 for the full stop, CR and LF.
        EXPECT_EQ(ending.console.size(), 21U + 9U + 3U);
        EXPECT_EQ(ending.code, code);
    }
}

}  // namespace
