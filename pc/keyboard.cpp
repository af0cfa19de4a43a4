#include "pc/keyboard.hpp"

#include <algorithm>

namespace pc {

void KeyboardController::reset() {
    script_.clear();
    receipts_.clear();
    held_.clear();
    received_.reset();
    next_ = 0;
    reads_ = 0;
    next_send_ns_ = 0;
    data_ = 0;
    full_ = false;
    interrupt_pending_ = false;
}

void KeyboardController::set_script(std::vector<KeyScriptEntry> script) {
    std::stable_sort(script.begin(), script.end(),
                     [](const KeyScriptEntry& a, const KeyScriptEntry& b) {
                         return a.read_number < b.read_number;
                     });
    script_ = std::move(script);
    next_ = 0;
    // Entries for reads already made are due at the next read.
}

}  // namespace pc
