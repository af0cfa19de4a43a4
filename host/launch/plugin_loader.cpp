#include "host/launch/plugin_loader.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {
namespace {

// The directory of the running executable, as the kernel has it.
std::string program_directory() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) {
        throw std::runtime_error("cannot find the program's own path");
    }
    path.resize(static_cast<size_t>(length));
    return path.substr(0, path.rfind('/'));
}

// Where `length` bytes from `offset` end, or the largest offset where that would not fit.
uint64_t end_of(uint64_t offset, uint64_t length) {
    constexpr uint64_t largest = std::numeric_limits<uint64_t>::max();
    return offset > largest - length ? largest : offset + length;
}

// How far into the file its headers say a library reaches: the program headers, every segment
// mapped from the file, and the section headers, which a linker puts last, so that a cut
// anywhere shows. Zero for a file that is no library of this machine's kind: dlopen() says
// what is wrong with that.
uint64_t library_extent(int fd) {
    constexpr unsigned char own_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    ElfW(Ehdr) header{};
    if (pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != own_class || header.e_phentsize != sizeof(ElfW(Phdr))) {
        return 0;
    }
    const size_t table_size = header.e_phnum * sizeof(ElfW(Phdr));
    uint64_t extent =
        std::max(end_of(header.e_phoff, table_size),
                 end_of(header.e_shoff, uint64_t{header.e_shnum} * header.e_shentsize));
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (pread(fd, segments.data(), table_size, static_cast<off_t>(header.e_phoff)) !=
        static_cast<ssize_t>(table_size)) {
        return extent;
    }
    for (const auto& segment : segments) {
        if (segment.p_type == PT_LOAD) {
            extent = std::max(extent, end_of(segment.p_offset, segment.p_filesz));
        }
    }
    return extent;
}

// The machine an ELF file is built for (e_machine); -1 for a file too short or no ELF file,
// which the other checks and dlopen() tell about.
int machine_of(int fd) {
    ElfW(Ehdr) header{};
    if (pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return -1;
    }
    return header.e_machine;
}

// The machine the running program is built for, as its own file says.
int machine_of_program() {
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    const int machine = fd >= 0 ? machine_of(fd) : -1;
    if (fd >= 0) close(fd);
    return machine;
}

// The loader maps a library cut short all the same, and the first touch past the file's end
// is a SIGBUS; a pipe in its place would keep it waiting. Both are refused here instead.
void refuse_unloadable(const std::string& path, const std::string& what) {
    const std::string problem = what + ": cannot load the plugin: " + path + ": ";
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) throw std::runtime_error(problem + std::strerror(errno));
    if (fd < 0) return;  // dlopen() says so
    if (const int machine = machine_of(fd); machine >= 0 && machine != machine_of_program()) {
        close(fd);
        throw std::runtime_error(problem + "built for another machine");
    }
    struct stat status {};
    const bool known = fstat(fd, &status) == 0;
    const bool plain = known && S_ISREG(status.st_mode);
    const uint64_t extent = plain ? library_extent(fd) : 0;
    close(fd);
    if (known && !plain) throw std::runtime_error(problem + "not a regular file");
    const auto size = static_cast<uint64_t>(status.st_size);
    if (plain && extent > size) {
        throw std::runtime_error(problem + "file cut short: " + std::to_string(size) +
                                 " bytes of at least " + std::to_string(extent));
    }
}

}  // namespace

void* plugin_entry(const std::string& file_name, const char* symbol, const std::string& what) {
    std::string path;
    try {
        path = program_directory() + "/" DOSVGA_PLUGIN_FROM_BINDIR "/" + file_name;
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(what + ": " + error.what());
    }
    refuse_unloadable(path, what);
    // Never closed: the plugin's code must stay for as long as the program runs.
    void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        throw std::runtime_error(what + ": cannot load the plugin: " + dlerror());
    }
    void* entry = dlsym(plugin, symbol);
    if (entry == nullptr) {
        throw std::runtime_error(what + ": " + path + " is not the " + what + " plugin");
    }
    return entry;
}

}  // namespace host
