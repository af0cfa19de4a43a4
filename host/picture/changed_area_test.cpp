#include "host/picture/changed_area.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace host {

void PrintTo(const ChangedRectangle& r, std::ostream* out) {
    *out << '[' << r.left << ", " << r.right << ") x [" << r.top << ", " << r.bottom << ')';
}

}  // namespace host

namespace {

using host::ChangedRectangle;
using Picture = std::vector<std::string>;  // a character a pixel, a string a line

const auto same_in = [](const Picture& before, const Picture& after) {
    return [&](int y) {
        return [&, y](int x) {
            const auto line = static_cast<size_t>(y), column = static_cast<size_t>(x);
            return before[line][column] == after[line][column];
        };
    };
};

std::vector<ChangedRectangle> rectangles(const Picture& before, const Picture& after, int gap) {
    return host::changed_rectangles(static_cast<int>(after[0].size()),
                                    static_cast<int>(after.size()), gap, same_in(before, after));
}

ChangedRectangle bounds(const Picture& before, const Picture& after) {
    return host::changed_bounds(static_cast<int>(after[0].size()), static_cast<int>(after.size()),
                                same_in(before, after));
}

const Picture blank = {"......", "......", "......", "......"};

TEST(ChangedArea, GathersEachLinesSpanIntoRectanglesOfNearbyLines) {
    struct Case {
        const char* what;
        Picture after;
        int gap;
        std::vector<ChangedRectangle> expected;
    };
    const std::vector<Case> cases = {
        {"nothing differs", blank, 16, {}},
        {"a line from its first difference to its last, the same pixels between",
         {"......", ".x..x.", "......", "......"},
         16,
         {{1, 1, 5, 2}}},
        {"a whole line, and the picture's corners",
         {"x.....", "......", "......", "xxxxxx"},
         0,
         {{0, 0, 1, 1}, {0, 3, 6, 4}}},
        {"as wide as the widest line's span",
         {".x....", "...xx.", "..x...", "......"},
         0,
         {{1, 0, 5, 3}}},
        {"joined with as many unchanged lines between as the gap",
         {"..x...", "......", "....x.", "......"},
         1,
         {{2, 0, 5, 3}}},
        {"apart with one more",
         {"..x...", "......", "....x.", "......"},
         0,
         {{2, 0, 3, 1}, {4, 2, 5, 3}}},
        {"the last pixel only", {"......", "......", "......", ".....x"}, 16, {{5, 3, 6, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rectangles(blank, c.after, c.gap), c.expected);
    }
}

TEST(ChangedArea, BoundsHoldEveryChangeOrNone) {
    EXPECT_TRUE(bounds(blank, blank).empty());
    const Picture far_apart = {".....x", "......", "......", "x....."};
    EXPECT_EQ(bounds(blank, far_apart), (ChangedRectangle{0, 0, 6, 4}));
    // Where rectangles of nearby lines would be two.
    EXPECT_EQ(rectangles(blank, far_apart, 1).size(), 2u);
}

}  // namespace
