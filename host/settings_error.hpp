#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

// A DOSVGA_* setting the launcher refuses: the message is one line naming the variable.
struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Control characters written as C escapes (\r, \n, \t, \x1b, ...), so that a message shows
// them instead of acting on the terminal.
inline std::string escaped(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            shown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
        } else {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            shown += code;
        }
    }
    return shown;
}

// A refused value as a message quotes it: escaped, and cut after 40 bytes.
// (Built by appending: g++ 12 at -O3 takes a literal + string for an overlapping copy.)
inline std::string shown_value(std::string_view value) {
    constexpr size_t longest = 40;
    std::string shown = "\"";
    shown += escaped(value.substr(0, longest));
    shown += '"';
    if (value.size() > longest) {
        shown += "... (";
        shown += std::to_string(value.size());
        shown += " bytes)";
    }
    return shown;
}

}  // namespace host
