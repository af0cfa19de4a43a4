#include "host/terminal/kitty_picture.hpp"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "host/picture/indexed_png.hpp"

namespace host {
namespace {

constexpr char image_id[] = "1";
// The payload is cut into chunks of at most this many base64 bytes.
constexpr size_t chunk_size = 4096;
// A window wider or higher than this gets the picture fitted into this much of it: more would
// cost memory and bytes and show nothing more.
constexpr long largest_side = 4096;
// A rectangle of at most this many pixels is also tried as deflated RGB.
constexpr size_t small_part = 1 << 16;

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

std::string kitty_command(const std::string& keys, std::string_view payload) {
    std::string out;
    size_t at = 0;
    do {
        const std::string_view chunk = payload.substr(at, chunk_size);
        out += "\x1b_G";
        out += keys;
        at += chunk.size();
        out += at < payload.size() ? ",m=1" : ",m=0";
        if (!chunk.empty()) out += ';';
        out += chunk;
        out += "\x1b\\";
    } while (at < payload.size());
    return out;
}

void KittyPicture::place(const pc::Frame& frame, const CellArea& area) {
    area_ = area;
    picture_width_ = frame.width;
    picture_height_ = frame.picture_height();
    const auto pixels = [](int cells, int cell_size) {
        return static_cast<int>(std::min<long>(largest_side, long{cells} * cell_size));
    };
    placement_ =
        fit_picture(frame.width, frame.picture_height(), pixels(area.columns, area.cell_width),
                    pixels(area.rows, area.cell_height));
    const size_t size =
        static_cast<size_t>(placement_.width) * static_cast<size_t>(placement_.height);
    picture_.assign(size, 0);
    indices_.assign(placement_.exact ? size : 0, 0);
    scaler_.invalidate();
    index_scaler_.invalidate();
}

void KittyPicture::draw(const pc::Frame& frame) {
    Placement at_origin = placement_;
    at_origin.x = at_origin.y = 0;
    const auto onto = [&](std::vector<uint32_t>& pixels) {
        return Surface{pixels.data(), placement_.width, placement_.height, placement_.width};
    };
    std::array<uint32_t, 256> colours;
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = pc::rgb888(frame.dac[i]);
    scaler_.draw(frame, colours, at_origin, onto(picture_), 0);
    if (placement_.exact) {
        for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint32_t>(i);
        index_scaler_.draw(frame, colours, at_origin, onto(indices_), 0);
    }
}

std::vector<KittyPicture::Rectangle> KittyPicture::changed(
    const std::vector<uint32_t>& shown) const {
    // Changed lines closer than this share a rectangle: a rectangle of its own costs more than
    // the unchanged lines between.
    constexpr int joined_gap = 16;
    const auto width = static_cast<size_t>(placement_.width);
    std::vector<Rectangle> parts;
    int right = -1;  // of the last part, its last column
    for (int y = 0; y < placement_.height; ++y) {
        const uint32_t* now = picture_.data() + static_cast<size_t>(y) * width;
        const uint32_t* before = shown.data() + static_cast<size_t>(y) * width;
        const auto first = std::mismatch(now, now + width, before).first;
        if (first == now + width) continue;
        const int left = static_cast<int>(first - now);
        int last = placement_.width - 1;
        while (now[last] == before[last]) --last;
        if (parts.empty() || y - (parts.back().y + parts.back().height) > joined_gap) {
            parts.push_back({left, y, 0, 0});
            right = last;
        }
        Rectangle& part = parts.back();
        const int part_left = std::min(part.x, left);
        right = std::max(right, last);
        part = {part_left, part.y, right - part_left + 1, y - part.y + 1};
    }
    return parts;
}

std::string KittyPicture::encoded(const pc::Frame& frame, const Rectangle& part,
                                  std::string& format) const {
    const auto width = static_cast<size_t>(placement_.width);
    const auto at = [&](int x, int y) {
        return static_cast<size_t>(part.y + y) * width + static_cast<size_t>(part.x + x);
    };
    // The size is given for a PNG too: a frame's edit without it covers the whole frame, and
    // a smaller PNG is then stretched over it.
    const std::string size =
        ",s=" + std::to_string(part.width) + ",v=" + std::to_string(part.height);
    const auto deflated_rgb = [&] {
        std::vector<uint8_t> rgb;
        rgb.reserve(3 * static_cast<size_t>(part.width) * static_cast<size_t>(part.height));
        for (int y = 0; y < part.height; ++y) {
            for (int x = 0; x < part.width; ++x) {
                const uint32_t pixel = picture_[at(x, y)];
                rgb.push_back(static_cast<uint8_t>(pixel >> 16));
                rgb.push_back(static_cast<uint8_t>(pixel >> 8));
                rgb.push_back(static_cast<uint8_t>(pixel));
            }
        }
        return deflated(rgb);
    };
    if (!placement_.exact) {
        format = "f=24,o=z" + size;
        return base64(deflated_rgb());
    }
    IndexedImage image;
    image.width = part.width;
    image.height = part.height;
    image.pixels.reserve(static_cast<size_t>(part.width) * static_cast<size_t>(part.height));
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            image.pixels.push_back(static_cast<uint8_t>(indices_[at(x, y)]));
        }
    }
    // The palette as far as the rectangle uses it: a small part pays for no more.
    image.palette_size = *std::max_element(image.pixels.begin(), image.pixels.end()) + 1;
    for (size_t i = 0; i < static_cast<size_t>(image.palette_size); ++i) {
        const uint32_t rgb = pc::rgb888(frame.dac[i]);
        image.palette[i] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb)};
    }
    const std::string png = indexed_png_bytes(image, PngPacking::smallest);
    // A small rectangle can cost less as deflated RGB than as a PNG with its chunks and palette.
    if (static_cast<size_t>(part.width) * static_cast<size_t>(part.height) <= small_part) {
        std::string rgb = deflated_rgb();
        if (rgb.size() < png.size()) {
            format = "f=24,o=z" + size;
            return base64(rgb);
        }
    }
    format = "f=100" + size;
    return base64(png);
}

std::string KittyPicture::show(const pc::Frame& frame, const CellArea& area) {
    if (shown_ == 0 || area.columns != area_.columns || area.rows != area_.rows ||
        area.cell_width != area_.cell_width || area.cell_height != area_.cell_height ||
        frame.width != picture_width_ || frame.picture_height() != picture_height_) {
        place(frame, area);
        shown_ = 0;
    }
    if (placement_.width <= 0 || placement_.height <= 0) return {};
    draw(frame);
    std::string format;
    std::string out = "\x1b[?2026h";
    if (shown_ == 0) {
        // The whole picture, at the cell its corner lies in and where in that cell; then the
        // two frames edited from here on, made as copies of it (each from one pixel the same).
        const Rectangle whole{0, 0, placement_.width, placement_.height};
        const std::string payload = encoded(frame, whole, format);
        out += "\x1b[" + std::to_string(placement_.y / area.cell_height + 1) + ";" +
               std::to_string(placement_.x / area.cell_width + 1) + "H";
        out += kitty_command("a=T,i=" + std::string(image_id) + ",p=1,q=2,C=1," + format +
                                 ",X=" + std::to_string(placement_.x % area.cell_width) +
                                 ",Y=" + std::to_string(placement_.y % area.cell_height),
                             payload);
        const std::string corner = base64(std::string_view(
            reinterpret_cast<const char*>(std::array<uint8_t, 3>{
                static_cast<uint8_t>(picture_[0] >> 16), static_cast<uint8_t>(picture_[0] >> 8),
                static_cast<uint8_t>(picture_[0])}
                                              .data()),
            3));
        for (int copy = 0; copy < 2; ++copy) {
            out +=
                kitty_command("a=f,i=" + std::string(image_id) + ",q=2,c=1,f=24,s=1,v=1", corner);
            frames_[static_cast<size_t>(copy)] = picture_;
        }
        shown_ = 1;
    } else {
        const std::vector<uint32_t>& on_show =
            frames_[static_cast<size_t>(shown_ == 1 ? 0 : shown_ - 2)];
        if (changed(on_show).empty()) return {};
        const int target = shown_ == 2 ? 3 : 2;
        std::vector<uint32_t>& edited = frames_[static_cast<size_t>(target - 2)];
        for (const Rectangle& part : changed(edited)) {
            const std::string payload = encoded(frame, part, format);
            out += kitty_command(
                "a=f,i=" + std::string(image_id) + ",q=2,r=" + std::to_string(target) +
                    ",x=" + std::to_string(part.x) + ",y=" + std::to_string(part.y) + "," + format,
                payload);
        }
        out += kitty_command("a=a,i=" + std::string(image_id) + ",q=2,c=" + std::to_string(target),
                             {});
        edited = picture_;
        shown_ = target;
    }
    out += "\x1b[?2026l";
    return out;
}

std::string KittyPicture::erase() {
    shown_ = 0;
    return kitty_command("a=d,d=I,i=" + std::string(image_id) + ",q=2", {});
}

}  // namespace host
