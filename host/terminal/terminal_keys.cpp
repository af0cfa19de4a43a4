#include "host/terminal/terminal_keys.hpp"

#include <charconv>
#include <optional>
#include <span>
#include <utility>

#include "host/terminal/terminal_query.hpp"

namespace host {
namespace {

constexpr uint16_t ext = extended_key;

// US layout, the rows of the main block with the codes of their first keys.
struct KeyRow {
    const char* plain;
    const char* shifted;
    uint16_t first_code;
};
constexpr KeyRow key_rows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},  {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E}, {"\\", "|", 0x2B},
    {"zxcvbnm,./", "ZXCVBNM<>?", 0x2C},
};

std::optional<TerminalKey> plain_key(uint8_t byte) {
    switch (byte) {
        case '\r':
        case '\n':
            return TerminalKey{0x1C};
        case '\t':
            return TerminalKey{0x0F};
        case 0x7F:
        case 0x08:
            return TerminalKey{0x0E};
        case ' ':
            return TerminalKey{0x39};
        default:
            break;
    }
    if (byte >= 0x01 && byte <= 0x1A) {  // Ctrl with a letter
        std::optional<TerminalKey> letter = plain_key(static_cast<uint8_t>('a' + byte - 1));
        if (letter) letter->ctrl = true;
        return letter;
    }
    for (const KeyRow& row : key_rows) {
        for (int i = 0; row.plain[i] != '\0'; ++i) {
            const auto code = static_cast<uint16_t>(row.first_code + i);
            if (byte == static_cast<uint8_t>(row.plain[i])) return TerminalKey{code};
            if (byte == static_cast<uint8_t>(row.shifted[i])) return TerminalKey{code, true};
        }
    }
    return std::nullopt;
}

// A parameter's decimal number; none where it is empty or past int.
std::optional<int> number_of(std::string_view digits) {
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc{} || end == digits.data()) return std::nullopt;
    return number;
}

// CSI parameters: the key number and the modifier (1 + shift 1, alt 2, ctrl 4).
std::optional<TerminalKey> csi_key(std::string_view parameters, char final_byte) {
    const size_t separator = parameters.find(';');
    const int number = number_of(parameters.substr(0, separator)).value_or(0);
    const int modifier = separator == std::string_view::npos
                             ? 1
                             : number_of(parameters.substr(separator + 1)).value_or(1);
    std::optional<TerminalKey> key;
    struct Code {
        int key;  // the final byte, or the number before '~'
        uint16_t code;
    };
    static constexpr Code lettered[] = {
        {'A', ext | 0x48}, {'B', ext | 0x50}, {'C', ext | 0x4D}, {'D', ext | 0x4B},
        {'H', ext | 0x47}, {'F', ext | 0x4F}, {'P', 0x3B},       {'Q', 0x3C},
        {'R', 0x3D},       {'S', 0x3E},
    };
    static constexpr Code numbered[] = {
        {1, ext | 0x47}, {2, ext | 0x52}, {3, ext | 0x53}, {4, ext | 0x4F}, {5, ext | 0x49},
        {6, ext | 0x51}, {7, ext | 0x47}, {8, ext | 0x4F}, {11, 0x3B},      {12, 0x3C},
        {13, 0x3D},      {14, 0x3E},      {15, 0x3F},      {17, 0x40},      {18, 0x41},
        {19, 0x42},      {20, 0x43},      {21, 0x44},      {23, 0x57},      {24, 0x58},
    };
    const int wanted = final_byte == '~' ? number : final_byte;
    for (const Code& c :
         final_byte == '~' ? std::span<const Code>(numbered) : std::span<const Code>(lettered)) {
        if (c.key == wanted) key = TerminalKey{c.code};
    }
    if (key && modifier > 1) {
        key->shift = ((modifier - 1) & 1) != 0;
        key->alt = ((modifier - 1) & 2) != 0;
        key->ctrl = ((modifier - 1) & 4) != 0;
    }
    return key;
}

// What follows Esc in the strings the terminal answers the start's queries with: the graphics
// protocol's and the one with its name.
constexpr std::string_view string_openings[] = {"_G", name_opening.substr(1)};

// The most parameter bytes a control sequence is kept with; a longer one is no key.
constexpr size_t longest_parameters = 64;

}  // namespace

void TerminalKeyReader::not_a_sequence(std::vector<TerminalKey>& keys) {
    const std::string held = std::exchange(held_, {});
    state_ = State::keys;
    if (auto key = plain_key(static_cast<uint8_t>(held[0]))) {
        key->alt = true;
        keys.push_back(*key);
    }
    for (const char byte : std::string_view(held).substr(1)) take(byte, keys);
}

void TerminalKeyReader::take(char byte, std::vector<TerminalKey>& keys) {
    constexpr char escape = '\x1b';
    switch (state_) {
        case State::keys:
            if (byte == escape) {
                state_ = State::escape;
            } else if (const auto key = plain_key(static_cast<uint8_t>(byte))) {
                keys.push_back(*key);
            }
            return;
        case State::escape:
            if (byte == escape) {
                keys.push_back(TerminalKey{esc_make_code});
                return;
            }
            if (byte == '[' || byte == 'O') {
                held_.assign(1, byte);
                state_ = State::sequence;
                return;
            }
            [[fallthrough]];
        case State::opening:
            held_ += byte;
            for (const std::string_view opening : string_openings) {
                if (held_ == opening) {
                    held_.clear();
                    string_length_ = 0;
                    state_ = State::string;
                    return;
                }
                if (opening.starts_with(held_)) {
                    state_ = State::opening;
                    return;
                }
            }
            // Esc before a character (or the start of an opening that went on otherwise).
            held_.pop_back();
            if (held_.empty()) {
                held_.assign(1, byte);
                not_a_sequence(keys);
            } else {
                not_a_sequence(keys);
                take(byte, keys);
            }
            return;
        case State::sequence: {
            // Parameter bytes run from '0' to '?': a key's are digits and semicolons, a private
            // marker ('?' and the others) makes an answer to a query, never a key.
            // Past the longest any key has, they are read on to the end but not kept.
            if (byte >= '0' && byte <= '?') {
                if (held_.size() <= longest_parameters) held_ += byte;
                return;
            }
            const std::string held = std::exchange(held_, {});
            state_ = State::keys;
            if (byte == escape) {  // cut off by the next sequence, or by the Esc key
                state_ = State::escape;
                return;
            }
            const std::string_view parameters = std::string_view(held).substr(1);
            const bool answer = parameters.size() > longest_parameters ||
                                parameters.find_first_of(":<=>?") != std::string_view::npos;
            if (const auto key = answer ? std::nullopt : csi_key(parameters, byte)) {
                keys.push_back(*key);
            }
            return;
        }
        case State::string:
            // The terminal's answers to the graphics query and to its name, arriving after the
            // start stopped waiting for them: read and dropped, up to their end or a bound.
            if (byte == escape) {
                state_ = State::string_escape;
            } else if (++string_length_ > longest_string) {
                state_ = State::keys;
            }
            return;
        case State::string_escape:
            if (byte == '\\') {
                state_ = State::keys;
            } else if (byte != escape) {
                state_ = State::string;
                ++string_length_;
            }
            return;
    }
}

std::vector<TerminalKey> TerminalKeyReader::feed(std::string_view bytes) {
    std::vector<TerminalKey> keys;
    for (const char byte : bytes) take(byte, keys);
    return keys;
}

std::vector<TerminalKey> TerminalKeyReader::time_out() {
    std::vector<TerminalKey> keys;
    if (state_ == State::escape) {
        keys.push_back(TerminalKey{esc_make_code});
    } else if (state_ == State::opening || (state_ == State::sequence && held_.size() == 1)) {
        not_a_sequence(keys);
    }
    held_.clear();
    state_ = State::keys;
    return keys;
}

}  // namespace host
