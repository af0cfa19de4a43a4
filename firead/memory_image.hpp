#pragma once
// The program's one 64 KB segment: notice, code, text, buffers, generator state and stack.
// Everything the fire advertisement keeps lives in this single image, as it did on the PC.
#include <array>
#include <cstddef>
#include <cstdint>

namespace firead {

inline constexpr int grid_columns = 80;
inline constexpr int heat_rows = 56;
inline constexpr int show_rows = 50;
inline constexpr int heat_cells = heat_rows * grid_columns;  // 4,480
inline constexpr int show_cells = show_rows * grid_columns;  // 4,000
inline constexpr int ad_text_length = 386;
inline constexpr int glyph_size = 8;

inline constexpr std::size_t segment_size = 65536;
inline constexpr std::size_t notice_size = 256;
// Room the machine code takes between the notice and the data; sized so that the 16- and
// 32-bit buffers after it fall on their natural alignment without padding.
inline constexpr std::size_t code_area_size = 510;
inline constexpr std::size_t data_size =
    ad_text_length + heat_cells * 2 + show_cells * 2 + glyph_size * glyph_size * ad_text_length + 4;
inline constexpr std::size_t stack_size = segment_size - notice_size - code_area_size - data_size;

using GlyphColumn = std::array<std::array<uint8_t, ad_text_length>, glyph_size>;

struct MemoryImage {
    std::array<uint8_t, notice_size> notice;
    std::array<uint8_t, code_area_size> code_area;
    std::array<char, ad_text_length> AdText;
    std::array<uint16_t, heat_cells> HeatGrid;        // row-major, linear index r * 80 + c
    std::array<uint16_t, show_cells> ShowGrid;        // low byte of each cell is a palette index
    std::array<GlyphColumn, glyph_size> GlyphShades;  // [x][y][character index]
    uint32_t fire_seed;
    std::array<uint8_t, stack_size> stack;  // the stack pointer starts at FFFEh, near its top
};

static_assert(sizeof(MemoryImage) == segment_size);
static_assert(offsetof(MemoryImage, code_area) == notice_size);
static_assert(offsetof(MemoryImage, AdText) == notice_size + code_area_size);
static_assert(offsetof(MemoryImage, stack) == segment_size - stack_size);

extern MemoryImage memory_image;

inline auto& AdText = memory_image.AdText;
inline auto& HeatGrid = memory_image.HeatGrid;
inline auto& ShowGrid = memory_image.ShowGrid;
inline auto& GlyphShades = memory_image.GlyphShades;
inline auto& fire_seed = memory_image.fire_seed;

}  // namespace firead
