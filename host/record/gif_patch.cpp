#include "host/record/gif_patch.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "host/picture/changed_area.hpp"

namespace host {
namespace {

uint32_t rgb(const GifColorType& colour) {
    return uint32_t{colour.Red} << 16 | uint32_t{colour.Green} << 8 | colour.Blue;
}

// The rectangle around the pixels whose colour differs between the two pictures (empty when
// none does), and for each pixel inside it whether its colour differs.
ChangedRectangle changed_pixels(const GifPicture& shown, const GifPicture& next,
                                std::vector<uint8_t>& changed) {
    std::array<uint32_t, 256> shown_rgb{}, next_rgb{};
    for (size_t i = 0; i < 256; ++i) {
        shown_rgb[i] = rgb((*shown.colours)[i]);
        next_rgb[i] = rgb((*next.colours)[i]);
    }
    const auto differs = [&](size_t i) {
        return shown_rgb[shown.pixels[i]] != next_rgb[next.pixels[i]];
    };
    const auto line_start = [&](int y) {
        return static_cast<size_t>(y) * static_cast<size_t>(next.width);
    };
    const ChangedRectangle box = changed_bounds(next.width, next.height, [&](int y) {
        return [&differs, row = line_start(y)](int x) {
            return !differs(row + static_cast<size_t>(x));
        };
    });
    changed.assign(static_cast<size_t>(next.width) * static_cast<size_t>(next.height), 0);
    for (int y = box.top; y < box.bottom; ++y) {
        for (size_t i = line_start(y) + static_cast<size_t>(box.left);
             i < line_start(y) + static_cast<size_t>(box.right); ++i) {
            changed[i] = differs(i);
        }
    }
    return box;
}

// The patch over `box`, its pixels kept (`transparent` false) or left transparent where their
// colour did not change.
GifPatch make_patch(const GifPicture& next, const std::vector<uint8_t>& changed,
                    const ChangedRectangle& box, bool transparent) {
    GifPatch patch;
    patch.left = box.left;
    patch.top = box.top;
    patch.width = box.right - box.left;
    patch.height = box.bottom - box.top;
    patch.pixels.resize(static_cast<size_t>(patch.width) * static_cast<size_t>(patch.height));
    // Each colour once, however many of the picture's indices hold it; with transparency,
    // index 0 is the see-through one.
    std::array<int, 256> local_of_index;
    local_of_index.fill(-1);
    std::vector<uint32_t> used(transparent ? 1 : 0);
    const auto local = [&](uint8_t index) {
        if (local_of_index[index] < 0) {
            const uint32_t colour = rgb((*next.colours)[index]);
            const auto first = used.begin() + (transparent ? 1 : 0);
            const auto found = std::find(first, used.end(), colour);
            local_of_index[index] = static_cast<int>(found - used.begin());
            if (found == used.end()) used.push_back(colour);
        }
        return static_cast<uint8_t>(local_of_index[index]);
    };
    uint8_t* out = patch.pixels.data();
    for (int y = box.top; y < box.bottom; ++y) {
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(next.width) +
                             static_cast<size_t>(box.left);
        const uint8_t* pixels = next.pixels + start;
        const uint8_t* differs = changed.data() + start;
        for (int x = 0; x < patch.width; ++x) {
            *out++ = transparent && !differs[x] ? 0 : local(pixels[x]);
        }
    }
    patch.colours.resize(std::max<size_t>(2, std::bit_ceil(used.size())));
    for (size_t i = 0; i < used.size(); ++i) {
        patch.colours[i] = {static_cast<GifByteType>(used[i] >> 16),
                            static_cast<GifByteType>(used[i] >> 8),
                            static_cast<GifByteType>(used[i])};
    }
    patch.transparent = transparent ? 0 : NO_TRANSPARENT_COLOR;
    return patch;
}

// Whether leaving the unchanged pixels transparent packs smaller than drawing them again: the
// fewer places along a line where one pixel differs from the one before, the longer the
// strings the compression finds again. Transparency also takes a colour of the table, so with
// all 256 in use there is none for it.
bool transparency_pays(const GifPicture& next, const std::vector<uint8_t>& changed,
                       const ChangedRectangle& box) {
    std::array<uint32_t, 256> colours{};
    std::array<bool, 256> used{};
    for (size_t i = 0; i < 256; ++i) colours[i] = rgb((*next.colours)[i]);
    constexpr uint32_t see_through = 1U << 24;  // no colour
    size_t kept_steps = 0, see_through_steps = 0, unchanged = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(next.width) +
                             static_cast<size_t>(box.left);
        uint32_t kept_before = UINT32_MAX, see_through_before = UINT32_MAX;
        for (size_t i = start; i < start + static_cast<size_t>(box.right - box.left); ++i) {
            const uint32_t kept = colours[next.pixels[i]];
            const uint32_t drawn = changed[i] ? kept : see_through;
            if (changed[i]) used[next.pixels[i]] = true;
            unchanged += !changed[i];
            kept_steps += kept != kept_before;
            see_through_steps += drawn != see_through_before;
            kept_before = kept;
            see_through_before = drawn;
        }
    }
    if (unchanged == 0 || see_through_steps >= kept_steps) return false;
    // Colours held by more than one index count once; a table of 256 is still full.
    std::vector<uint32_t> distinct;
    for (size_t i = 0; i < 256; ++i) {
        if (used[i]) distinct.push_back(colours[i]);
    }
    std::sort(distinct.begin(), distinct.end());
    return std::unique(distinct.begin(), distinct.end()) - distinct.begin() < 256;
}

}  // namespace

GifPatch gif_patch(const GifPicture& shown, const GifPicture& next) {
    std::vector<uint8_t> changed;
    ChangedRectangle box = changed_pixels(shown, next, changed);
    if (box.empty()) box = {0, 0, 1, 1};
    return make_patch(next, changed, box, transparency_pays(next, changed, box));
}

}  // namespace host
