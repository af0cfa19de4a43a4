// The files the programs write, on Windows. A file on disk, or a name not taken yet, is written
// as a new file beside it and moved into its place once complete (MoveFileEx, replacing); a
// link is followed to the file it names, which is replaced in the same way. A device (NUL, a
// named pipe, the console) is written directly, but for a writer that seeks one that cannot,
// which gets the contents at deliver(). A run killed before the end leaves its new file beside
// the target (dosXXXX.tmp): Windows can give no name to a file made without.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "host/files/output_file.hpp"
#include "host/files/windows_text.hpp"

namespace host {
namespace {

// What is at `path`, links followed: nothing, a file on disk (with its full path), a
// directory, or something else (a device, a pipe).
struct Found {
    enum class Kind { none, file, directory, other } kind = Kind::none;
    std::wstring path;
    BY_HANDLE_FILE_INFORMATION information{};
};

Found look_up(const std::string& path) {
    Found found;
    const HANDLE handle = CreateFileW(wide_text(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return found;
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &found.information)) {
        found.kind = Found::Kind::other;
    } else if (found.information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        found.kind = Found::Kind::directory;
    } else {
        found.kind = Found::Kind::file;
        std::wstring full(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(handle, full.data(), MAX_PATH, 0);
        if (length >= MAX_PATH) {
            full.resize(length);
            length = GetFinalPathNameByHandleW(handle, full.data(), length, 0);
        }
        full.resize(length);
        // As the other calls take it: C:\... rather than \\?\C:\..., \\server\... rather than
        // \\?\UNC\server\....
        if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) {
            full = L"\\" + full.substr(7);
        } else if (full.rfind(L"\\\\?\\", 0) == 0) {
            full = full.substr(4);
        }
        found.path = full;
    }
    CloseHandle(handle);
    return found;
}

std::wstring directory_of(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? L"." : path.substr(0, separator);
}

int descriptor_for(HANDLE handle) {
    return _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_RDWR);
}

}  // namespace

// In the user's temporary folder (the C run-time's tmpfile() would make it in the drive's root,
// where a user may not write), gone when closed.
void OutputFile::spool() {
    kind_ = Kind::pipe;
    std::wstring folder(MAX_PATH + 1, L'\0');
    folder.resize(GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
    std::wstring name(MAX_PATH, L'\0');
    if (folder.empty() || GetTempFileNameW(folder.c_str(), L"dos", 0, name.data()) == 0) {
        fail(windows_error_text(GetLastError()));
    }
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DeleteFileW(name.c_str());
        fail(windows_error_text(error));
    }
    fd_ = descriptor_for(handle);
    spool_ = _fdopen(fd_, "w+b");
    if (spool_ == nullptr) fail(std::strerror(errno));
}

void OutputFile::prepare(Writing writing) {
    const Found found = look_up(path_);
    if (found.kind == Found::Kind::directory) fail("is a directory");
    if (found.kind == Found::Kind::other) {
        kind_ = Kind::device;
        const HANDLE handle =
            CreateFileW(wide_text(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) fail(windows_error_text(GetLastError()));
        if (writing == Writing::seeking) {
            CloseHandle(handle);
            spool();
            return;
        }
        fd_ = descriptor_for(handle);
        return;
    }
    // A file its owner made read-only stays, as it would for any write.
    if (found.kind == Found::Kind::file &&
        (found.information.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
        fail(windows_error_text(ERROR_ACCESS_DENIED));
    }
    replaces_ = found.kind == Found::Kind::file;
    const std::wstring target = replaces_ ? found.path : wide_text(path_);
    name_ = utf8_text(target);
    path_ = utf8_text(directory_of(target));
    create_beside();
}

OutputFile::OutputFile(const InDirectory& where, std::string label)
    : path_(where.directory), label_(std::move(label)), name_in_directory_(where.name) {
    if (look_up(path_).kind != Found::Kind::directory) fail("not a directory");
    try {
        create_beside();
    } catch (...) {
        release();
        throw;
    }
}

void OutputFile::release() {
    if (spool_ != nullptr) {
        std::fclose(spool_);
    } else if (fd_ >= 0) {
        _close(fd_);
    }
    spool_ = nullptr;
    fd_ = -1;
    if (!new_name_.empty()) DeleteFileW(wide_text(new_name_).c_str());
    new_name_.clear();
}

// In path_, the directory: a new file there under a name Windows makes unique (dosXXXX.tmp).
void OutputFile::create_beside() {
    std::wstring name(MAX_PATH, L'\0');
    if (GetTempFileNameW(wide_text(path_).c_str(), L"dos", 0, name.data()) == 0) {
        fail(windows_error_text(GetLastError()));
    }
    name.resize(name.find(L'\0'));
    new_name_ = utf8_text(name);
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) fail(windows_error_text(GetLastError()));
    fd_ = descriptor_for(handle);
}

void OutputFile::commit() {
    if (name_in_directory_) {
        name_in_directory_(*this);
        return;
    }
    switch (kind_) {
        case Kind::plain: {
            // What is replaced is only let go once its successor is safely on disk.
            if (replaces_ && _commit(fd_) != 0) fail(std::strerror(errno));
            if (_close(std::exchange(fd_, -1)) != 0) fail(std::strerror(errno));
            if (!MoveFileExW(wide_text(new_name_).c_str(), wide_text(name_).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                fail(windows_error_text(GetLastError()));
            }
            new_name_.clear();
            return;
        }
        case Kind::device:
            if (_close(std::exchange(fd_, -1)) != 0) fail(std::strerror(errno));
            return;
        case Kind::pipe:
            return;
    }
}

void OutputFile::deliver() {
    if (kind_ != Kind::pipe) return;
    const HANDLE target =
        CreateFileW(wide_text(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (target == INVALID_HANDLE_VALUE) fail(windows_error_text(GetLastError()));
    std::rewind(spool_);
    char buffer[65536];
    DWORD error = 0;
    while (error == 0) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, spool_);
        if (got == 0) break;
        DWORD put = 0;
        if (!WriteFile(target, buffer, static_cast<DWORD>(got), &put, nullptr) || put != got) {
            error = GetLastError();
        }
    }
    CloseHandle(target);
    if (error != 0) fail(windows_error_text(error));
}

bool OutputFile::commit_new(const std::string& name) {
    if (fd_ >= 0 && _close(std::exchange(fd_, -1)) != 0) fail(std::strerror(errno));
    if (!MoveFileExW(wide_text(new_name_).c_str(), wide_text(path_ + "\\" + name).c_str(),
                     MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
        fail(windows_error_text(error));
    }
    new_name_.clear();
    return true;
}

bool same_output_file(const std::string& a, const std::string& b) {
    const Found found_a = look_up(a), found_b = look_up(b);
    if (found_a.kind != Found::Kind::none || found_b.kind != Found::Kind::none) {
        return found_a.kind == Found::Kind::file && found_b.kind == Found::Kind::file &&
               found_a.information.dwVolumeSerialNumber ==
                   found_b.information.dwVolumeSerialNumber &&
               found_a.information.nFileIndexHigh == found_b.information.nFileIndexHigh &&
               found_a.information.nFileIndexLow == found_b.information.nFileIndexLow;
    }
    const auto full = [](const std::string& path) {
        const std::wstring wide = wide_text(path);
        std::wstring whole(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
        whole.resize(GetFullPathNameW(wide.c_str(), static_cast<DWORD>(whole.size()), whole.data(),
                                      nullptr));
        return whole;
    };
    return CompareStringOrdinal(full(a).c_str(), -1, full(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace host
