// How near the terminal's cells come to the picture, against chafa (libchafa) on the same
// pictures: each cell drawn back to pixels as a model terminal draws its symbol (8 x 16 pixels,
// the symbol's parts in the foreground, the rest in the background) and compared with the
// picture reduced to the same size, the mean error per channel (0 to 1); with the processor
// time and bytes a picture drawn whole.
//   host/terminal/cells_quality_bench SHOT.png...   (indexed PNGs: DOSVGA_SHOT's pictures)
#include <chafa.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/picture/indexed_png.hpp"
#include "host/terminal/cell_painting.hpp"
#include "host/terminal/cell_picture.hpp"

namespace {

constexpr int cell_width = 8, cell_height = 16;

double cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A picture as 0xRRGGBB pixels.
struct Rgb {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The picture reduced (each pixel the mean of the area it covers) to width x height.
Rgb reduced(const Rgb& picture, int width, int height) {
    Rgb out{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int x0 = x * picture.width / width,
                      x1 = std::max(x0 + 1, (x + 1) * picture.width / width);
            const int y0 = y * picture.height / height,
                      y1 = std::max(y0 + 1, (y + 1) * picture.height / height);
            uint64_t sum[3] = {};
            for (int v = y0; v < y1; ++v) {
                for (int u = x0; u < x1; ++u) {
                    const uint32_t p = picture.at(u, v);
                    sum[0] += p >> 16 & 0xFF, sum[1] += p >> 8 & 0xFF, sum[2] += p & 0xFF;
                }
            }
            const uint64_t n = static_cast<uint64_t>((x1 - x0) * (y1 - y0));
            out.pixels[static_cast<size_t>(y * width + x)] =
                static_cast<uint32_t>(sum[0] / n << 16 | sum[1] / n << 8 | sum[2] / n);
        }
    }
    return out;
}

double mean_error(const Rgb& a, const Rgb& b) {
    double total = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift : {16, 8, 0}) {
            total += std::abs(static_cast<int>(a.pixels[i] >> shift & 0xFF) -
                              static_cast<int>(b.pixels[i] >> shift & 0xFF));
        }
    }
    return total / (3.0 * 255.0 * static_cast<double>(a.pixels.size()));
}

// Whether the symbol covers pixel x, y of its cell: spaces, blocks, half blocks, quadrants,
// sextants and Braille (each dot its part of a 2 x 4 grid).
bool covers(uint32_t symbol, int x, int y) {
    const int column = 2 * x / cell_width;
    if (symbol == 0x2588) return true;
    if (symbol == 0x2580) return y < cell_height / 2;
    if (symbol == 0x2584) return y >= cell_height / 2;
    if (symbol == 0x258C) return column == 0;
    if (symbol == 0x2590) return column == 1;
    const int quadrant = 1 << ((2 * y / cell_height) * 2 + column);
    // Upper left 1, upper right 2, lower left 4, lower right 8.
    static const std::vector<std::pair<uint32_t, int>> quadrants = {
        {0x2596, 4}, {0x2597, 8},  {0x2598, 1}, {0x2599, 13}, {0x259A, 9},
        {0x259B, 7}, {0x259C, 11}, {0x259D, 2}, {0x259E, 6},  {0x259F, 14}};
    for (const auto& [code, parts] : quadrants) {
        if (symbol == code) return (parts & quadrant) != 0;
    }
    if (symbol >= 0x2800 && symbol <= 0x28FF) {
        const int row = 4 * y / cell_height;
        static const int dots[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
        return ((symbol - 0x2800) >> dots[row][column] & 1) != 0;
    }
    if (symbol >= 0x1FB00 && symbol <= 0x1FB3B) {
        // The sextants in order of their six parts' bits, without the halves.
        int parts = static_cast<int>(symbol - 0x1FB00) + 1;
        if (parts >= 21) ++parts;
        if (parts >= 42) ++parts;
        return (parts >> ((3 * y / cell_height) * 2 + column) & 1) != 0;
    }
    return false;  // a space, or a symbol drawn as nothing
}

struct Result {
    double error = 0, cpu = 0;
    size_t bytes = 0;
};

// The half cells the picture covers, as the host lays them out: equal steps across and down,
// centred in the grid.
struct Used {
    int columns = 0, halves = 0, left = 0, top = 0;
};

Used used_by(const Rgb& picture, const host::CellGrid& grid) {
    const double step = std::max(static_cast<double>(picture.width) / grid.columns,
                                 static_cast<double>(picture.height) / (2 * grid.rows));
    Used used;
    used.columns = std::min(grid.columns, static_cast<int>(picture.width / step));
    used.halves = std::min(2 * grid.rows, static_cast<int>(picture.height / step));
    used.left = (grid.columns - used.columns) / 2;
    used.top = (2 * grid.rows - used.halves) / 2;
    return used;
}

Result ours(const pc::Frame& frame, const Rgb& picture, int columns, int rows) {
    const double start = cpu_ms();
    const host::CellGrid grid = sample_cells(frame, columns, rows, host::ColourDepth::true_colour);
    const std::string sent = paint_cells({}, grid, host::ColourDepth::true_colour);
    Result result{0, cpu_ms() - start, sent.size()};
    const Used used = used_by(picture, grid);
    const int used_columns = used.columns, used_halves = used.halves;
    const int left = used.left, top = used.top;
    constexpr int half_height = cell_height / 2;
    Rgb drawn{used_columns * cell_width, used_halves * half_height, {}};
    drawn.pixels.resize(static_cast<size_t>(drawn.width * drawn.height));
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            const int half_row = top + y / half_height;
            drawn.pixels[static_cast<size_t>(y * drawn.width + x)] =
                grid.quadrant(left + x / cell_width, half_row / 2,
                              half_row % 2 * 2 + (x % cell_width >= cell_width / 2 ? 1 : 0));
        }
    }
    result.error = mean_error(drawn, reduced(picture, drawn.width, drawn.height));
    return result;
}

Result by_chafa(const Rgb& picture, int columns, int rows, ChafaSymbolTags tags) {
    std::vector<uint8_t> rgba;
    for (const uint32_t p : picture.pixels) {
        rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                 static_cast<uint8_t>(p), 0xFF});
    }
    const double start = cpu_ms();
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, tags);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_geometry(config, columns, rows);
    chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
    chafa_canvas_config_set_symbol_map(config, symbols);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), picture.width,
                                 picture.height, picture.width * 4);
    GString* sent = chafa_canvas_print(canvas, nullptr);
    Result result{0, cpu_ms() - start, sent->len};
    g_string_free(sent, TRUE);
    Rgb drawn{columns * cell_width, rows * cell_height, {}};
    drawn.pixels.resize(static_cast<size_t>(drawn.width * drawn.height));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const uint32_t symbol = chafa_canvas_get_char_at(canvas, column, row);
            gint foreground = 0, background = 0;
            chafa_canvas_get_colors_at(canvas, column, row, &foreground, &background);
            for (int y = 0; y < cell_height; ++y) {
                for (int x = 0; x < cell_width; ++x) {
                    const gint colour = covers(symbol, x, y) ? foreground : background;
                    drawn.pixels[static_cast<size_t>((row * cell_height + y) * drawn.width +
                                                     column * cell_width + x)] =
                        colour < 0 ? 0 : static_cast<uint32_t>(colour);
                }
            }
        }
    }
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbols);
    result.error = mean_error(drawn, reduced(picture, drawn.width, drawn.height));
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const host::IndexedImage shot = host::read_indexed_png(argv[i]);
        auto frame = std::make_unique<pc::Frame>();
        frame->width = static_cast<uint16_t>(shot.width);
        frame->height = static_cast<uint16_t>(shot.height);
        frame->graphics = true;
        std::copy(shot.pixels.begin(), shot.pixels.end(), frame->pixels.begin());
        Rgb picture{shot.width, shot.height, {}};
        for (const uint8_t index : shot.pixels) {
            const auto& c = shot.palette[index];
            picture.pixels.push_back(static_cast<uint32_t>(c[0] << 16 | c[1] << 8 | c[2]));
        }
        for (size_t c = 0; c < 256; ++c) {
            const auto& colour = shot.palette[c];
            frame->dac[c] = {static_cast<uint8_t>(colour[0] >> 2),
                             static_cast<uint8_t>(colour[1] >> 2),
                             static_cast<uint8_t>(colour[2] >> 2)};
        }
        for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{200, 60}}) {
            // As many cells as ours fills, for chafa too.
            const Used used = used_by(
                picture, sample_cells(*frame, columns, rows, host::ColourDepth::true_colour));
            const struct { int columns, rows; } grid{used.columns, (used.halves + 1) / 2};
            const auto print = [&](const char* who, const Result& r) {
                std::printf("%s %3d x %2d %-28s error %.4f  %7.2f ms  %7zu bytes\n", argv[i],
                            columns, rows, who, r.error, r.cpu, r.bytes);
            };
            print("ours", ours(*frame, picture, columns, rows));
            const auto blocks = static_cast<ChafaSymbolTags>(
                CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_HALF);
            print("chafa half blocks", by_chafa(picture, grid.columns, grid.rows, blocks));
            print("chafa + quadrants",
                  by_chafa(picture, grid.columns, grid.rows,
                           static_cast<ChafaSymbolTags>(blocks | CHAFA_SYMBOL_TAG_QUAD)));
            print("chafa + quadrants, sextants",
                  by_chafa(picture, grid.columns, grid.rows,
                           static_cast<ChafaSymbolTags>(blocks | CHAFA_SYMBOL_TAG_QUAD |
                                                        CHAFA_SYMBOL_TAG_SEXTANT)));
            print("chafa + quadrants, Braille",
                  by_chafa(picture, grid.columns, grid.rows,
                           static_cast<ChafaSymbolTags>(blocks | CHAFA_SYMBOL_TAG_QUAD |
                                                        CHAFA_SYMBOL_TAG_BRAILLE)));
        }
    }
    return 0;
}
