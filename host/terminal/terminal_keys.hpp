#pragma once
// Keys typed at a terminal, turned back into the PC keys that would have made them.
// Terminals report presses only, so the host releases each key itself after a short hold.
#include <chrono>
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
    // How long an unfinished sequence waits for the rest: an Esc with nothing after it for
    // this long (and no more input waiting) is the Esc key itself.
    static constexpr auto sequence_timeout = std::chrono::milliseconds(25);
    // The longest string (a late answer to the start's queries) waited for to its end; a
    // longer one is dropped there and what follows is read as keys again.
    static constexpr size_t longest_string = 4096;

    // The keys completed by `bytes`, the next bytes read from the terminal, however the reads
    // cut them: a sequence not finished yet (a lone Esc too) waits for the next call.
    std::vector<TerminalKey> feed(std::string_view bytes);
    // Whether a sequence is unfinished.
    bool unfinished() const { return state_ != State::keys; }
    // Nothing came for sequence_timeout and no input waits: a lone Esc is the Esc key, Esc and
    // the start of a sequence the character after Esc typed with Alt (and the rest as keys),
    // and anything longer is dropped.
    std::vector<TerminalKey> time_out();

  private:
    enum class State {
        keys,
        escape,         // Esc
        opening,        // Esc and the first bytes of a string's opening, in held_
        sequence,       // a control sequence: its introducer and parameters in held_
        string,         // a string up to ST
        string_escape,  // a string's Esc, ST if a backslash follows
    };
    void take(char byte, std::vector<TerminalKey>& keys);
    // Esc and the bytes held, not a sequence after all: the first typed with Alt, the rest as
    // keys.
    void not_a_sequence(std::vector<TerminalKey>& keys);

    State state_ = State::keys;
    std::string held_;  // bounded: a sequence's introducer and parameters, a string's opening
    size_t string_length_ = 0;
};

}  // namespace host
