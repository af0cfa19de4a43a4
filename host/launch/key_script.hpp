#pragma once
// DOSVGA_KEYS: "700:01,702:81" -- from the 700th read of port 60h on it returns 01h, from the
// 702nd on 81h. Read numbers count from 1 and strictly increase; bytes are two hex digits.
#include <string_view>
#include <vector>

#include "pc/machine.hpp"

namespace host {

// Throws SettingsError naming the first bad entry.
std::vector<pc::KeyScriptEntry> parse_key_script(std::string_view text);

}  // namespace host
