// The page's recorder writes its file in its module's memory, for the page to read once
// complete: nothing there is replaced, linked, piped or seen by another program, so the file
// is made at its path and is whole at commit(). output_file_shared.cpp does the rest.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "host/files/output_file.hpp"

namespace host {

void OutputFile::prepare(Writing /*writing*/) {
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) fail(std::strerror(errno));
}

void OutputFile::commit() {
    if (close(std::exchange(fd_, -1)) != 0) fail(std::strerror(errno));
}

void OutputFile::deliver() {}

void OutputFile::release() {
    if (fd_ >= 0) {
        close(std::exchange(fd_, -1));
        unlink(path_.c_str());  // never committed
    }
}

}  // namespace host
