#include "host/terminal/kitty_command.hpp"

#include <cstdint>

namespace host {
namespace {

// The payload is cut into chunks of at most this many base64 bytes.
constexpr size_t chunk_size = 4096;

}  // namespace

std::string base64(std::string_view bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
        out += digits[group >> 18];
        out += digits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return out;
}

std::string kitty_command(const std::string& keys, std::string_view payload) {
    std::string out;
    size_t at = 0;
    do {
        const std::string_view chunk = payload.substr(at, chunk_size);
        out += "\x1b_G";
        out += keys;
        at += chunk.size();
        out += at < payload.size() ? ",m=1" : ",m=0";
        if (!chunk.empty()) out += ';';
        out += chunk;
        out += "\x1b\\";
    } while (at < payload.size());
    return out;
}

std::string tmux_passthrough(std::string_view sequence) {
    std::string out = "\x1bPtmux;";
    for (const char c : sequence) {
        if (c == '\x1b') out += '\x1b';
        out += c;
    }
    out += "\x1b\\";
    return out;
}

}  // namespace host
