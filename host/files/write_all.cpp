// Writing into an output file, the same on Linux and Windows.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/files/output_file.hpp"

namespace host {

void write_all(const OutputFile& file, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) file.fail(written < 0 ? std::strerror(errno) : "nothing written");
        done += static_cast<size_t>(written);
    }
}

}  // namespace host
