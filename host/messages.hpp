#pragma once
// What the programs say about a failure: one line, "program: message", with whatever a value,
// a path or a library's message holds shown and never acted on by the terminal or the page.
// The launcher writes such lines to standard error, the page shows them; both make them here.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace host {

// One character of UTF-8 text: its code point and its length in bytes, or length 0 where the
// bytes at that place are no well-formed character (a stray or missing continuation byte, an
// overlong form, a surrogate, a code point past U+10FFFF).
struct Utf8Character {
    char32_t code = 0;
    size_t length = 0;
};

inline Utf8Character utf8_character(std::string_view text) {
    const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || text.size() < length) return {};
    char32_t code = lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return {};
        code = code << 6 | (byte(i) & 0x3f);
    }
    constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < shortest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {};
    return {code, length};
}

// Characters that act on a terminal or on the order of the text after them instead of being
// shown: the C0 and C1 controls, DEL, and the bidirectional marks, embeddings, overrides and
// isolates.
inline bool acts_on_display(char32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x61c || code == 0x200e ||
           code == 0x200f || (code >= 0x202a && code <= 0x202e) ||
           (code >= 0x2066 && code <= 0x2069);
}

// How a message shows a character that acts on the display, or a byte that is no character.
inline std::string escape_of(Utf8Character character, unsigned char byte) {
    if (character.length != 0 && character.code == '\n') return "\\n";
    if (character.length != 0 && character.code == '\r') return "\\r";
    if (character.length != 0 && character.code == '\t') return "\\t";
    const bool ascii = character.length == 0 || character.code < 0x80;
    char escape[8];
    std::snprintf(escape, sizeof escape, ascii ? "\\x%02x" : "\\u%04x",
                  character.length == 0 ? byte : static_cast<unsigned>(character.code));
    return escape;
}

// Text as a message may show it: the characters that act on the display written as C escapes
// (\r, \n, \t, \x1b, \u009b, \u202e) and each byte that is no UTF-8 character as \xNN, so that
// a message shows them instead of acting on the terminal or on the page.
inline std::string escaped(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        const Utf8Character character = utf8_character(text);
        if (character.length != 0 && !acts_on_display(character.code)) {
            shown += text.substr(0, character.length);
        } else {
            shown += escape_of(character, static_cast<unsigned char>(text[0]));
        }
        text.remove_prefix(std::max<size_t>(character.length, 1));
    }
    return shown;
}

// A refused value as a message quotes it: escaped, and past 40 bytes cut where a character
// ends, with its length given.
// (Built by appending: g++ 12 at -O3 takes a literal + string for an overlapping copy.)
inline std::string shown_value(std::string_view value) {
    constexpr size_t longest = 40;
    size_t cut = 0;
    while (cut < value.size()) {
        const size_t next = cut + std::max<size_t>(utf8_character(value.substr(cut)).length, 1);
        if (next > longest) break;
        cut = next;
    }
    std::string shown = "\"";
    shown += escaped(value.substr(0, cut));
    shown += '"';
    if (cut < value.size()) {
        shown += "... (";
        shown += std::to_string(value.size());
        shown += " bytes)";
    }
    return shown;
}

// The line for `message` from `program`, without its newline: line breaks in the message become
// spaces, and both are escaped.
inline std::string message_line(std::string_view program, std::string message) {
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::string line = escaped(program);
    line += ": ";
    line += escaped(message);
    return line;
}

}  // namespace host
