#pragma once
// 8-bit indexed PNG files through libpng: screenshots and the test pictures compared with them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/files/output_file.hpp"

namespace host {

struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row-major palette indices
    std::array<std::array<uint8_t, 3>, 256> palette{};
    int palette_size = 0;
    // pHYs chunk: pixels per unit across and down (no unit: an aspect ratio); 0: no chunk.
    uint32_t phys_x = 0, phys_y = 0;
};

// Writes the picture to `path` as an OutputFile does (never half a picture there). Throws
// std::runtime_error with a one-line message naming `path`.
void write_indexed_png(const IndexedImage& image, const std::string& path);
// Writes the picture into `file`, to be committed by the caller.
void write_indexed_png(const IndexedImage& image, OutputFile& file);

// How a PNG is packed: as usual (quick, what the shots are), or small for an enlarged picture
// that crosses a link (each row filtered against the one above, the slowest compression).
enum class PngPacking { usual, smallest };

// The picture as the bytes of a PNG file, in memory. Throws std::runtime_error.
std::string indexed_png_bytes(const IndexedImage& image, PngPacking packing = PngPacking::usual);

// Reads an 8-bit indexed PNG; throws std::runtime_error for anything else.
IndexedImage read_indexed_png(const std::string& path);

}  // namespace host
