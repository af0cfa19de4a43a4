#include "host/terminal/cell_picture.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

// A colour in a perceptually uniform space (lightness and two opponent axes, the published
// transform of linear sRGB), where straight distances match how different colours look.
struct Lab {
    float l, a, b;
    float distance(const Lab& other) const {
        return (l - other.l) * (l - other.l) + (a - other.a) * (a - other.a) +
               (b - other.b) * (b - other.b);
    }
};

float linear(int component) {
    const float c = static_cast<float>(component) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Lab lab_of(int red, int green, int blue) {
    const float r = linear(red), g = linear(green), b = linear(blue);
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// The ink of a colour 0xRRGGBB: itself in true colour, else the nearest palette number.
uint32_t ink_of(ColourDepth depth, uint32_t rgb) {
    const auto r = static_cast<uint8_t>(rgb >> 16);
    const auto g = static_cast<uint8_t>(rgb >> 8);
    const auto b = static_cast<uint8_t>(rgb);
    switch (depth) {
        case ColourDepth::true_colour:
            return rgb;
        case ColourDepth::palette_256:
            return nearest_256(r, g, b);
        case ColourDepth::palette_16:
            break;
    }
    return nearest_16(r, g, b);
}

// A colour in 8-bit components, as summed and compared here.
struct Rgb {
    uint32_t red = 0, green = 0, blue = 0;
    uint32_t packed() const { return red << 16 | green << 8 | blue; }
    int distance(const Rgb& other) const {
        return std::abs(static_cast<int>(red) - static_cast<int>(other.red)) +
               std::abs(static_cast<int>(green) - static_cast<int>(other.green)) +
               std::abs(static_cast<int>(blue) - static_cast<int>(other.blue));
    }
};

// A cell's two colours and which quadrants show the first (CellGrid::shapes).
struct Split {
    Rgb upper, lower;
    uint8_t shape = CellGrid::upper_half;
};

// The colour nearest to the chosen quadrants' colours, channel by channel: the middle one of
// three, the mean of the middle two of four or of two.
Rgb middle_of(const std::array<Rgb, 4>& parts, uint8_t chosen) {
    const auto middle = [&](uint32_t Rgb::*channel) {
        uint32_t sum = 0, low = UINT32_MAX, high = 0, count = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            if ((chosen >> i & 1) == 0) continue;
            const uint32_t value = parts[i].*channel;
            sum += value;
            low = std::min(low, value);
            high = std::max(high, value);
            ++count;
        }
        // One or two: their mean; three: the one between; four: the mean of the two between.
        if (count <= 2) return (sum + count / 2) / count;
        sum -= low + high;
        return count == 3 ? sum : (sum + 1) / 2;
    };
    return {middle(&Rgb::red), middle(&Rgb::green), middle(&Rgb::blue)};
}

// The split of the four quadrants' colours into two that `error_of` finds nearest to the
// cell's pixels (it may stop counting beyond its second argument), the halves first, so that a
// cell of two halves (or one colour) is drawn as halves. Each part's colour is the middle of its
// quadrants' means, and no split draws a quadrant with anything in it black.
template <typename ErrorOf>
Split best_split(const std::array<Rgb, 4>& parts, const ErrorOf& error_of) {
    const auto same = [](const Rgb& a, const Rgb& b) { return a.packed() == b.packed(); };
    if (same(parts[0], parts[1]) && same(parts[2], parts[3])) return {parts[0], parts[2]};
    Split best;
    uint64_t best_error = UINT64_MAX;
    for (const int bits : {3, 15, 5, 1, 7, 9, 11, 13}) {
        const auto shape = static_cast<uint8_t>(bits);
        Split split{middle_of(parts, shape), shape == 15 ? Rgb{} : middle_of(parts, 15 & ~shape),
                    shape};
        if (shape == 15) split.lower = split.upper;
        // A quadrant with anything in it is never drawn black: thin lines stay in view.
        bool hides = false;
        for (size_t i = 0; i < parts.size(); ++i) {
            const Rgb& drawn = (shape >> i & 1) != 0 ? split.upper : split.lower;
            hides = hides || (parts[i].packed() != 0 && drawn.packed() == 0);
        }
        if (hides) continue;
        const uint64_t error = error_of(split, best_error);
        if (error < best_error) {
            best = split;
            best_error = error;
        }
    }
    if (best.shape == 15) best.shape = CellGrid::upper_half;
    return best;
}

// The grid for a picture of `width` x `height` pixels on a screen of `columns` x `rows` cells,
// centred, every ink black and every cell split into its halves: no more cells than the picture
// has pixels, a picture pixel a half cell at most.
CellGrid black_grid(int width, int height, int columns, int rows, ColourDepth depth) {
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    CellGrid grid;
    grid.columns = std::min(columns, width);
    grid.rows = std::min(rows, (height + 1) / 2);
    grid.left = (columns - grid.columns) / 2;
    grid.top = (rows - grid.rows) / 2;
    grid.right = columns - grid.columns - grid.left;
    grid.bottom = rows - grid.rows - grid.top;
    grid.inks.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(2 * grid.rows),
                     black_ink(depth));
    if (depth != ColourDepth::palette_16) {
        grid.shapes.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows),
                           CellGrid::upper_half);
    }
    return grid;
}

// The picture columns or lines each of `count` half cells covers when `limit` of them are
// spread evenly over those: [edges[i], edges[i + 1]), at least one.
std::vector<int> half_cell_edges(int count, int limit) {
    std::vector<int> at(static_cast<size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) {
        at[static_cast<size_t>(i)] =
            count == 0 ? 0 : static_cast<int>(static_cast<int64_t>(i) * limit / count);
    }
    for (int i = 0; i < count; ++i) {
        int& end = at[static_cast<size_t>(i) + 1];
        end = std::max(end, at[static_cast<size_t>(i)] + 1);
    }
    return at;
}

// The grid's half cells the picture is spread over, from `left` across and `top` down, and the
// picture columns (`xs`) and lines (`ys`) each covers.
struct HalfCells {
    int left = 0, top = 0, columns = 0, rows = 0;
    std::vector<int> xs, ys;
};

// Picture pixels per half cell, the same both ways, for the number of half cells across and
// down; over those, the picture is then spread whole (a step across or down at most one half
// cell's share larger).
HalfCells spread_over_half_cells(int width, int height, const CellGrid& grid) {
    const int half_rows = 2 * grid.rows;
    const double step = std::max(static_cast<double>(width) / grid.columns,
                                 static_cast<double>(height) / half_rows);
    HalfCells cells;
    cells.columns = std::min(grid.columns, static_cast<int>(width / step));
    cells.rows = std::min(half_rows, static_cast<int>(height / step));
    cells.left = (grid.columns - cells.columns) / 2;
    cells.top = (half_rows - cells.rows) / 2;
    cells.xs = half_cell_edges(cells.columns, width);
    cells.ys = half_cell_edges(cells.rows, height);
    return cells;
}

// The colours of an area's pixels, how many of each, and their mean.
struct AreaColours {
    Rgb mean;
    std::vector<std::pair<Rgb, uint32_t>> colours;
};

// Areas of a frame's picture, read in the colours of its palette.
class PictureAreas {
  public:
    explicit PictureAreas(const pc::Frame& frame)
        : frame_(frame), colours_(pc::rgb888_palette(frame.dac)) {}

    int width() const { return frame_.width; }

    // Pixels x0 to x1 of lines y0 to y1, the ends not included, into `area`.
    void tally(int x0, int x1, int y0, int y1, AreaColours& area) {
        area.colours.clear();
        for (int y = y0; y < y1; ++y) {
            const uint8_t* line = &frame_.pixels[line_start(y)];
            for (int x = x0; x < x1; ++x) ++counts_[line[x]];
        }
        uint32_t sum[3] = {};
        for (int y = y0; y < y1; ++y) {
            const uint8_t* line = &frame_.pixels[line_start(y)];
            for (int x = x0; x < x1; ++x) {
                uint32_t& count = counts_[line[x]];
                if (count == 0) continue;
                const uint32_t colour = colours_[line[x]];
                const Rgb rgb{colour >> 16, colour >> 8 & 0xFF, colour & 0xFF};
                area.colours.emplace_back(rgb, count);
                sum[0] += rgb.red * count;
                sum[1] += rgb.green * count;
                sum[2] += rgb.blue * count;
                count = 0;
            }
        }
        const auto n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
        area.mean = {(sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n};
    }

  private:
    size_t line_start(int y) const {
        return static_cast<size_t>(frame_.lines_doubled ? 2 * y : y) *
               static_cast<size_t>(frame_.width);
    }

    const pc::Frame& frame_;
    std::array<uint32_t, 256> colours_;
    std::array<uint32_t, 256> counts_{};  // of each index, while an area is tallied
};

// The means of the quadrants of the cell in `row` over half cell `hx` across (upper left, upper
// right, lower left, lower right), each one's colours into `areas`: black beyond the picture,
// and where a half cell is one pixel wide or the depth has no quadrants (`quadrants` false), the
// half's mean for both of its quadrants, its right one without pixels.
std::array<Rgb, 4> quadrant_means(PictureAreas& picture, const HalfCells& cells, int row, int hx,
                                  bool quadrants, std::array<AreaColours, 4>& areas) {
    const int x0 = cells.xs[static_cast<size_t>(hx)], x1 = cells.xs[static_cast<size_t>(hx) + 1];
    const int middle = quadrants && x1 - x0 >= 2
                           ? static_cast<int>(static_cast<int64_t>(2 * hx + 1) * picture.width() /
                                              (2 * cells.columns))
                           : x1;
    // Read once: the compiler cannot tell that the tallies' stores leave them as they are.
    const int top = cells.top, rows = cells.rows;
    const int* ys = cells.ys.data();
    std::array<Rgb, 4> parts{};
    for (AreaColours& area : areas) area.colours.clear();
    for (int half = 0; half < 2; ++half) {
        const int picture_row = 2 * row + half - top;
        if (picture_row < 0 || picture_row >= rows) continue;
        const int y0 = ys[picture_row];
        const int y1 = ys[picture_row + 1];
        const auto at = static_cast<size_t>(2 * half);
        picture.tally(x0, middle, y0, y1, areas[at]);
        parts[at] = areas[at].mean;
        if (middle < x1) {
            picture.tally(middle, x1, y0, y1, areas[at + 1]);
            parts[at + 1] = areas[at + 1].mean;
        } else {
            parts[at + 1] = parts[at];
        }
    }
    return parts;
}

// How far the cell's pixels lie from the colours `split` draws them in; counting may stop
// beyond `beyond`.
uint64_t split_error(const std::array<AreaColours, 4>& areas, const Split& split, uint64_t beyond) {
    uint64_t error = 0;
    for (size_t i = 0; i < areas.size() && error < beyond; ++i) {
        const Rgb& drawn = (split.shape >> i & 1) != 0 ? split.upper : split.lower;
        for (const auto& [colour, count] : areas[i].colours) {
            error += static_cast<uint64_t>(colour.distance(drawn)) * count;
        }
    }
    return error;
}

// The ink of each colour a cell is drawn in, the palette's nearest kept from one refresh to the
// next (a picture has a few thousand means at most; a store grown past that starts again).
class MeanInks {
  public:
    explicit MeanInks(ColourDepth depth) : depth_(depth), known_(known_inks()) {
        if (known_.depth != depth || known_.of_colour.size() > (1u << 16)) {
            known_.of_colour.clear();
        }
        known_.depth = depth;
    }

    uint32_t operator()(const Rgb& colour) {
        const uint32_t rgb = colour.packed();
        if (depth_ == ColourDepth::true_colour) return rgb;
        const auto [known, added] = known_.of_colour.try_emplace(rgb, 0);
        if (added) known->second = ink_of(depth_, rgb);
        return known->second;
    }

  private:
    struct Known {
        std::unordered_map<uint32_t, uint32_t> of_colour;
        ColourDepth depth = ColourDepth::true_colour;
    };
    static Known& known_inks() {
        static thread_local Known known;
        return known;
    }

    ColourDepth depth_;
    Known& known_;
};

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
    // The palette's 6 x 6 x 6 cube and 24 greys, from number 16 on, in the perceptual space.
    static const std::array<Lab, 240> palette = [] {
        std::array<Lab, 240> colours;
        for (int i = 0; i < 216; ++i) {
            colours[static_cast<size_t>(i)] =
                lab_of(cube_levels[i / 36], cube_levels[i / 6 % 6], cube_levels[i % 6]);
        }
        for (int i = 0; i < 24; ++i) {
            colours[static_cast<size_t>(216 + i)] = lab_of(8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
        }
        return colours;
    }();
    const Lab colour = lab_of(red, green, blue);
    size_t best = 0;
    float best_distance = colour.distance(palette[0]);
    for (size_t i = 1; i < palette.size(); ++i) {
        const float d = colour.distance(palette[i]);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return static_cast<uint8_t>(16 + best);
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

uint32_t black_ink(ColourDepth depth) {
    return ink_of(depth, 0);
}

CellGrid sample_cells(const pc::Frame& frame, int columns, int rows, ColourDepth depth) {
    const int width = frame.width;
    const int height = frame.picture_height();
    CellGrid grid = black_grid(width, height, columns, rows, depth);
    if (grid.columns == 0 || grid.rows == 0) return grid;
    const HalfCells cells = spread_over_half_cells(width, height, grid);
    grid.rows_below_picture = grid.bottom + (2 * grid.rows - cells.top - cells.rows) / 2;
    const bool quadrants = depth != ColourDepth::palette_16;
    PictureAreas picture(frame);
    MeanInks ink(depth);
    std::array<AreaColours, 4> areas;
    // The cells' rows the picture's half rows lie in (it may start in a cell's lower half); read
    // once, as in quadrant_means.
    const int first_row = cells.top / 2, last_row = (cells.top + cells.rows - 1) / 2;
    const int used_columns = cells.columns, left = cells.left;
    for (int row = first_row; row <= last_row; ++row) {
        for (int hx = 0; hx < used_columns; ++hx) {
            const std::array<Rgb, 4> parts =
                quadrant_means(picture, cells, row, hx, quadrants, areas);
            const Split split =
                best_split(parts, [&areas](const Split& candidate, uint64_t beyond) {
                    return split_error(areas, candidate, beyond);
                });
            const int column = left + hx;
            grid.inks[grid.index(column, 2 * row)] = ink(split.upper);
            grid.inks[grid.index(column, 2 * row + 1)] = ink(split.lower);
            if (quadrants) {
                grid.shapes[static_cast<size_t>(row) * static_cast<size_t>(grid.columns) +
                            static_cast<size_t>(column)] = split.shape;
            }
        }
    }
    return grid;
}

}  // namespace host
