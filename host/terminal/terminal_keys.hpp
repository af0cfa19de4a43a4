#pragma once
// Keys typed at a terminal, turned back into the PC keys that would have made them.
// Terminals report presses only, so the host releases each key itself after a short hold.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_codes.hpp"

namespace host {

struct TerminalKey {
    uint16_t code = 0;  // scan-code set 1 make code, with extended_key for an E0h key
    bool shift = false, ctrl = false, alt = false;

    bool operator==(const TerminalKey&) const = default;
};

class TerminalKeyReader {
  public:
    // The keys completed by `bytes`, the next bytes read from the terminal. Escape
    // sequences cut off between reads are kept for the next call; an Esc with nothing after
    // it in what has arrived is the Esc key itself.
    std::vector<TerminalKey> feed(std::string_view bytes);

  private:
    std::string pending_;
};

}  // namespace host
