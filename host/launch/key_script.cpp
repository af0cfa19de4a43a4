#include "host/launch/key_script.hpp"

#include <charconv>
#include <limits>
#include <string>

#include "host/launch/settings_error.hpp"
#include "host/messages.hpp"

namespace host {
namespace {

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

[[noreturn]] void refuse(size_t position, std::string_view entry, const std::string& why) {
    throw SettingsError("DOSVGA_KEYS: entry " + std::to_string(position) + " " +
                        shown_value(entry) + " " + why);
}

pc::KeyScriptEntry parse_entry(size_t position, std::string_view entry) {
    const size_t colon = entry.find(':');
    const std::string_view number = entry.substr(0, colon);
    const std::string_view byte = colon == std::string_view::npos ? "" : entry.substr(colon + 1);
    pc::KeyScriptEntry result{};
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), result.read_number);
    const bool too_large = error == std::errc::result_out_of_range;
    if ((error != std::errc() && !too_large) || end != number.data() + number.size() ||
        byte.size() != 2 || !is_hex_digit(byte[0]) || !is_hex_digit(byte[1])) {
        refuse(position, entry, "is not READ:BYTE (a read number from 1, two hex digits)");
    }
    if (too_large) {
        refuse(position, entry,
               "counts reads only up to " +
                   std::to_string(std::numeric_limits<decltype(result.read_number)>::max()));
    }
    if (result.read_number == 0) refuse(position, entry, "counts reads from 1");
    unsigned value = 0;
    std::from_chars(byte.data(), byte.data() + 2, value, 16);
    result.byte = static_cast<uint8_t>(value);
    return result;
}

}  // namespace

std::vector<pc::KeyScriptEntry> parse_key_script(std::string_view text) {
    std::vector<pc::KeyScriptEntry> script;
    size_t start = 0;
    for (size_t position = 1;; ++position) {
        const size_t comma = text.find(',', start);
        const std::string_view entry = text.substr(start, comma - start);
        const pc::KeyScriptEntry parsed = parse_entry(position, entry);
        if (!script.empty() && parsed.read_number <= script.back().read_number) {
            refuse(position, entry,
                   "does not come after read " + std::to_string(script.back().read_number));
        }
        script.push_back(parsed);
        if (comma == std::string_view::npos) return script;
        start = comma + 1;
    }
}

}  // namespace host
