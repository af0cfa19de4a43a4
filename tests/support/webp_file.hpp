#pragma once
// A recording as libwebp's animation decoder reads it, for the tests of what DOSVGA_RECORD
// writes as a WebP.
#include <webp/demux.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace testwebp {

struct Animation {
    int width = 0, height = 0;
    int loop_count = -1;
    std::vector<std::vector<uint32_t>> pictures;  // each frame whole, 0xRRGGBB per pixel
    std::vector<int> ends_ms;                     // when each frame ends, from the start
};

// The WebP at `path`, every frame composed as a viewer shows it; throws if it cannot be read.
inline Animation decode(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) throw std::runtime_error("libwebp version");
    options.color_mode = MODE_RGBA;
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) throw std::runtime_error(path + ": not an animated WebP");
    Animation animation;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    animation.width = static_cast<int>(info.canvas_width);
    animation.height = static_cast<int>(info.canvas_height);
    animation.loop_count = static_cast<int>(info.loop_count);
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* rgba = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
            WebPAnimDecoderDelete(decoder);
            throw std::runtime_error(path + ": frame " + std::to_string(animation.ends_ms.size()) +
                                     " cannot be decoded");
        }
        std::vector<uint32_t> picture(info.canvas_width * info.canvas_height);
        for (size_t i = 0; i < picture.size(); ++i) {
            const uint8_t* p = rgba + 4 * i;
            picture[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
        animation.pictures.push_back(std::move(picture));
        animation.ends_ms.push_back(timestamp);
    }
    WebPAnimDecoderDelete(decoder);
    return animation;
}

}  // namespace testwebp
