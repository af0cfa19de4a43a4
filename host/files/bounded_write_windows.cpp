// Writes to the console and to files on Windows. A console's window takes what it is given at
// once, and nobody can leave one unread the way a stalled terminal connection is: only the
// whole of a write and the clock are needed here.
#include <io.h>
#include <windows.h>

#include "host/files/bounded_write.hpp"

namespace host {

// From the first call on: the system's count from its start would not fit a long (32 bits on
// Windows) once it has been up for 25 days.
long monotonic_ms() {
    static const ULONGLONG start = GetTickCount64();
    return static_cast<long>(GetTickCount64() - start);
}

bool write_out(int fd, std::string_view text) {
    for (size_t sent = 0; sent < text.size();) {
        const auto chunk = static_cast<unsigned>(std::min<size_t>(text.size() - sent, 1 << 20));
        const int written = _write(fd, text.data() + sent, chunk);
        if (written <= 0) return false;
        sent += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace host
