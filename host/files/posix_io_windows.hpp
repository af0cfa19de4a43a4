#pragma once
// The POSIX calls the writers use that Windows' C run-time lacks or declares otherwise, given to
// every file of the Windows build (-include): pwrite(), which writes at an offset and leaves the
// file's position where it was, and write() with a size_t count.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

inline ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER here{}, none{};
    if (handle == INVALID_HANDLE_VALUE || !SetFilePointerEx(handle, none, &here, FILE_CURRENT)) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD written = 0;
    const bool wrote = WriteFile(handle, data, static_cast<DWORD>(size), &written, &at);
    SetFilePointerEx(handle, here, nullptr, FILE_BEGIN);
    if (!wrote) {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(written);
}

// write() with POSIX's size_t count (the C run-time's takes an unsigned int): a count past what
// one call takes writes part, as POSIX allows.
inline ssize_t write(int fd, const void* data, size_t size) {
    return _write(fd, data, static_cast<unsigned>(std::min<size_t>(size, 1U << 30)));
}
