#include "host/terminal/sixel_picture.hpp"

#include <algorithm>

#include "host/picture/picture_fit.hpp"

namespace host {
namespace {

// Without the terminal's own limit, a picture no wider or higher than this.
constexpr long largest_side = 4096;

// Where each of `count` screen pixels takes its picture pixel from, of `source`: whole blocks
// of `repeat` where the enlargement is exact, else the nearest.
std::vector<int> sources(int count, int source, int repeat, bool exact) {
    std::vector<int> from(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        from[static_cast<size_t>(i)] =
            exact
                ? i / repeat
                : std::min(source - 1, static_cast<int>((long{2 * i + 1} * source) / (2L * count)));
    }
    return from;
}

// A DAC component (0 to 63) as the percentage a sixel colour register takes.
int percent(uint8_t component) {
    return (component * 100 + 31) / 63;
}

// `count` sixels `sixel` in a row, repeated by the run-length introducer where that is shorter.
void put_run(std::string& out, int count, char sixel) {
    if (count > 3) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(static_cast<size_t>(count), sixel);
    }
}

}  // namespace

SixelPicture::Size SixelPicture::room(const CellArea& area) const {
    // The last row stays free: an image that reached it would scroll the screen.
    const auto within = [](long pixels, int largest) {
        return static_cast<int>(std::min<long>(largest > 0 ? largest : largest_side, pixels));
    };
    return {within(long{area.columns} * area.cell_width, largest_width_),
            within(long{area.rows - 1} * area.cell_height, largest_height_)};
}

bool SixelPicture::holds(const pc::Frame& frame, const CellArea& area) const {
    const Size space = room(area);
    return space.width >= frame.width && space.height >= frame.picture_height();
}

void SixelPicture::place(const pc::Frame& frame, const CellArea& area) {
    area_ = area;
    picture_width_ = frame.width;
    picture_height_ = frame.picture_height();
    const Size space = room(area);
    const Placement p = fit_picture(picture_width_, picture_height_, space.width, space.height);
    column_ = p.x / std::max(area.cell_width, 1);
    row_ = p.y / std::max(area.cell_height, 1);
    width_ = p.width;
    height_ = p.height;
    source_x_ = sources(width_, picture_width_, p.repeat_x, p.exact);
    source_y_ = sources(height_, picture_height_, p.repeat_y, p.exact);
    shown_.clear();
    placed_ = true;
}

std::string SixelPicture::image(const pc::Frame& frame, const Span& rows_of,
                                const Span& columns_of) const {
    const auto stride = static_cast<size_t>(width_);
    const int top = rows_of.from, bottom = rows_of.to;
    const auto left = static_cast<size_t>(columns_of.from);
    const auto width = static_cast<size_t>(columns_of.to - columns_of.from);
    std::string out =
        "\x1bP0;1q\"1;1;" + std::to_string(width) + ";" + std::to_string(bottom - top);
    std::array<bool, 256> used{};
    for (int y = top; y < bottom; ++y) {
        const uint8_t* line = &next_[static_cast<size_t>(y) * stride + left];
        for (size_t x = 0; x < width; ++x) used[line[x]] = true;
    }
    for (size_t c = 0; c < used.size(); ++c) {
        if (!used[c]) continue;
        const pc::DacEntry& e = frame.dac[c];
        for (const auto& [part, number] :
             {std::pair{"#", static_cast<int>(c)}, std::pair{";2;", percent(e.red)},
              std::pair{";", percent(e.green)}, std::pair{";", percent(e.blue)}}) {
            out += part;
            out += std::to_string(number);
        }
    }
    // Each colour's sixels across a band, side by side: slot[c] is its line, -1 where the
    // colour is not in the band.
    std::array<int, 256> slot;
    std::vector<uint8_t> lines;
    std::vector<int> colours;
    for (int band = top; band < bottom; band += 6) {
        const int rows = std::min(6, bottom - band);
        slot.fill(-1);
        colours.clear();
        lines.clear();
        for (int r = 0; r < rows; ++r) {
            const uint8_t* line = &next_[static_cast<size_t>(band + r) * stride + left];
            for (size_t x = 0; x < width; ++x) {
                int& at = slot[line[x]];
                if (at < 0) {
                    at = static_cast<int>(colours.size());
                    colours.push_back(line[x]);
                    lines.resize(lines.size() + width, 0);
                }
                lines[static_cast<size_t>(at) * width + x] |= static_cast<uint8_t>(1 << r);
            }
        }
        std::sort(colours.begin(), colours.end());
        for (size_t i = 0; i < colours.size(); ++i) {
            if (i > 0) out += '$';
            out += '#';
            out += std::to_string(colours[i]);
            const uint8_t* bits =
                &lines[static_cast<size_t>(slot[static_cast<size_t>(colours[i])]) * width];
            size_t x = 0;
            // A blank end is left out.
            size_t end = width;
            while (end > 0 && bits[end - 1] == 0) --end;
            while (x < end) {
                size_t run = 1;
                while (x + run < end && bits[x + run] == bits[x]) ++run;
                put_run(out, static_cast<int>(run), static_cast<char>('?' + bits[x]));
                x += run;
            }
        }
        out += '-';
    }
    out += "\x1b\\";
    return out;
}

std::string SixelPicture::show(const pc::Frame& frame, const CellArea& area) {
    if (!placed_ || area.columns != area_.columns || area.rows != area_.rows ||
        area.cell_width != area_.cell_width || area.cell_height != area_.cell_height ||
        frame.width != picture_width_ || frame.picture_height() != picture_height_) {
        place(frame, area);
    }
    if (width_ <= 0 || height_ <= 0 || area.cell_height <= 0) return {};
    const auto width = static_cast<size_t>(width_);
    next_.resize(width * static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        uint8_t* line = &next_[static_cast<size_t>(y) * width];
        const int source_line = source_y_[static_cast<size_t>(y)];
        for (size_t x = 0; x < width; ++x) line[x] = frame.picture_at(source_x_[x], source_line);
    }
    const bool placed_anew = shown_.empty();
    const bool everything = shown_.size() != next_.size() || shown_dac_ != frame.dac;
    // Each row of cells whose pixels changed, runs of them as one image each.
    const int cell_height = area.cell_height;
    const auto row_changed = [&](int row) {
        const size_t from = static_cast<size_t>(row * cell_height) * width;
        const size_t to = std::min(next_.size(), from + static_cast<size_t>(cell_height) * width);
        return everything || !std::equal(next_.begin() + static_cast<long>(from),
                                         next_.begin() + static_cast<long>(to),
                                         shown_.begin() + static_cast<long>(from));
    };
    const int rows = (height_ + cell_height - 1) / cell_height;
    std::string out(placed_anew ? black_screen : "");
    for (int row = 0; row < rows;) {
        if (!row_changed(row)) {
            ++row;
            continue;
        }
        int end = row + 1;
        while (end < rows && row_changed(end)) ++end;
        // The columns of cells that changed in those rows.
        const Span lines{row * cell_height, std::min(height_, end * cell_height)};
        size_t left = everything ? 0 : width, right = everything ? width : 0;
        for (int y = lines.from; y < lines.to && (left > 0 || right < width); ++y) {
            const uint8_t* now = &next_[static_cast<size_t>(y) * width];
            const uint8_t* before = &shown_[static_cast<size_t>(y) * width];
            size_t first = 0, last = width;
            while (first < width && now[first] == before[first]) ++first;
            if (first == width) continue;
            while (now[last - 1] == before[last - 1]) --last;
            left = std::min(left, first);
            right = std::max(right, last);
        }
        const auto cell_width = static_cast<size_t>(area.cell_width);
        const Span columns{
            static_cast<int>(left / cell_width * cell_width),
            static_cast<int>(std::min(width, (right + cell_width - 1) / cell_width * cell_width))};
        out += "\x1b[" + std::to_string(row_ + row + 1) + ";" +
               std::to_string(column_ + columns.from / area.cell_width + 1) + "H";
        out += image(frame, lines, columns);
        row = end;
    }
    shown_ = next_;
    shown_dac_ = frame.dac;
    if (out.empty()) return {};
    return "\x1b[?2026h" + out + "\x1b[?2026l";
}

}  // namespace host
