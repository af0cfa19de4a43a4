#include "host/terminal/quick_png.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace {

// The PNG as libpng reads it, 8-bit RGBA; empty where it cannot.
std::vector<uint8_t> decoded(const std::string& file, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    EXPECT_EQ(static_cast<int>(image.width), width);
    EXPECT_EQ(static_cast<int>(image.height), height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

// Rows of runs, each band of rows the same: every kind of pixel reads back as given.
TEST(QuickPng, ReadsBackAsGiven) {
    constexpr int width = 37, height = 12;
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF80, 0x123456};
    for (const auto kind : {host::QuickPng::Pixels::indexed, host::QuickPng::Pixels::rgb,
                            host::QuickPng::Pixels::rgba}) {
        const size_t size = kind == host::QuickPng::Pixels::indexed ? 1
                            : kind == host::QuickPng::Pixels::rgb   ? 3
                                                                    : 4;
        host::QuickPng png(width, height, kind, palette.data(), static_cast<int>(palette.size()));
        std::vector<uint8_t> expected;
        std::vector<uint8_t> row(size * width);
        for (int y = 0; y < height; ++y) {
            const bool same = y % 3 != 0;
            if (!same) {
                for (int x = 0; x < width; ++x) {
                    const uint32_t colour = palette[static_cast<size_t>((x / 5 + y) % 4)];
                    uint8_t* pixel = &row[size * static_cast<size_t>(x)];
                    if (size == 1) {
                        pixel[0] = static_cast<uint8_t>((x / 5 + y) % 4);
                    } else {
                        pixel[0] = static_cast<uint8_t>(colour >> 16);
                        pixel[1] = static_cast<uint8_t>(colour >> 8);
                        pixel[2] = static_cast<uint8_t>(colour);
                        if (size == 4) pixel[3] = x < 3 ? 0 : 255;
                    }
                }
                png.row(row.data());
            } else {
                png.same_row();
            }
            for (int x = 0; x < width; ++x) {
                const uint8_t* pixel = &row[size * static_cast<size_t>(x)];
                const uint32_t colour =
                    size == 1 ? palette[pixel[0]]
                              : static_cast<uint32_t>(pixel[0] << 16 | pixel[1] << 8 | pixel[2]);
                expected.insert(expected.end(),
                                {static_cast<uint8_t>(colour >> 16),
                                 static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour),
                                 static_cast<uint8_t>(size == 4 ? pixel[3] : 255)});
            }
        }
        EXPECT_EQ(decoded(png.finish(), width, height), expected) << static_cast<int>(kind);
    }
}

}  // namespace
