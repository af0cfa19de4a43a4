#include "common/runtime/fault_location.hpp"

#include <cstdint>

// Set by the linker at the first byte of the executable's image.
extern "C" const char __executable_start[];

FaultLocation fault_location(uintptr_t code_address) {
    const uintptr_t relative = code_address - reinterpret_cast<uintptr_t>(__executable_start);
    return {static_cast<uint16_t>(relative >> 16), static_cast<uint16_t>(relative)};
}
