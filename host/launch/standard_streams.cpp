#include "host/launch/standard_streams.hpp"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>

namespace host {

void settle_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, since those below it are open by now.
        open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace host
