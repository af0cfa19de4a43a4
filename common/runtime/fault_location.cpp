#include "common/runtime/fault_location.hpp"

#include <cstdint>

#if defined(__wasm__)
// WebAssembly code has no place in memory: its addresses already count from the module's start.
static uintptr_t image_start() {
    return 0;
}
#else
// Set by the linker at the first byte of the executable's image.
extern "C" const char __executable_start[];
static uintptr_t image_start() {
    return reinterpret_cast<uintptr_t>(__executable_start);
}
#endif

FaultLocation fault_location(uintptr_t code_address) {
    const uintptr_t relative = code_address - image_start();
    return {static_cast<uint16_t>(relative >> 16), static_cast<uint16_t>(relative)};
}
