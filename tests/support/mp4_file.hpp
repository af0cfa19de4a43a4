#pragma once
// An MP4 recording as FFmpeg's decoder reads it back, for the tests of what DOSVGA_RECORD and
// Ctrl+F6 write as a video: each frame's planes and time, and how near it comes to the exact
// enlargement of a picture.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testmp4 {

struct Frame {
    std::vector<uint8_t> y, cb, cr;  // the planes, without padding
    double start_s = 0;
};

struct Video {
    std::string codec;
    int width = 0, height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    double duration_s = 0;  // the stream's
};

// Calls `each` with every frame of the video at `path` in turn; returns what the stream says
// of itself. Throws if it cannot be read.
inline Video decode(const std::string& path, const std::function<void(const Frame&)>& each) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        throw std::runtime_error(path + ": not a video");
    }
    avformat_find_stream_info(input, nullptr);
    const AVStream* stream = input->streams[0];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, stream->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    Video video{avcodec_get_name(stream->codecpar->codec_id), stream->codecpar->width,
                stream->codecpar->height, static_cast<AVPixelFormat>(stream->codecpar->format),
                static_cast<double>(stream->duration) * av_q2d(stream->time_base)};
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    const auto take = [&] {
        while (avcodec_receive_frame(decoder, picture) == 0) {
            Frame frame;
            const auto plane = [&](int i, int width, int height) {
                std::vector<uint8_t> out;
                for (int row = 0; row < height; ++row) {
                    const uint8_t* line = picture->data[i] + row * picture->linesize[i];
                    out.insert(out.end(), line, line + width);
                }
                return out;
            };
            frame.y = plane(0, picture->width, picture->height);
            frame.cb = plane(1, picture->width / 2, picture->height / 2);
            frame.cr = plane(2, picture->width / 2, picture->height / 2);
            frame.start_s =
                static_cast<double>(picture->best_effort_timestamp) * av_q2d(stream->time_base);
            each(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
        take();
    }
    avcodec_send_packet(decoder, nullptr);
    take();
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return video;
}

// The peak signal-to-noise ratio of `got` against `exact`, in dB (infinite where equal).
inline double psnr(double squared_error_sum, size_t count) {
    const double mean = squared_error_sum / static_cast<double>(count);
    return mean == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mean);
}

// How near a decoded frame comes to a picture (0xRRGGBB, `width` wide) enlarged by blocks of
// `across` x `down`: in luma (BT.709 at video levels, unrounded, against the frame's), and in
// RGB (the frame's planes turned back into colours, each chroma sample for its two by two).
struct Nearness {
    double luma_db = 0, rgb_db = 0;
};

inline Nearness nearness(const Frame& frame, const std::vector<uint32_t>& picture, int width,
                         int across, int down) {
    const int video_width = width * across;
    const int video_height = static_cast<int>(picture.size()) / width * down;
    constexpr double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    double luma_error = 0, rgb_error = 0;
    for (int y = 0; y < video_height; ++y) {
        for (int x = 0; x < video_width; ++x) {
            const uint32_t pixel = picture[static_cast<size_t>(y / down) * width + x / across];
            const double r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
            const double exact_luma = 16 + 219 * (kr * r + kg * g + kb * b) / 255;
            const size_t at = static_cast<size_t>(y) * video_width + x;
            const double luma = frame.y[at];
            luma_error += (luma - exact_luma) * (luma - exact_luma);
            const size_t chroma_at = static_cast<size_t>(y / 2) * (video_width / 2) + x / 2;
            const double shade = (luma - 16) / 219 * 255;
            const double blue = (frame.cb[chroma_at] - 128) / 224.0 * 255 * 2 * (1 - kb);
            const double red = (frame.cr[chroma_at] - 128) / 224.0 * 255 * 2 * (1 - kr);
            const double back_r = shade + red, back_b = shade + blue;
            const double back_g = (shade - kr * back_r - kb * back_b) / kg;
            for (const auto& [got, want] : {std::pair{back_r, r}, {back_g, g}, {back_b, b}}) {
                const double clamped = std::fmin(255, std::fmax(0, std::round(got)));
                rgb_error += (clamped - want) * (clamped - want);
            }
        }
    }
    const size_t count = static_cast<size_t>(video_width) * video_height;
    return {psnr(luma_error, count), psnr(rgb_error, 3 * count)};
}

}  // namespace testmp4
