#include "host/terminal/kitty_picture.hpp"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace host {
namespace {

constexpr char image_id[] = "1";
// The payload is cut into chunks of at most this many base64 bytes; each chunk repeats the
// action.
constexpr size_t chunk_size = 4096;
// A window wider or higher than this gets the picture fitted into this much of it: more would
// cost memory and bytes and show nothing more.
constexpr long largest_side = 4096;

std::string deflated(const std::vector<uint8_t>& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, bytes.data(),
                  static_cast<uLong>(bytes.size()), 6) != Z_OK) {
        throw std::runtime_error("the picture could not be compressed for the terminal");
    }
    out.resize(size);
    return out;
}

}  // namespace

std::string base64(std::string_view bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
        out += digits[group >> 18];
        out += digits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return out;
}

std::string KittyPicture::show(const pc::Frame& frame, const CellArea& area) {
    const bool moved = !placed_ || area.columns != area_.columns || area.rows != area_.rows ||
                       area.cell_width != area_.cell_width || area.cell_height != area_.cell_height;
    if (moved) {
        area_ = area;
        const auto pixels = [](int cells, int cell_size) {
            return static_cast<int>(std::min<long>(largest_side, long{cells} * cell_size));
        };
        placement_ =
            fit_picture(frame.width, frame.picture_height(), pixels(area.columns, area.cell_width),
                        pixels(area.rows, area.cell_height));
        surface_.assign(
            static_cast<size_t>(placement_.width) * static_cast<size_t>(placement_.height), 0);
        scaler_.invalidate();
        sent_.clear();
    }
    if (placement_.width <= 0 || placement_.height <= 0) return {};
    std::array<uint32_t, 256> colours;
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = pc::rgb888(frame.dac[i]);
    }
    Placement at_origin = placement_;
    at_origin.x = at_origin.y = 0;
    scaler_.draw(frame, colours, at_origin,
                 Surface{surface_.data(), placement_.width, placement_.height, placement_.width},
                 0);
    std::vector<uint8_t> rgb(3 * surface_.size());
    for (size_t i = 0; i < surface_.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(surface_[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(surface_[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(surface_[i]);
    }
    if (!moved && rgb == sent_) return {};
    const std::string payload = base64(deflated(rgb));
    sent_ = std::move(rgb);
    placed_ = true;

    // The cell the picture's corner lies in, and where in it.
    std::string out = "\x1b[?2026h\x1b[" + std::to_string(placement_.y / area.cell_height + 1) +
                      ";" + std::to_string(placement_.x / area.cell_width + 1) + "H";
    const std::string keys = "a=T,i=" + std::string(image_id) +
                             ",p=1,q=2,f=24,o=z,C=1,s=" + std::to_string(placement_.width) +
                             ",v=" + std::to_string(placement_.height) +
                             ",X=" + std::to_string(placement_.x % area.cell_width) +
                             ",Y=" + std::to_string(placement_.y % area.cell_height);
    for (size_t at = 0; at < payload.size() || at == 0; at += chunk_size) {
        const bool more = at + chunk_size < payload.size();
        out += "\x1b_G";
        out += at == 0 ? keys : std::string("a=T,q=2");
        out += more ? ",m=1;" : ",m=0;";
        out.append(payload, at, chunk_size);
        out += "\x1b\\";
    }
    out += "\x1b[?2026l";
    return out;
}

std::string KittyPicture::erase() {
    placed_ = false;
    return "\x1b_Ga=d,d=I,i=" + std::string(image_id) + ",q=2\x1b\\";
}

}  // namespace host
