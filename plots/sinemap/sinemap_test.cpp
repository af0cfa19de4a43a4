// One step of the sine map against its formula, and what carries from one step to the next.
#include "plots/sinemap/sinemap.hpp"

#include <gtest/gtest.h>

#include "common/runtime/real6_model.hpp"
#include "plots/sinemap/double_sine_map.hpp"

namespace {

using real6_model::to_double;

struct Start {
    const char* name;
    Real6 a, b, c, d, t;
};

void load(const Start& s) {
    sinemap::a = s.a;
    sinemap::b = s.b;
    sinemap::c = s.c;
    sinemap::d = s.d;
    sinemap::t = s.t;
}

// Start states in which a, b, c and d all differ, so a mixed-up operand shows.
const Start starts[] = {
    {"trail start", real_integer(0), real_integer(12), real_integer(0), real_integer(42),
     real_decimal("-7.287")},
    {"all different", real_decimal("0.75"), real_decimal("-1.5"), real_decimal("0.25"),
     real_decimal("2.5"), real_decimal("-7.2739")},
    {"positive t", real_decimal("-1.25"), real_decimal("0.3"), real_decimal("-0.8"),
     real_decimal("0.1"), real_decimal("3.5")},
};

TEST(SineMapStep, FollowsTheFormulaOverSeveralSteps) {
    for (const Start& s : starts) {
        load(s);
        sinemap::DoubleSineMap twin{to_double(s.a), to_double(s.b), to_double(s.c), to_double(s.d),
                                    to_double(s.t)};
        for (int step = 1; step <= 5; ++step) {
            sinemap::sine_map_step();
            twin.step();
            EXPECT_NEAR(to_double(sinemap::a), twin.a, 1e-9) << s.name << ", step " << step;
            EXPECT_NEAR(to_double(sinemap::c), twin.c, 1e-9) << s.name << ", step " << step;
        }
    }
}

TEST(SineMapStep, CarriesTheNewValuesIntoBAndDAndLeavesTAlone) {
    for (const Start& s : starts) {
        load(s);
        sinemap::sine_map_step();
        EXPECT_EQ(sinemap::b.bytes, sinemap::a.bytes) << s.name;
        EXPECT_EQ(sinemap::d.bytes, sinemap::c.bytes) << s.name;
        EXPECT_EQ(sinemap::t.bytes, s.t.bytes) << s.name;
    }
}

}  // namespace
