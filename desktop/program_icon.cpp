/*
 * Shrinks or stretches an indexed picture into a square RGBA icon and writes such icons as PNG.
 * The scaling splits into two axes: spans works out, for columns and for rows, which source pixels
 * an icon pixel covers and by how much. program_icon multiplies the two weights for each covered
 * pixel, sums the palette colours and divides by the covered area.
 */
#include "desktop/program_icon.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace desktop {
namespace {

// How much of each source pixel from `first` on one output pixel covers along one axis.
struct Span {
    int first = 0;
    std::vector<double> weights;
};

// The spans of `out` output pixels laid over `in` source pixels.
std::vector<Span> spans(int in, int out) {
    std::vector<Span> result(static_cast<size_t>(out));
    // 320 source pixels over 128 output pixels give a step of 2.5.
    const double step = static_cast<double>(in) / out;
    for (int o = 0; o < out; ++o) {
        const double from = o * step, to = (o + 1) * step;
        Span& span = result[static_cast<size_t>(o)];
        span.first = static_cast<int>(std::floor(from));
        // The test against `in` keeps a rounded-up end of the last span from reaching past the
        // picture.
        for (int s = span.first; s < in && s < to; ++s) {
            // The overlap of source pixel s with the span: from 2.5 to 5, the weights are 0.5, 1
            // and 1.
            span.weights.push_back(std::min<double>(s + 1, to) - std::max<double>(s, from));
        }
    }
    return result;
}

}  // namespace

RgbaImage program_icon(const host::IndexedImage& picture, int size) {
    // Starts fully transparent; the bands above and below the picture are not written again.
    RgbaImage icon{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 0)};
    // For size 128 the picture takes 96 rows, starting at row 16.
    const int height = size * 3 / 4;
    const int top = (size - height) / 2;
    const std::vector<Span> across = spans(picture.width, size);
    const std::vector<Span> down = spans(picture.height, height);
    // The weights of one icon pixel add up to this, so dividing by it gives the mean: 320 x 200
    // into 128 x 96 gives 2.5 * 2.083, about 5.21.
    const double area = static_cast<double>(picture.width) / size * picture.height / height;
    for (int y = 0; y < height; ++y) {
        const Span& rows = down[static_cast<size_t>(y)];
        for (int x = 0; x < size; ++x) {
            const Span& columns = across[static_cast<size_t>(x)];
            double sum[3] = {0, 0, 0};
            for (size_t r = 0; r < rows.weights.size(); ++r) {
                for (size_t c = 0; c < columns.weights.size(); ++c) {
                    const auto& colour = picture.palette[picture.pixels[static_cast<size_t>(
                        (rows.first + static_cast<int>(r)) * picture.width + columns.first +
                        static_cast<int>(c))]];
                    const double weight = rows.weights[r] * columns.weights[c];
                    for (int k = 0; k < 3; ++k) sum[k] += weight * colour[static_cast<size_t>(k)];
                }
            }
            uint8_t* out = &icon.pixels[(static_cast<size_t>(top + y) * size + x) * 4];
            for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(std::lround(sum[k] / area));
            out[3] = 255;
        }
    }
    return icon;
}

void write_rgba_png(const RgbaImage& image, const std::string& path) {
    // libpng's simplified interface needs the structure zeroed and its version set before use.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The second 0 is the row stride, which tells libpng that the rows are packed without gaps;
    // RGBA needs no colour map, hence the null.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        throw std::runtime_error("cannot write " + path + ": " + png.message);
    }
}

}  // namespace desktop
