#pragma once
// The interrupt vectors the run-time takes over for the program's lifetime.

// Saves the 19 vectors with DOS function 35h, then points four of them at the run-time.
void take_over_vectors();
// Puts every saved vector back with DOS function 25h (nothing when none were saved).
void restore_vectors();
