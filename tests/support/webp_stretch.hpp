#pragma once
// A recording by a key held against a headless recording of the same key script: its frames
// are those of the headless run from one of its frames on, each at the same emulated time from
// the first. For the window's, the terminal's and the page's recordings.
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace testwebp {

// A refresh of the 70 Hz modes, in milliseconds.
constexpr double refresh_ms = 800.0 * 449 / 25'175;

// A recording as fingerprints of its composed frames and their start times, so that a long
// one takes little memory.
struct Frames {
    std::vector<size_t> pictures;
    std::vector<int> starts_ms;
    int end_ms = 0;
};

inline Frames frames_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    WebPAnimDecoderOptions options;
    EXPECT_TRUE(WebPAnimDecoderOptionsInit(&options));
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    Frames frames;
    if (decoder == nullptr) {
        ADD_FAILURE() << path << ": not a WebP";
        return frames;
    }
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    const size_t size = size_t{4} * info.canvas_width * info.canvas_height;
    uint8_t* rgba = nullptr;
    int end = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder) && WebPAnimDecoderGetNext(decoder, &rgba, &end)) {
        frames.pictures.push_back(
            std::hash<std::string_view>{}({reinterpret_cast<const char*>(rgba), size}));
        frames.starts_ms.push_back(frames.end_ms);
        frames.end_ms = end;
    }
    WebPAnimDecoderDelete(decoder);
    return frames;
}

// `taken`'s frames are those of `reference` from one of its frames on, in order and at the
// same times from the first; with `to_the_end`, up to the reference's own end, else ending at
// most a refresh after its last frame began.
inline void expect_stretch_of(const Frames& reference, const std::string& path, bool to_the_end) {
    SCOPED_TRACE(path);
    const Frames taken = frames_of(path);
    ASSERT_GT(taken.pictures.size(), 20u) << "too short a recording";
    size_t first = 0;
    while (first < reference.pictures.size() && reference.pictures[first] != taken.pictures[0]) {
        ++first;
    }
    ASSERT_LT(first, reference.pictures.size()) << "its first frame is no refresh of the run";
    ASSERT_LE(first + taken.pictures.size(), reference.pictures.size());
    const int origin = reference.starts_ms[first];
    for (size_t i = 0; i < taken.pictures.size(); ++i) {
        ASSERT_EQ(taken.pictures[i], reference.pictures[first + i]) << "frame " << i;
        ASSERT_LE(std::abs(taken.starts_ms[i] - (reference.starts_ms[first + i] - origin)), 1)
            << "frame " << i;
    }
    const int last_lasts = taken.end_ms - taken.starts_ms.back();
    if (to_the_end) {
        EXPECT_EQ(first + taken.pictures.size(), reference.pictures.size());
        EXPECT_LE(std::abs(taken.end_ms - (reference.end_ms - origin)), 1);
    } else {
        EXPECT_LE(last_lasts, std::ceil(refresh_ms)) << "a paused stretch is in the recording";
    }
}

}  // namespace testwebp
