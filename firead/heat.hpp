#pragma once
// The fire: a heat grid advanced by averaging and cooling, fed by two random fuel rows.
#include <cstdint>

namespace firead {

inline constexpr int fuel_row = 54;  // rows 54 and 55, always equal
inline constexpr uint16_t full_heat = 223;

void clear_heat_grid();
void fire_step();                  // rows 0-53 from the rows below them, in place
void refill_fuel();                // rows 54-55: runs of full heat and no heat
uint16_t fire_random(uint16_t n);  // 0 .. n-1; advances fire_seed

}  // namespace firead
