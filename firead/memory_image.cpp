// The initialised part of the image: the notice ahead of the code and the advertisement line.
#include "firead/memory_image.hpp"

#include <string_view>

namespace firead {
namespace {

// Fills a fixed-size byte run from texts and repeated bytes; a wrong total fails to compile.
template <typename Byte, std::size_t Size>
class RunFiller {
  public:
    constexpr RunFiller& text(std::string_view words) {
        for (const char ch : words) put(static_cast<Byte>(ch));
        return *this;
    }
    constexpr RunFiller& repeat(uint8_t value, std::size_t count) {
        for (std::size_t n = 0; n < count; ++n) put(static_cast<Byte>(value));
        return *this;
    }
    constexpr std::array<Byte, Size> done() const {
        if (used_ != Size) throw "run not filled to its size";
        return bytes_;
    }

  private:
    constexpr void put(Byte value) {
        if (used_ == Size) throw "run overfilled";
        bytes_[used_++] = value;
    }
    std::array<Byte, Size> bytes_{};
    std::size_t used_ = 0;
};

constexpr bool printable_without_edge_spaces(std::string_view words) {
    for (const char ch : words)
        if (ch < 0x20 || ch > 0x7E) return false;
    return !words.empty() && words.front() != ' ' && words.back() != ' ';
}

// A TYPE of the executable shows these three lines and stops at the 1Ah.
constexpr std::string_view notice_lines[] = {
    "Fire ad, v1.0.",
    "Advertisement for Ember Hollow BBS at 555-0142, open all night long.",
    "Listing this file shows you only this notice.",
};
static_assert(notice_lines[0].size() == 14 && notice_lines[1].size() == 68 &&
              notice_lines[2].size() == 45);

constexpr std::array<uint8_t, notice_size> notice_block() {
    return RunFiller<uint8_t, notice_size>{}
        .repeat(0xE9, 1)
        .repeat(0xFC, 1)
        .repeat(0x00, 1)
        .text(notice_lines[0])
        .repeat(' ', 32)
        .text(notice_lines[1])
        .repeat(' ', 12)
        .text(notice_lines[2])
        .repeat(0x1A, 1)
        .repeat(0xFF, 5)
        .repeat(0x00, 76)
        .done();
}

// Name, number and network; offers; affiliations; software; notice; credits; greetings.
constexpr std::string_view ad_segments[] = {
    "EMBER HOLLOW BBS * 555-0142 * CinderNet #7",
    "Hot file areas, busy message echoes, door games, and a sysop who answers",
    "Hub of the Cinder Ring network",
    "Running Pyrewick BBS v1.2.0",
    "Be kind online",
    "Fire and scroller by the Ember Hollow night shift",
    "Greetings to every caller who keeps the modem warm and the sysop awake after midnight",
};
constexpr std::size_t ad_segment_lengths[] = {42, 72, 30, 27, 14, 49, 85};
constexpr std::string_view ad_separator = "   -   ";

constexpr bool ad_segments_fit() {
    for (std::size_t n = 0; n < std::size(ad_segments); ++n)
        if (ad_segments[n].size() != ad_segment_lengths[n] ||
            !printable_without_edge_spaces(ad_segments[n]))
            return false;
    return true;
}
static_assert(std::size(ad_segments) == std::size(ad_segment_lengths) && ad_segments_fit());

// Blank lead-in and tail: character 0 is never drawn, and the window at the wrap shows nothing.
constexpr std::array<char, ad_text_length> ad_text() {
    RunFiller<char, ad_text_length> line;
    line.repeat(' ', 14);
    for (std::size_t n = 0; n < std::size(ad_segments); ++n) {
        if (n > 0) line.text(ad_separator);
        line.text(ad_segments[n]);
    }
    return line.repeat(' ', 11).done();
}

// Any value serves; a fixed one makes every run burn alike.
constexpr uint32_t initial_fire_seed = 0x46495245;

}  // namespace

constinit MemoryImage memory_image{notice_block(),    {}, ad_text(), {}, {}, {},
                                   initial_fire_seed, {}};

}  // namespace firead
