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

// The spans of `out` output pixels laid over `in` source pixels from `from` on.
std::vector<Span> spans(int from, int in, int out) {
    std::vector<Span> result(static_cast<size_t>(out));
    const double step = static_cast<double>(in) / out;
    for (int o = 0; o < out; ++o) {
        const double start = o * step, end = (o + 1) * step;
        Span& span = result[static_cast<size_t>(o)];
        const auto first = static_cast<int>(std::floor(start));
        span.first = from + first;
        for (int s = first; s < in && s < end; ++s) {
            span.weights.push_back(std::min<double>(s + 1, end) - std::max<double>(s, start));
        }
    }
    return result;
}

bool lit(const host::IndexedImage& picture, int x, int y) {
    const auto& colour =
        picture.palette[picture.pixels[static_cast<size_t>(y) * picture.width + x]];
    return colour[0] != 0 || colour[1] != 0 || colour[2] != 0;
}

}  // namespace

Area shown_area(const host::IndexedImage& picture) {
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!lit(picture, x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const Area whole{0, 0, picture.width, picture.height};
    if (right < 0) return whole;
    // The same share of the width and of the height keeps 4:3; a little black around it.
    const double share = 1.15 * std::max(static_cast<double>(right - left + 1) / picture.width,
                                         static_cast<double>(bottom - top + 1) / picture.height);
    if (share > max_crop_share) return whole;
    Area area;
    area.width = static_cast<int>(std::lround(share * picture.width));
    area.height = static_cast<int>(std::lround(share * picture.height));
    area.x = std::clamp((left + right + 1 - area.width) / 2, 0, picture.width - area.width);
    area.y = std::clamp((top + bottom + 1 - area.height) / 2, 0, picture.height - area.height);
    return area;
}

RgbaImage program_icon(const host::IndexedImage& picture, int size) {
    RgbaImage icon{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 0)};
    const Area shown = shown_area(picture);
    const int height = size * 3 / 4;
    const int top = (size - height) / 2;
    const std::vector<Span> across = spans(shown.x, shown.width, size);
    const std::vector<Span> down = spans(shown.y, shown.height, height);
    const double area = static_cast<double>(shown.width) / size * shown.height / height;
    std::vector<double> means;       // R, G, B of each pixel of the band, row by row
    std::vector<double> brightness;  // each pixel's brightest channel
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
            for (const double channel : sum) means.push_back(channel / area);
            brightness.push_back(std::max({sum[0], sum[1], sum[2]}) / area);
        }
    }
    // A sparse picture (thin points on black) comes out nearly black when small: where the
    // pixels' brightest channels are under a quarter of full on average, it is brightened
    // until all but the brightest 2 % of its pixels fit, by at most max_gain.
    double gain = 1;
    double sum = 0;
    for (const double b : brightness) sum += b;
    if (sum < 0.25 * 255 * static_cast<double>(brightness.size())) {
        const auto bright = brightness.begin() + static_cast<long>(brightness.size() * 98 / 100);
        std::nth_element(brightness.begin(), bright, brightness.end());
        if (*bright > 0) gain = std::clamp(255 / *bright, 1.0, max_gain);
    }
    auto mean = means.begin();
    for (int y = 0; y < height; ++y) {
        uint8_t* out = &icon.pixels[static_cast<size_t>(top + y) * size * 4];
        for (int x = 0; x < size; ++x, out += 4) {
            for (int k = 0; k < 3; ++k) {
                out[k] = static_cast<uint8_t>(std::min(255L, std::lround(*mean++ * gain)));
            }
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
