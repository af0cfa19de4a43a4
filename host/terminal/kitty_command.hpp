#pragma once
// Commands of the kitty graphics protocol as they go to the terminal: keys, and a payload in
// base64 cut into chunks.
#include <string>
#include <string_view>

namespace host {

// Base64 of `bytes`, as the protocol carries its payload.
std::string base64(std::string_view bytes);

// One command of the protocol: `payload` cut into chunks, each with all of `keys` and m (0 for
// the last). A frame's edit takes its rectangle from the keys of its last chunk (without them,
// the whole frame, the data stretched over it), and a chunk with the action but not the frame
// starts a command of its own; so every chunk carries every key.
std::string kitty_command(const std::string& keys, std::string_view payload);

// `sequence` passed through tmux to the terminal it runs in (where tmux lets it through:
// allow-passthrough), each escape in it doubled.
std::string tmux_passthrough(std::string_view sequence);

}  // namespace host
