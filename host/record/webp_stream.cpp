#include "host/record/webp_stream.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace host {
namespace {

// Where the header keeps what only the end knows.
constexpr off_t riff_size_at = 4;
constexpr off_t vp8x_flags_at = 20;
constexpr uint8_t animation_flag = 0x02;
constexpr uint8_t alpha_flag = 0x10;
// ANMF's flags: drawn over the canvas without blending, nothing disposed.
constexpr uint8_t no_blending = 0x02;
// A RIFF counts its size in 32 bits.
constexpr uint64_t largest_riff_size = 0xFFFFFFFF;
constexpr size_t riff_header_size = 12;
constexpr size_t chunk_header_size = 8;

void append_le(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void append_chunk_header(std::string& out, std::string_view tag, uint64_t size) {
    out += tag;
    append_le(out, size, 4);
}

uint32_t le32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// The chunks of a WebP file that make a frame's data (ALPH and VP8, or VP8L): everything after
// the RIFF header but a VP8X.
std::string frame_data(std::string_view image) {
    std::string data;
    for (size_t at = riff_header_size; at + chunk_header_size <= image.size();) {
        const uint32_t size = le32(image, at + 4);
        const size_t whole = chunk_header_size + size + (size & 1);
        if (image.substr(at, 4) != "VP8X") data += image.substr(at, whole);
        at += whole;
    }
    return data;
}

}  // namespace

WebpStream::WebpStream(OutputFile& file, int width, int height) : file_(file) {
    std::string header = "RIFF";
    append_le(header, 0, 4);  // the size, at the end
    header += "WEBP";
    append_chunk_header(header, "VP8X", 10);
    header += static_cast<char>(animation_flag);
    append_le(header, 0, 3);
    append_le(header, static_cast<uint64_t>(width - 1), 3);
    append_le(header, static_cast<uint64_t>(height - 1), 3);
    append_chunk_header(header, "ANIM", 6);
    append_le(header, 0xFF000000, 4);  // background: opaque black
    append_le(header, 0, 2);           // played in a loop
    write(header);
}

void WebpStream::frame(const FrameArea& area, uint64_t duration_ms, bool blend,
                       std::string_view image) {
    const std::string data = frame_data(image);
    std::string anmf;
    append_chunk_header(anmf, "ANMF", 16 + data.size());
    append_le(anmf, static_cast<uint64_t>(area.x / 2), 3);
    append_le(anmf, static_cast<uint64_t>(area.y / 2), 3);
    append_le(anmf, static_cast<uint64_t>(area.width - 1), 3);
    append_le(anmf, static_cast<uint64_t>(area.height - 1), 3);
    append_le(anmf, duration_ms, 3);
    anmf += static_cast<char>(blend ? 0 : no_blending);
    anmf += data;
    alpha_ = alpha_ || blend;
    write(anmf);
}

void WebpStream::finish() {
    const auto put = [&](off_t at, std::string_view bytes) {
        if (pwrite(file_.fd(), bytes.data(), bytes.size(), at) !=
            static_cast<ssize_t>(bytes.size())) {
            file_.fail(std::strerror(errno));
        }
    };
    std::string riff_size;
    append_le(riff_size, size_ - chunk_header_size, 4);
    put(riff_size_at, riff_size);
    put(vp8x_flags_at,
        std::string(1, static_cast<char>(animation_flag | (alpha_ ? alpha_flag : 0))));
}

void WebpStream::write(std::string_view bytes) {
    if (size_ + bytes.size() - chunk_header_size > largest_riff_size) {
        file_.fail("the recording has grown past the 4 GiB a WebP file can hold");
    }
    write_all(file_, bytes);
    size_ += bytes.size();
}

}  // namespace host
