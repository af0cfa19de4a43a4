#include "host/terminal/pending_output.hpp"

namespace host {

bool PendingOutput::flush_within(std::chrono::milliseconds wait) {
    if (empty()) return true;
    const long taken =
        write_until(fd_, std::string_view(bytes_).substr(sent_), monotonic_ms() + wait.count());
    sent_ = taken < 0 ? bytes_.size() : sent_ + static_cast<size_t>(taken);
    if (!empty()) return false;
    bytes_.clear();  // keeps its room for the next
    sent_ = 0;
    return true;
}

}  // namespace host
