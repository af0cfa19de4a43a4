#include "host/terminal/kitty_picture.hpp"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "host/picture/changed_area.hpp"
#include "host/terminal/kitty_command.hpp"
#include "host/terminal/kitty_shared_memory.hpp"

namespace host {
namespace {

constexpr char image_id[] = "1";
// A window wider or higher than this gets the picture fitted into this much of it: more would
// cost memory and bytes and show nothing more.
constexpr long largest_side = 4096;
// A rectangle of at most this many pixels is also tried as deflated RGB.
constexpr size_t small_part = 1 << 16;
// The terminal takes a picture from shared memory as it reads the commands, which it may do a
// refresh or two after it was given them: so many may wait for it.
constexpr size_t most_untaken = 3;
// A terminal that has not taken a refresh's data in time so many times is handed large
// rectangles in shared memory from then on: a few times at the start (the whole picture, a
// resize) are no sign.
constexpr int times_behind_before_handing_over = 10;
// A terminal that has not taken a picture from shared memory after this long takes none.
constexpr auto longest_wait_for_shared_memory = std::chrono::seconds(5);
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
    // Only the sharp fit is drawn: an exact enlargement is sent straight from the picture.
    image_.assign(placement_.exact
                      ? 0
                      : static_cast<size_t>(layout_.width) * static_cast<size_t>(layout_.height),
                  0);
    scaler_.invalidate();
    on_show_ = {};
    lost_ = false;
}

void KittyPicture::take(const pc::Frame& frame) {
    Source& source = source_;
    source.width = picture_width_ / image_block_;
    source.height = picture_height_ / image_block_;
    source.pixels.resize(static_cast<size_t>(source.width) * static_cast<size_t>(source.height));
    for (int y = 0; y < source.height; ++y) {
        uint8_t* line = &source.pixels[static_cast<size_t>(y) * static_cast<size_t>(source.width)];
        for (int x = 0; x < source.width; ++x) {
            line[x] = frame.picture_at(x * image_block_, y * image_block_);
        }
    }
    source.colours = pc::rgb888_palette(frame.dac);
    if (!placement_.exact) {
        scaler_.draw(frame, source.colours, layout_.picture,
                     Surface{image_.data(), layout_.width, layout_.height, layout_.width}, 0);
    }
}

std::pair<int, int> KittyPicture::image_span(int from, int to, bool across) const {
    const Placement& picture = layout_.picture;
    const int start = across ? picture.x : picture.y;
    const long length = across ? picture.width : picture.height;
    const long source = across ? source_.width : source_.height;
    if (picture.exact) {
        const int repeat = static_cast<int>(length / source);
        return {start + from * repeat, start + to * repeat};
    }
    // A pixel of the sharp fit shows the picture pixel it starts in, blended with the next one
    // where it straddles their edge: from the one the first starts in to the one the last
    // ends in.
    const auto image_pixel = [&](long pixel, bool up) {
        const long scaled = pixel * length;
        return start + static_cast<int>(up ? (scaled + source - 1) / source : scaled / source);
    };
    return {image_pixel(from, false), image_pixel(to, true)};
}

std::vector<KittyPicture::Rectangle> KittyPicture::changed(const Source& shown) const {
    const Source& now = source_;
    const auto width = static_cast<size_t>(now.width);
    const bool same_colours = shown.colours == now.colours;
    const bool comparable = shown.pixels.size() == now.pixels.size();
    // Changed lines closer than this (16 lines of the image) share a rectangle: a rectangle of
    // its own costs more than the unchanged lines between.
    const int joined_gap = std::max(1, 16 * now.height / std::max(layout_.picture.height, 1));
    const auto parts = changed_rectangles(now.width, now.height, joined_gap, [&](int y) {
        const uint8_t* line = &now.pixels[static_cast<size_t>(y) * width];
        const uint8_t* before =
            comparable ? &shown.pixels[static_cast<size_t>(y) * width] : nullptr;
        return [&now, &shown, line, before, same_colours](int x) {
            if (before == nullptr) return false;  // against a picture of another size
            return same_colours ? line[x] == before[x]
                                : now.colours[line[x]] == shown.colours[before[x]];
        };
    });
    std::vector<Rectangle> rectangles;
    for (const ChangedRectangle& part : parts) {
        const auto [x0, x1] = image_span(part.left, part.right, true);
        const auto [y0, y1] = image_span(part.top, part.bottom, false);
        rectangles.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    return rectangles;
}

template <class Rows>
void KittyPicture::exact_rows(const Rectangle& part, QuickPng::Pixels kind, Rows& rows) const {
    const Placement& picture = layout_.picture;
    const int repeat_x = picture.width / source_.width, repeat_y = picture.height / source_.height;
    const size_t pixel_size = kind == QuickPng::Pixels::indexed ? 1
                              : kind == QuickPng::Pixels::rgb   ? 3
                                                                : 4;
    std::vector<uint8_t> row(pixel_size * static_cast<size_t>(part.width));
    // The picture's columns the rectangle shows, to tell whether two lines show the same.
    const int first_x = std::max(0, (part.x - picture.x) / repeat_x);
    const int last_x =
        std::min(source_.width, (part.x + part.width - picture.x + repeat_x - 1) / repeat_x);
    const auto line_at = [&](int line) {
        return &source_.pixels[static_cast<size_t>(line) * static_cast<size_t>(source_.width)];
    };
    int last_line = -2;  // of the row before; -1 outside the picture
    for (int y = part.y; y < part.y + part.height; ++y) {
        const int line_y = y - picture.y;
        const int line = line_y >= 0 && line_y < picture.height ? line_y / repeat_y : -1;
        if (line == last_line || (line >= 0 && last_line >= 0 && first_x < last_x &&
                                  std::memcmp(line_at(line) + first_x, line_at(last_line) + first_x,
                                              static_cast<size_t>(last_x - first_x)) == 0)) {
            rows.same_row();
            last_line = line;
            continue;
        }
        last_line = line;
        for (int x = part.x; x < part.x + part.width; ++x) {
            const int column_x = x - picture.x;
            const bool inside = line >= 0 && column_x >= 0 && column_x < picture.width;
            const uint8_t index = inside ? line_at(line)[column_x / repeat_x] : 0;
            uint8_t* pixel = &row[pixel_size * static_cast<size_t>(x - part.x)];
            if (pixel_size == 1) {
                *pixel = index;
                continue;
            }
            const uint32_t colour = source_.colours[index];
            pixel[0] = static_cast<uint8_t>(colour >> 16);
            pixel[1] = static_cast<uint8_t>(colour >> 8);
            pixel[2] = static_cast<uint8_t>(colour);
            if (pixel_size == 4) pixel[3] = inside ? 0xFF : 0;
        }
        rows.row(row.data());
    }
}

template <class Rows>
void KittyPicture::fitted_rows(const Rectangle& part, Rows& rows) const {
    std::vector<uint8_t> row(3 * static_cast<size_t>(part.width));
    const auto line_at = [&](int y) {
        return &image_[static_cast<size_t>(y) * static_cast<size_t>(layout_.width) +
                       static_cast<size_t>(part.x)];
    };
    const size_t bytes = static_cast<size_t>(part.width) * sizeof(uint32_t);
    for (int y = part.y; y < part.y + part.height; ++y) {
        const uint32_t* line = line_at(y);
        if (y > part.y && std::memcmp(line, line_at(y - 1), bytes) == 0) {
            rows.same_row();
            continue;
        }
        for (size_t x = 0; x < static_cast<size_t>(part.width); ++x) {
            row[3 * x] = static_cast<uint8_t>(line[x] >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(line[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(line[x]);
        }
        rows.row(row.data());
    }
}

std::string KittyPicture::deflated_rgb(const Rectangle& part) const {
    const Placement& picture = layout_.picture;
    std::vector<uint8_t> bytes;
    bytes.reserve(3 * static_cast<size_t>(part.width) * static_cast<size_t>(part.height));
    for (int y = part.y; y < part.y + part.height; ++y) {
        for (int x = part.x; x < part.x + part.width; ++x) {
            const uint32_t colour =
                picture.exact
                    ? source_.colours[source_.pixels[static_cast<size_t>(
                          (y - picture.y) * source_.height / picture.height * source_.width +
                          (x - picture.x) * source_.width / picture.width)]]
                    : image_[static_cast<size_t>(y) * static_cast<size_t>(layout_.width) +
                             static_cast<size_t>(x)];
            bytes.insert(bytes.end(),
                         {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                          static_cast<uint8_t>(colour)});
        }
    }
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, bytes.data(),
                  static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw std::runtime_error("the picture could not be compressed for the terminal");
    }
    out.resize(size);
    return out;
}

bool KittyPicture::reaches_margins(const Rectangle& part) const {
    const Placement& picture = layout_.picture;
    return part.x < picture.x || part.y < picture.y ||
           part.x + part.width > picture.x + picture.width ||
           part.y + part.height > picture.y + picture.height;
}

KittyPicture::Payload KittyPicture::encoded(const Rectangle& part) {
    // The size is given for a PNG too: a frame's edit without it covers the whole frame, and a
    // smaller PNG is then stretched over it.
    const std::string size =
        ",s=" + std::to_string(part.width) + ",v=" + std::to_string(part.height);
    if (reaches_margins(part)) return {"f=100" + size, base64(margins_png(part))};
    const bool small =
        static_cast<size_t>(part.width) * static_cast<size_t>(part.height) <= small_part;
    // A large one is handed over as it is, once the terminal has fallen behind the data and
    // where it takes shared memory: it has nothing to unpack.
    if (shared_ && handing_over_ && !small) {
        if (std::string name = shared_rgb(part); !name.empty()) {
            return {"t=s,f=24" + size, base64(name)};
        }
    }
    std::string png = layout_.picture.exact ? indexed_png(part) : fitted_png(part);
    // A small rectangle can cost less as deflated RGB than as a PNG with its chunks and
    // palette.
    if (small) {
        std::string rgb = deflated_rgb(part);
        if (rgb.size() < png.size()) return {"f=24,o=z" + size, base64(rgb)};
    }
    return {"f=100" + size, base64(png)};
}

std::string KittyPicture::shared_rgb(const Rectangle& part) {
    const size_t row_size = 3 * static_cast<size_t>(part.width);
    shared_->start(row_size);
    if (layout_.picture.exact) {
        exact_rows(part, QuickPng::Pixels::rgb, *shared_);
    } else {
        fitted_rows(part, *shared_);
    }
    return shared_->finish();
}

std::string KittyPicture::margins_png(const Rectangle& part) const {
    QuickPng png(part.width, part.height, QuickPng::Pixels::rgba);
    exact_rows(part, QuickPng::Pixels::rgba, png);
    return png.finish();
}

std::string KittyPicture::fitted_png(const Rectangle& part) const {
    QuickPng png(part.width, part.height, QuickPng::Pixels::rgb);
    fitted_rows(part, png);
    return png.finish();
}

std::string KittyPicture::indexed_png(const Rectangle& part) const {
    const Placement& picture = layout_.picture;
    // The palette as far as the rectangle uses it: a small part pays for no more.
    const auto [x0, y0] = std::pair{(part.x - picture.x) * source_.width / picture.width,
                                    (part.y - picture.y) * source_.height / picture.height};
    const auto [x1, y1] =
        std::pair{(part.x + part.width - picture.x) * source_.width / picture.width,
                  (part.y + part.height - picture.y) * source_.height / picture.height};
    int palette_size = 1;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* line =
            &source_.pixels[static_cast<size_t>(y) * static_cast<size_t>(source_.width)];
        palette_size = std::max(palette_size, *std::max_element(line + x0, line + x1) + 1);
    }
    QuickPng png(part.width, part.height, QuickPng::Pixels::indexed, source_.colours.data(),
                 palette_size);
    exact_rows(part, QuickPng::Pixels::indexed, png);
    return png.finish();
}

std::string KittyPicture::command(const std::string& keys, std::string_view payload,
                                  bool placing) const {
    std::string sent = kitty_command(keys, payload);
    if (!through_tmux_) return sent;
    // tmux does not move the outer cursor for what it passes through: each chunk goes from
    // the image's cell there, the cursor put back after it.
    const std::string from =
        "\x1b"
        "7\x1b[" +
        std::to_string(pane_row_ + layout_.row + 1) + ";" +
        std::to_string(pane_column_ + layout_.column + 1) + "H";
    std::string out;
    for (size_t at = 0; at < sent.size();) {
        const size_t end = sent.find("\x1b\\", at) + 2;
        const std::string_view chunk = std::string_view(sent).substr(at, end - at);
        out += tmux_passthrough(placing ? from + std::string(chunk) +
                                              "\x1b"
                                              "8"
                                        : chunk);
        at = end;
    }
    return out;
}

bool KittyPicture::needs_placing(const pc::Frame& frame, const CellArea& area) const {
    // A picture whose blocks change size is sent anew where the terminal enlarges it.
    return !placed_ || area.columns != area_.columns || area.rows != area_.rows ||
           area.cell_width != area_.cell_width || area.cell_height != area_.cell_height ||
           frame.width != picture_width_ || frame.picture_height() != picture_height_ ||
           (terminal_enlarges_ && placement_.exact && block_size(frame) != block_) || lost_;
}

std::string KittyPicture::show(const pc::Frame& frame, const CellArea& area) {
    std::string replaced;
    if (needs_placing(frame, area)) {
        place(frame, area);
        // The image on show goes first, and its frames with it: sent again under the same id,
        // they would stay and be shown.
        if (placed_) replaced = erase();
    }
    if (placement_.width <= 0 || placement_.height <= 0) return replaced;
    take(frame);
    const std::string update = placed_ ? changes_sent() : whole_sent();
    // Where nothing changed (and so nothing was replaced), there is nothing to send.
    if (update.empty()) return {};
    return "\x1b[?2026h" + replaced + update + "\x1b[?2026l";
}

std::string KittyPicture::whole_sent() {
    // The whole image, at the cell its corner lies in and where in that cell, or stretched over
    // its cells; then the frame edited from here on, made as a copy of it, and shown.
    const Payload whole = encoded({0, 0, layout_.width, layout_.height});
    std::string out(black_screen);
    out +=
        "\x1b[" + std::to_string(layout_.row + 1) + ";" + std::to_string(layout_.column + 1) + "H";
    std::string keys = "a=T,i=" + std::string(image_id) + ",p=1,q=2,C=1," + whole.keys;
    if (layout_.columns > 0) {
        keys += ",c=" + std::to_string(layout_.columns) + ",r=" + std::to_string(layout_.rows);
    } else {
        keys += ",X=" + std::to_string(layout_.x_offset) + ",Y=" + std::to_string(layout_.y_offset);
    }
    out += command(keys, whole.data, true);
    out += second_frame();
    out += command("a=a,i=" + std::string(image_id) + ",q=2,c=2", {});
    on_show_ = source_;
    placed_ = true;
    return out;
}

std::string KittyPicture::second_frame() const {
    // A frame needs data of its own: one pixel of the picture, the same as the first frame's.
    const Placement& picture = layout_.picture;
    const uint32_t colour = source_.colours[source_.pixels[0]];
    const std::array<uint8_t, 3> rgb{static_cast<uint8_t>(colour >> 16),
                                     static_cast<uint8_t>(colour >> 8),
                                     static_cast<uint8_t>(colour)};
    return command("a=f,i=" + std::string(image_id) + ",q=2,c=1,f=24,s=1,v=1,x=" +
                       std::to_string(picture.x) + ",y=" + std::to_string(picture.y),
                   base64(std::string_view(reinterpret_cast<const char*>(rgb.data()), rgb.size())));
}

std::string KittyPicture::changes_sent() {
    // The frame on show is the picture as it was last shown.
    std::string out;
    for (const Rectangle& part : changed(on_show_)) {
        const Payload edit = encoded(part);
        // Overwritten, not blended: kitty blends a PNG's pixels (which it holds as RGBA) one by
        // one otherwise. Later kitty reads the overwrite from C, earlier from X.
        out += command("a=f,i=" + std::string(image_id) +
                           ",q=2,X=1,C=1,r=2,x=" + std::to_string(part.x) +
                           ",y=" + std::to_string(part.y) + "," + edit.keys,
                       edit.data);
    }
    on_show_ = source_;
    return out;
}

int KittyPicture::last_row() const {
    if (placement_.height <= 0 || area_.cell_height <= 0) return -1;
    if (layout_.rows > 0) return layout_.row + layout_.rows - 1;
    return layout_.row + (layout_.y_offset + layout_.height - 1) / area_.cell_height;
}

void KittyPicture::use_shared_memory() {
    shared_ = std::make_unique<KittySharedMemory>();
}

void KittyPicture::fell_behind() {
    if (shared_ && ++times_behind_ >= times_behind_before_handing_over) handing_over_ = true;
}

bool KittyPicture::taken() {
    if (!shared_ || shared_->untaken() <= most_untaken) {
        waiting_since_.reset();
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!waiting_since_) waiting_since_ = now;
    if (now - *waiting_since_ < longest_wait_for_shared_memory) return false;
    // A terminal that takes no more of it: what it has not taken is unlinked, and what it shows
    // is not known, so the picture is sent whole, as data.
    shared_.reset();
    waiting_since_.reset();
    lost_ = true;
    return true;
}

std::string KittyPicture::erase() {
    placed_ = false;
    // What the terminal has not taken yet shows nothing once the picture is deleted.
    if (shared_) shared_->give_up();
    return command("a=d,d=I,i=" + std::string(image_id) + ",q=2", {});
}

}  // namespace host
