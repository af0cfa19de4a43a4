// The plugins on Windows: libraries beside the program's executable, loaded with LoadLibrary.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/files/windows_text.hpp"
#include "host/launch/plugin_loader.hpp"

namespace host {
namespace {

// The directory of the running executable.
std::wstring program_directory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) throw std::runtime_error("cannot find the program's own path");
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/"));
}

// The callers name the plugins as they are called on Linux; here they are libraries (.dll).
std::wstring library_name(const std::string& file_name) {
    const std::string stem = file_name.substr(0, file_name.rfind(".so"));
    return wide_text(stem + ".dll");
}

bool read_at(HANDLE file, uint64_t offset, void* into, DWORD size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    return ReadFile(file, into, size, &got, &at) && got == size;
}

// How far into the file its headers say a library reaches (its headers and every section's data,
// so that a cut anywhere shows), or an empty answer for a file that is no library of this
// machine's kind.
struct Extent {
    bool library = false;
    uint64_t end = 0;
};
Extent library_extent(HANDLE file) {
    IMAGE_DOS_HEADER dos{};
    if (!read_at(file, 0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return {};
    IMAGE_NT_HEADERS64 nt{};
    const auto nt_at = static_cast<uint64_t>(static_cast<uint32_t>(dos.e_lfanew));
    if (!read_at(file, nt_at, &nt, sizeof nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.FileHeader.Machine != IMAGE_FILE_MACHINE_AMD64 ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC ||
        (nt.FileHeader.Characteristics & IMAGE_FILE_DLL) == 0) {
        return {};
    }
    const uint64_t sections_at =
        nt_at + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
    const auto table_size = static_cast<DWORD>(sections.size() * sizeof(IMAGE_SECTION_HEADER));
    Extent extent{true,
                  std::max<uint64_t>(nt.OptionalHeader.SizeOfHeaders, sections_at + table_size)};
    if (!read_at(file, sections_at, sections.data(), table_size)) return extent;
    for (const auto& section : sections) {
        extent.end = std::max<uint64_t>(extent.end,
                                        uint64_t{section.PointerToRawData} + section.SizeOfRawData);
    }
    return extent;
}

// A library cut short, a directory or a device in its place, or another machine's library is
// refused here, in words of our own.
void refuse_unloadable(const std::wstring& path, const std::string& shown,
                       const std::string& what) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const std::string problem = what + ": cannot load the plugin: " + shown + ": ";
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error(problem + windows_error_text(GetLastError()));
    BY_HANDLE_FILE_INFORMATION information{};
    const bool plain = GetFileType(file) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(file, &information) &&
                       (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    const Extent extent = plain ? library_extent(file) : Extent{};
    CloseHandle(file);
    if (!plain) throw std::runtime_error(problem + "not a regular file");
    if (!extent.library) throw std::runtime_error(problem + "not a library for 64-bit x86 Windows");
    const uint64_t size = uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
    if (extent.end > size) {
        throw std::runtime_error(problem + "file cut short: " + std::to_string(size) +
                                 " bytes of at least " + std::to_string(extent.end));
    }
}

}  // namespace

void* plugin_entry(const std::string& file_name, const char* symbol, const std::string& what) {
    std::wstring path;
    try {
        path = program_directory() + L"\\" + library_name(file_name);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(what + ": " + error.what());
    }
    const std::string shown = utf8_text(path);
    refuse_unloadable(path, shown, what);
    // Never freed: the plugin's code must stay for as long as the program runs. What it needs
    // besides is the system's own, never a library of that name found elsewhere.
    const HMODULE plugin = LoadLibraryExW(
        path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (plugin == nullptr) {
        throw std::runtime_error(what + ": cannot load the plugin: " + shown + ": " +
                                 windows_error_text(GetLastError()));
    }
    void* entry = reinterpret_cast<void*>(GetProcAddress(plugin, symbol));
    if (entry == nullptr) {
        throw std::runtime_error(what + ": " + shown + " is not the " + what + " plugin");
    }
    return entry;
}

}  // namespace host
