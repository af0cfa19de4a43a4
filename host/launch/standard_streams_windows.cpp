// Standard input, output and error on Windows: a stream the caller did not give is opened on
// NUL, and all three carry bytes as they are, never with a carriage return added before each
// line feed, so that the console output and the messages are the same bytes as on Linux.
#include <fcntl.h>
#include <io.h>

#include "host/launch/standard_streams.hpp"

namespace host {

void settle_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) == -1 || _get_osfhandle(fd) == -2) {
            const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
            if (opened >= 0 && opened != fd) {
                _dup2(opened, fd);
                _close(opened);
            }
        }
        _setmode(fd, _O_BINARY);
    }
}

}  // namespace host
