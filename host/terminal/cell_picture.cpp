#include "host/terminal/cell_picture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "host/frame_picture.hpp"

namespace host {
namespace {

constexpr int cube_levels[6] = {0, 95, 135, 175, 215, 255};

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

void append_number(std::string& out, uint32_t n) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) out += digits[--count];
}

void append_rgb(std::string& out, uint32_t rgb) {
    append_number(out, rgb >> 16);
    out += ';';
    append_number(out, (rgb >> 8) & 0xFF);
    out += ';';
    append_number(out, rgb & 0xFF);
}

void append_colours(std::string& out, uint32_t upper, uint32_t lower, ColourDepth depth) {
    if (depth == ColourDepth::true_colour) {
        out += "\x1b[38;2;";
        append_rgb(out, upper);
        out += ";48;2;";
        append_rgb(out, lower);
    } else {
        out += "\x1b[38;5;";
        append_number(out, upper);
        out += ";48;5;";
        append_number(out, lower);
    }
    out += 'm';
}

}  // namespace

ColourDepth colour_depth_from(const char* colorterm) {
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        return ColourDepth::true_colour;
    }
    return ColourDepth::palette_256;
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

CellGrid sample_cells(const pc::Frame& frame, int columns, int rows, ColourDepth depth) {
    CellGrid grid;
    grid.columns = std::max(columns, 0);
    grid.rows = std::max(rows, 0);
    const int half_rows = 2 * grid.rows;
    const uint32_t black = depth == ColourDepth::true_colour ? 0 : nearest_256(0, 0, 0);
    grid.inks.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(half_rows), black);
    const int width = frame.width;
    const int height = frame.picture_height();
    if (width == 0 || height == 0 || grid.columns == 0 || grid.rows == 0) return grid;

    std::array<uint32_t, 256> inks;
    for (size_t i = 0; i < inks.size(); ++i) {
        const uint8_t r = widen_dac_component(frame.dac[i].red);
        const uint8_t g = widen_dac_component(frame.dac[i].green);
        const uint8_t b = widen_dac_component(frame.dac[i].blue);
        inks[i] = depth == ColourDepth::true_colour ? uint32_t{r} << 16 | uint32_t{g} << 8 | b
                                                    : nearest_256(r, g, b);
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

std::string paint_cells(const CellGrid& shown, const CellGrid& next, ColourDepth depth) {
    const bool redraw_all = shown.columns != next.columns || shown.rows != next.rows;
    std::string out = "\x1b[?2026h";
    int cursor_column = -1, cursor_row = -1;
    bool have_colours = false;
    uint32_t current_upper = 0, current_lower = 0;
    for (int row = 0; row < next.rows; ++row) {
        for (int column = 0; column < next.columns; ++column) {
            const uint32_t upper = next.upper(column, row);
            const uint32_t lower = next.lower(column, row);
            if (!redraw_all && shown.upper(column, row) == upper &&
                shown.lower(column, row) == lower) {
                continue;
            }
            if (cursor_row != row || cursor_column != column) {
                out += "\x1b[";
                append_number(out, static_cast<uint32_t>(row + 1));
                out += ';';
                append_number(out, static_cast<uint32_t>(column + 1));
                out += 'H';
            }
            if (!have_colours || upper != current_upper || lower != current_lower) {
                append_colours(out, upper, lower, depth);
                have_colours = true;
                current_upper = upper;
                current_lower = lower;
            }
            out += "\xe2\x96\x80";  // upper half block
            cursor_row = row;
            // After the last column the cursor waits at the edge: place it anew.
            cursor_column = column + 1 < next.columns ? column + 1 : -1;
        }
    }
    out += "\x1b[?2026l";
    return out;
}

}  // namespace host
