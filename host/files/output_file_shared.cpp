// What an output file does the same on Linux and Windows; output_file.cpp and
// output_file_windows.cpp do the rest each system's way.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "host/files/output_file.hpp"

namespace host {

OutputFile::OutputFile(const std::string& path, std::string label, Writing writing)
    : path_(path), label_(std::move(label)) {
    try {
        prepare(writing);
    } catch (...) {
        release();
        throw;
    }
}

OutputFile::~OutputFile() {
    release();
}

void OutputFile::fail(const std::string& reason) const {
    throw std::runtime_error("cannot write " + label_ + ": " + reason);
}

void write_all(const OutputFile& file, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) file.fail(written < 0 ? std::strerror(errno) : "nothing written");
        done += static_cast<size_t>(written);
    }
}

}  // namespace host
