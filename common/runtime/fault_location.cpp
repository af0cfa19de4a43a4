/*
 * Hashes a file's bare name and pairs it with the line.
 */
#include "common/runtime/fault_location.hpp"

#include <cstdint>
#include <string_view>

FaultLocation fault_location(CallSite site) {
    std::string_view name = site.file;
    // With no slash, npos + 1 wraps to 0 and nothing is removed.
    name.remove_prefix(name.find_last_of('/') + 1);
    // FNV-1a, its two halves folded together.
    uint32_t hash = 2166136261U;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    return {static_cast<uint16_t>(hash >> 16 ^ hash), static_cast<uint16_t>(site.line)};
}
