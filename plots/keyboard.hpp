#pragma once
#include <cstdint>

namespace plots {

// What port 60h holds once Esc went down; its release (81h) is a different byte.
inline constexpr uint8_t esc_make_code = 1;

}  // namespace plots
