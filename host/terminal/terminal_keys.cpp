#include "host/terminal/terminal_keys.hpp"

#include <cstdlib>
#include <optional>
#include <span>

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

// CSI parameters: the key number and the modifier (1 + shift 1, alt 2, ctrl 4).
std::optional<TerminalKey> csi_key(std::string_view parameters, char final_byte) {
    const int number = std::atoi(std::string(parameters).c_str());
    const size_t separator = parameters.find(';');
    const int modifier = separator == std::string_view::npos
                             ? 1
                             : std::atoi(std::string(parameters.substr(separator + 1)).c_str());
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

}  // namespace

std::vector<TerminalKey> TerminalKeyReader::feed(std::string_view bytes) {
    pending_.append(bytes);
    std::vector<TerminalKey> keys;
    const std::string_view in = pending_;
    size_t i = 0;
    while (i < in.size()) {
        const auto byte = static_cast<uint8_t>(in[i]);
        if (byte != 0x1B) {
            if (const auto key = plain_key(byte)) keys.push_back(*key);
            ++i;
            continue;
        }
        if (i + 1 == in.size() || in[i + 1] == '\x1b') {
            keys.push_back(TerminalKey{esc_make_code});
            ++i;
            continue;
        }
        const char introducer = in[i + 1];
        // The terminal's answers to the graphics query and to its name, arriving after the
        // start stopped waiting for them: read and dropped.
        if (in.substr(i + 1, 2) == "_G" || in.substr(i, name_opening.size()) == name_opening) {
            const size_t end = in.find("\x1b\\", i + 3);
            if (end == std::string_view::npos) break;  // the rest is still to come
            i = end + 2;
            continue;
        }
        if (introducer == '[' || introducer == 'O') {
            // Parameter bytes run from '0' to '?': a key's are digits and semicolons, a private
            // marker ('?' and the others) makes an answer to a query, never a key.
            size_t end = i + 2;
            while (end < in.size() && in[end] >= '0' && in[end] <= '?') ++end;
            if (end == in.size()) break;  // the rest of the sequence is still to come
            const std::string_view parameters = in.substr(i + 2, end - i - 2);
            const bool answer = parameters.find_first_of(":<=>?") != std::string_view::npos;
            if (const auto key = answer ? std::nullopt : csi_key(parameters, in[end])) {
                keys.push_back(*key);
            }
            i = end + 1;
            continue;
        }
        // Esc before a character: the character typed with Alt.
        if (auto key = plain_key(static_cast<uint8_t>(introducer))) {
            key->alt = true;
            keys.push_back(*key);
        }
        i += 2;
    }
    pending_.erase(0, i);
    return keys;
}

}  // namespace host
