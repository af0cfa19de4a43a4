#pragma once
// Where two pictures of the same size differ, found line by line: on each line the pixels from
// the first that differs to the last, and the lines' spans gathered into rectangles. What counts
// as the same pixel is the caller's: ARGB words alike, two indices showing one colour through
// their pictures' palettes, or the same index where the palette stayed.
#include <algorithm>
#include <vector>

namespace host {

// Pixels from `left` to `right` across and from `top` to `bottom` down, the ends not included.
struct ChangedRectangle {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool empty() const { return right <= left; }
    bool operator==(const ChangedRectangle&) const = default;
};

// Where pictures of `width` x `height` pixels differ, as rectangles of changed lines, top down,
// each as wide as the widest of its lines' spans; none where they do not. A changed line joins
// the rectangle above it where at most `joined_gap` unchanged lines lie between them.
// `same_on_line(y)` gives the test `same(x)` of whether pixel x of line y is the same in both.
template <typename SameOnLine>
std::vector<ChangedRectangle> changed_rectangles(int width, int height, int joined_gap,
                                                 SameOnLine same_on_line) {
    std::vector<ChangedRectangle> parts;
    for (int y = 0; y < height; ++y) {
        const auto same = same_on_line(y);
        int left = 0, right = width;
        while (left < right && same(left)) ++left;
        if (left == right) continue;
        while (same(right - 1)) --right;
        if (parts.empty() || y - parts.back().bottom > joined_gap) {
            parts.push_back({left, y, right, y + 1});
            continue;
        }
        ChangedRectangle& part = parts.back();
        part = {std::min(part.left, left), part.top, std::max(part.right, right), y + 1};
    }
    return parts;
}

// The one rectangle around every pixel that differs; empty where none does.
template <typename SameOnLine>
ChangedRectangle changed_bounds(int width, int height, SameOnLine same_on_line) {
    const std::vector<ChangedRectangle> parts =
        changed_rectangles(width, height, height, same_on_line);
    return parts.empty() ? ChangedRectangle{} : parts.front();
}

}  // namespace host
