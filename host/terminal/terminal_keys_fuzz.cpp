// libFuzzer entry: what a terminal sends, cut into reads at random places, makes the same keys
// as the same bytes in one read, and nothing held grows past its bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/terminal/terminal_keys.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte seeds the cuts; the rest is the input.
    uint32_t cuts = data[0] * 2654435761u + 1;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    host::TerminalKeyReader whole, split;
    std::vector<host::TerminalKey> at_once = whole.feed(input), in_reads;
    for (size_t at = 0; at < input.size();) {
        cuts = cuts * 1103515245u + 12345u;
        const size_t length = 1 + (cuts >> 16) % 300;
        for (const host::TerminalKey& key : split.feed(input.substr(at, length))) {
            in_reads.push_back(key);
        }
        at += length;
    }
    if (whole.unfinished() != split.unfinished()) __builtin_trap();
    for (auto* reader : {&whole, &split}) {
        auto& keys = reader == &whole ? at_once : in_reads;
        for (const host::TerminalKey& key : reader->time_out()) keys.push_back(key);
        if (reader->unfinished()) __builtin_trap();
    }
    if (at_once != in_reads) __builtin_trap();
    return 0;
}
