#include "host/terminal/cell_picture.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "host/frame_picture.hpp"

namespace host {
namespace {

constexpr int cube_levels[6] = {0, 95, 135, 175, 215, 255};
// Black, red, green, brown, blue, magenta, cyan, light grey, then their bright versions.
constexpr uint8_t console_colours[16][3] = {
    {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},   {0, 0, 170},   {170, 0, 170},
    {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},  {85, 255, 85}, {255, 255, 85},
    {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255}};

int distance(int r1, int g1, int b1, int r2, int g2, int b2) {
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

int nearest_level(uint8_t component) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (std::abs(cube_levels[i] - component) < std::abs(cube_levels[best] - component)) {
            best = i;
        }
    }
    return best;
}

}  // namespace

ColourDepth colour_depth_from(const char* colorterm, const char* term) {
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        return ColourDepth::true_colour;
    }
    const std::string_view type = term != nullptr ? term : "";
    const auto ends_with = [&](std::string_view end) {
        return type.size() >= end.size() && type.substr(type.size() - end.size()) == end;
    };
    if (type == "linux" || type.rfind("vt", 0) == 0 || type == "ansi" || type == "cons25" ||
        ends_with("-16color")) {
        return ColourDepth::palette_16;
    }
    return ColourDepth::palette_256;
}

uint8_t nearest_16(uint8_t red, uint8_t green, uint8_t blue) {
    int best = 0, best_distance = INT_MAX;
    for (int i = 0; i < 16; ++i) {
        const uint8_t* c = console_colours[i];
        const int d = distance(red, green, blue, c[0], c[1], c[2]);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

uint8_t nearest_256(uint8_t red, uint8_t green, uint8_t blue) {
    const int r = nearest_level(red), g = nearest_level(green), b = nearest_level(blue);
    const int cube = distance(red, green, blue, cube_levels[r], cube_levels[g], cube_levels[b]);
    // Greys 232..255 run 8, 18, ..., 238.
    const int average = (red + green + blue) / 3;
    const int grey_step = std::clamp((average - 8 + 5) / 10, 0, 23);
    const int grey_level = 8 + 10 * grey_step;
    const int grey = distance(red, green, blue, grey_level, grey_level, grey_level);
    if (grey < cube) return static_cast<uint8_t>(232 + grey_step);
    return static_cast<uint8_t>(16 + 36 * r + 6 * g + b);
}

int exact_palette_number(uint32_t rgb) {
    const int red = static_cast<int>(rgb >> 16), green = static_cast<int>((rgb >> 8) & 0xFF),
              blue = static_cast<int>(rgb & 0xFF);
    const auto level = [](int component) {
        const int* found = std::find(std::begin(cube_levels), std::end(cube_levels), component);
        return found == std::end(cube_levels) ? -1 : static_cast<int>(found - cube_levels);
    };
    const int r = level(red), g = level(green), b = level(blue);
    if (r >= 0 && g >= 0 && b >= 0) return 16 + 36 * r + 6 * g + b;
    if (red == green && green == blue && red >= 8 && red <= 238 && (red - 8) % 10 == 0) {
        return 232 + (red - 8) / 10;
    }
    return -1;
}

CellGrid sample_cells(const pc::Frame& frame, int columns, int rows, ColourDepth depth) {
    CellGrid grid;
    grid.columns = std::max(columns, 0);
    grid.rows = std::max(rows, 0);
    const int half_rows = 2 * grid.rows;
    const auto ink_of = [depth](uint8_t r, uint8_t g, uint8_t b) -> uint32_t {
        switch (depth) {
            case ColourDepth::true_colour:
                return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
            case ColourDepth::palette_256:
                return nearest_256(r, g, b);
            case ColourDepth::palette_16:
                break;
        }
        return nearest_16(r, g, b);
    };
    const uint32_t black = ink_of(0, 0, 0);
    grid.inks.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(half_rows), black);
    const int width = frame.width;
    const int height = frame.picture_height();
    if (width == 0 || height == 0 || grid.columns == 0 || grid.rows == 0) return grid;

    std::array<uint32_t, 256> inks;
    for (size_t i = 0; i < inks.size(); ++i) {
        const uint8_t r = widen_dac_component(frame.dac[i].red);
        const uint8_t g = widen_dac_component(frame.dac[i].green);
        const uint8_t b = widen_dac_component(frame.dac[i].blue);
        inks[i] = ink_of(r, g, b);
    }
    // Picture pixels per half cell, the same both ways; each half cell shows the pixel at
    // its centre.
    const double step = std::max(static_cast<double>(width) / grid.columns,
                                 static_cast<double>(height) / half_rows);
    const int used_columns = std::min(grid.columns, static_cast<int>(width / step));
    const int used_half_rows = std::min(half_rows, static_cast<int>(height / step));
    const int left = (grid.columns - used_columns) / 2;
    const int top = (half_rows - used_half_rows) / 2;
    for (int hy = 0; hy < used_half_rows; ++hy) {
        const int y = std::min(height - 1, static_cast<int>((hy + 0.5) * step));
        for (int hx = 0; hx < used_columns; ++hx) {
            const int x = std::min(width - 1, static_cast<int>((hx + 0.5) * step));
            grid.inks[grid.index(left + hx, top + hy)] = inks[frame.picture_at(x, y)];
        }
    }
    return grid;
}

}  // namespace host
