#include "host/terminal/quick_png.hpp"

#include <zlib.h>

namespace host {
namespace {

void put_u32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// A chunk: its length, type, data and checksum.
void put_chunk(std::string& out, const char* type, const std::string& data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    put_u32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                             static_cast<uInt>(body.size()))));
}

constexpr uint8_t sub_filter = 1, up_filter = 2;

}  // namespace

QuickPng::QuickPng(int width, int height, Pixels pixels, const uint32_t* palette, int palette_size)
    : pixel_size_(pixels == Pixels::indexed ? 1
                  : pixels == Pixels::rgb   ? 3
                                            : 4),
      filtered_(1 + pixel_size_ * static_cast<size_t>(width)) {
    header_ = "\x89PNG\r\n\x1a\n";
    std::string size;
    put_u32(size, static_cast<uint32_t>(width));
    put_u32(size, static_cast<uint32_t>(height));
    // 8 bits a sample, deflated, filtered per row, not interlaced.
    size += std::string{8, static_cast<char>(pixels), 0, 0, 0};
    put_chunk(header_, "IHDR", size);
    if (pixels == Pixels::indexed) {
        std::string colours;
        for (int i = 0; i < palette_size; ++i) {
            colours += static_cast<char>(palette[i] >> 16);
            colours += static_cast<char>(palette[i] >> 8);
            colours += static_cast<char>(palette[i]);
        }
        put_chunk(header_, "PLTE", colours);
    }
}

void QuickPng::row(const uint8_t* pixels) {
    filtered_[0] = sub_filter;
    const size_t length = filtered_.size() - 1;
    for (size_t i = 0; i < pixel_size_; ++i) filtered_[1 + i] = pixels[i];
    for (size_t i = pixel_size_; i < length; ++i) {
        filtered_[1 + i] = static_cast<uint8_t>(pixels[i] - pixels[i - pixel_size_]);
    }
    deflate_.add(filtered_.data(), filtered_.size());
}

void QuickPng::same_row() {
    deflate_.add(&up_filter, 1);
    deflate_.add_zeros(filtered_.size() - 1);
}

std::string QuickPng::finish() {
    std::string out = header_;
    put_chunk(out, "IDAT", deflate_.finish());
    put_chunk(out, "IEND", {});
    return out;
}

}  // namespace host
