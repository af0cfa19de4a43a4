#include "host/terminal/kitty_picture.hpp"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "host/picture/indexed_png.hpp"
#include "host/terminal/kitty_command.hpp"

namespace host {
namespace {

constexpr char image_id[] = "1";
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

// One side of an image the terminal stretches `repeat` times over whole cells of `cell` pixels,
// at most `cells` of them, for a picture `length` pixels long to be shown from `from` or a
// little before: the first cell and how many, and in image pixels the margin before the
// picture and the whole length. None where the cells run out.
struct WholeCells {
    int first = 0, count = 0, margin = 0, length = 0;
};

std::optional<WholeCells> whole_cells(int from, int length, int repeat, int cell, int cells) {
    // The fewest pixels that are both whole cells and whole enlarged picture pixels.
    const long unit = std::lcm(long{cell}, long{repeat});
    for (int first = from / cell; first >= 0; --first) {
        const int margin = (from - first * cell) / repeat;
        const long span = (long{margin + length} * repeat + unit - 1) / unit * unit;
        if (first + span / cell <= cells) {
            return WholeCells{first, static_cast<int>(span / cell), margin,
                              static_cast<int>(span / repeat)};
        }
    }
    return std::nullopt;
}

// The side of the largest square blocks of one colour (of 2, 4 or 8 pixels, from the corner)
// that `frame`'s picture is made of; 1 where it is not.
int block_size(const pc::Frame& frame) {
    const int width = frame.width, height = frame.picture_height();
    const auto line = [&](int y) {
        return frame.pixels.data() +
               static_cast<size_t>(frame.lines_doubled ? 2 * y : y) * static_cast<size_t>(width);
    };
    int block = 1;
    for (int side = 2; side <= 8 && width % side == 0 && height % side == 0; side *= 2) {
        // The first line of each band of blocks in runs of `side`, and the band's other lines
        // as that one.
        for (int y = 0; y < height; y += side) {
            const uint8_t* first = line(y);
            for (int x = 0; x < width; ++x) {
                if (first[x] != first[x - x % side]) return block;
            }
            for (int below = 1; below < side; ++below) {
                if (std::memcmp(line(y + below), first, static_cast<size_t>(width)) != 0) {
                    return block;
                }
            }
        }
        block = side;
    }
    return block;
}

}  // namespace

bool enlarges_exactly(std::string_view name) {
    // kitty repeats pixels before 0.32.2 and interpolates linearly from there on; no other
    // terminal was measured to repeat them.
    constexpr std::string_view kitty = "kitty(";
    if (!name.starts_with(kitty) || !name.ends_with(')')) return false;
    name.remove_prefix(kitty.size());
    name.remove_suffix(1);
    constexpr std::array<int, 3> interpolating_from{0, 32, 2};
    std::array<int, 3> version{};
    for (size_t part = 0; part < version.size(); ++part) {
        const auto [end, error] =
            std::from_chars(name.data(), name.data() + name.size(), version[part]);
        if (error != std::errc{} || end == name.data()) return false;
        name.remove_prefix(static_cast<size_t>(end - name.data()));
        if (name.empty()) break;
        if (name.front() != '.' || part + 1 == version.size()) return false;
        name.remove_prefix(1);
    }
    return name.empty() && version < interpolating_from;
}

void KittyPicture::place(const pc::Frame& frame, const CellArea& area) {
    area_ = area;
    picture_width_ = frame.width;
    picture_height_ = frame.picture_height();
    const auto pixels = [](int cells, int cell_size) {
        return static_cast<int>(std::min<long>(largest_side, long{cells} * cell_size));
    };
    placement_ = fit_picture(picture_width_, picture_height_, pixels(area.columns, area.cell_width),
                             pixels(area.rows, area.cell_height));
    // Enlarged here: the image is the placed picture.
    layout_ = {placement_.width, placement_.height, placement_};
    layout_.picture.x = layout_.picture.y = 0;
    layout_.column = placement_.x / area.cell_width;
    layout_.row = placement_.y / area.cell_height;
    layout_.x_offset = placement_.x % area.cell_width;
    layout_.y_offset = placement_.y % area.cell_height;
    const bool blocks_count = terminal_enlarges_ && placement_.exact;
    block_ = blocks_count ? block_size(frame) : 1;
    image_block_ = 1;
    // Larger blocks need more cells to come out whole; smaller ones are tried where they run out.
    for (int block = block_; blocks_count && block >= 1; block /= 2) {
        const auto across = whole_cells(placement_.x, picture_width_ / block,
                                        placement_.repeat_x * block, area.cell_width, area.columns);
        const auto down = whole_cells(placement_.y, picture_height_ / block,
                                      placement_.repeat_y * block, area.cell_height, area.rows);
        if (across && down) {
            image_block_ = block;
            Placement own_size;
            own_size.x = across->margin;
            own_size.y = down->margin;
            own_size.width = picture_width_ / block;
            own_size.height = picture_height_ / block;
            own_size.exact = true;
            layout_ = {across->length, down->length, own_size, across->first, down->first, 0, 0,
                       across->count,  down->count};
            break;
        }
    }
    const size_t size = static_cast<size_t>(layout_.width) * static_cast<size_t>(layout_.height);
    image_.assign(size, 0);
    indices_.assign(placement_.exact ? size : 0, 0);
    scaler_.invalidate();
    index_scaler_.invalidate();
}

bool KittyPicture::draw(const pc::Frame& frame) {
    const pc::Frame& picture = image_block_ > 1 ? of_blocks(frame) : frame;
    const auto onto = [&](std::vector<uint32_t>& pixels) {
        return Surface{pixels.data(), layout_.width, layout_.height, layout_.width};
    };
    std::array<uint32_t, 256> colours;
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = pc::rgb888(frame.dac[i]);
    const bool changed = !scaler_.draw(picture, colours, layout_.picture, onto(image_), 0).empty();
    if (placement_.exact) {
        for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint32_t>(i);
        index_scaler_.draw(picture, colours, layout_.picture, onto(indices_), 0);
    }
    return changed;
}

const pc::Frame& KittyPicture::of_blocks(const pc::Frame& frame) {
    if (!blocks_) blocks_ = std::make_unique<pc::Frame>();
    pc::Frame& blocks = *blocks_;
    blocks.width = static_cast<uint16_t>(frame.width / image_block_);
    blocks.height = static_cast<uint16_t>(frame.picture_height() / image_block_);
    blocks.lines_doubled = false;
    blocks.graphics = frame.graphics;
    blocks.dac = frame.dac;
    for (int y = 0; y < blocks.height; ++y) {
        for (int x = 0; x < blocks.width; ++x) {
            blocks.pixels[static_cast<size_t>(y * blocks.width + x)] =
                frame.picture_at(x * image_block_, y * image_block_);
        }
    }
    return blocks;
}

std::vector<KittyPicture::Rectangle> KittyPicture::changed(
    const std::vector<uint32_t>& shown) const {
    // Changed lines closer than this share a rectangle: a rectangle of its own costs more than
    // the unchanged lines between.
    constexpr int joined_gap = 16;
    const auto width = static_cast<size_t>(layout_.width);
    std::vector<Rectangle> parts;
    int right = -1;  // of the last part, its last column
    for (int y = 0; y < layout_.height; ++y) {
        const uint32_t* now = image_.data() + static_cast<size_t>(y) * width;
        const uint32_t* before = shown.data() + static_cast<size_t>(y) * width;
        const auto first = std::mismatch(now, now + width, before).first;
        if (first == now + width) continue;
        const int left = static_cast<int>(first - now);
        int last = layout_.width - 1;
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
    const auto width = static_cast<size_t>(layout_.width);
    const auto at = [&](int x, int y) {
        return static_cast<size_t>(part.y + y) * width + static_cast<size_t>(part.x + x);
    };
    // The size is given for a PNG too: a frame's edit without it covers the whole frame, and
    // a smaller PNG is then stretched over it.
    std::string size = ",s=";
    size += std::to_string(part.width);
    size += ",v=";
    size += std::to_string(part.height);
    const Placement& picture = layout_.picture;
    const bool with_margins = part.x < picture.x || part.y < picture.y ||
                              part.x + part.width > picture.x + picture.width ||
                              part.y + part.height > picture.y + picture.height;
    // Deflated RGB, or RGBA with what lies outside the picture transparent.
    const auto deflated_pixels = [&](bool alpha) {
        std::vector<uint8_t> bytes;
        bytes.reserve((alpha ? 4 : 3) * static_cast<size_t>(part.width) *
                      static_cast<size_t>(part.height));
        for (int y = 0; y < part.height; ++y) {
            for (int x = 0; x < part.width; ++x) {
                const uint32_t pixel = image_[at(x, y)];
                bytes.push_back(static_cast<uint8_t>(pixel >> 16));
                bytes.push_back(static_cast<uint8_t>(pixel >> 8));
                bytes.push_back(static_cast<uint8_t>(pixel));
                if (alpha) {
                    const int image_x = part.x + x, image_y = part.y + y;
                    const bool inside = image_x >= picture.x && image_y >= picture.y &&
                                        image_x < picture.x + picture.width &&
                                        image_y < picture.y + picture.height;
                    bytes.push_back(inside ? 0xFF : 0);
                }
            }
        }
        return deflated(bytes);
    };
    if (with_margins) {
        format = "f=32,o=z" + size;
        return base64(deflated_pixels(true));
    }
    if (!placement_.exact) {
        format = "f=24,o=z" + size;
        return base64(deflated_pixels(false));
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
        std::string rgb = deflated_pixels(false);
        if (rgb.size() < png.size()) {
            format = "f=24,o=z" + size;
            return base64(rgb);
        }
    }
    format = "f=100" + size;
    return base64(png);
}

std::string KittyPicture::show(const pc::Frame& frame, const CellArea& area) {
    // A picture whose blocks change size is sent anew where the terminal enlarges it.
    std::string replaced;
    if (shown_ == 0 || area.columns != area_.columns || area.rows != area_.rows ||
        area.cell_width != area_.cell_width || area.cell_height != area_.cell_height ||
        frame.width != picture_width_ || frame.picture_height() != picture_height_ ||
        (terminal_enlarges_ && placement_.exact && block_size(frame) != block_)) {
        place(frame, area);
        // The image on show goes first, and its frames with it: sent again under the same id,
        // they would stay and be shown.
        if (shown_ != 0) replaced = erase();
    }
    if (placement_.width <= 0 || placement_.height <= 0) return replaced;
    // After every show the frame on show is the image as drawn: where nothing is drawn anew,
    // there is nothing to send.
    const bool drawn_anew = draw(frame);
    std::string format;
    std::string out = "\x1b[?2026h";
    out += replaced;
    if (shown_ == 0) {
        // The whole image, at the cell its corner lies in and where in that cell, or stretched
        // over its cells; then the two frames edited from here on, made as copies of it (each
        // from one pixel of the picture the same).
        const Rectangle whole{0, 0, layout_.width, layout_.height};
        const std::string payload = encoded(frame, whole, format);
        out += black_screen;
        out += "\x1b[" + std::to_string(layout_.row + 1) + ";" +
               std::to_string(layout_.column + 1) + "H";
        std::string keys = "a=T,i=" + std::string(image_id) + ",p=1,q=2,C=1," + format;
        if (layout_.columns > 0) {
            keys += ",c=" + std::to_string(layout_.columns) + ",r=" + std::to_string(layout_.rows);
        } else {
            keys +=
                ",X=" + std::to_string(layout_.x_offset) + ",Y=" + std::to_string(layout_.y_offset);
        }
        out += kitty_command(keys, payload);
        const Placement& picture = layout_.picture;
        const uint32_t corner_pixel =
            image_[static_cast<size_t>(picture.y) * static_cast<size_t>(layout_.width) +
                   static_cast<size_t>(picture.x)];
        const std::array<uint8_t, 3> corner_rgb{static_cast<uint8_t>(corner_pixel >> 16),
                                                static_cast<uint8_t>(corner_pixel >> 8),
                                                static_cast<uint8_t>(corner_pixel)};
        const std::string corner = base64(
            std::string_view(reinterpret_cast<const char*>(corner_rgb.data()), corner_rgb.size()));
        for (int copy = 0; copy < 2; ++copy) {
            out += kitty_command("a=f,i=" + std::string(image_id) + ",q=2,c=1,f=24,s=1,v=1,x=" +
                                     std::to_string(picture.x) + ",y=" + std::to_string(picture.y),
                                 corner);
            frames_[static_cast<size_t>(copy)] = image_;
        }
        shown_ = 1;
    } else {
        const std::vector<uint32_t>& on_show =
            frames_[static_cast<size_t>(shown_ == 1 ? 0 : shown_ - 2)];
        if (!drawn_anew || changed(on_show).empty()) return {};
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
        edited = image_;
        shown_ = target;
    }
    out += "\x1b[?2026l";
    return out;
}

int KittyPicture::last_row() const {
    if (placement_.height <= 0 || area_.cell_height <= 0) return -1;
    if (layout_.rows > 0) return layout_.row + layout_.rows - 1;
    return layout_.row + (layout_.y_offset + layout_.height - 1) / area_.cell_height;
}

std::string KittyPicture::erase() {
    shown_ = 0;
    return kitty_command("a=d,d=I,i=" + std::string(image_id) + ",q=2", {});
}

}  // namespace host
