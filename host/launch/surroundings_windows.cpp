// This process's surroundings on Windows: the environment in UTF-8, through the wide-character
// calls, and the program named without its directory and its .exe.
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "host/files/windows_text.hpp"
#include "host/launch/settings.hpp"

namespace host {

std::string program_name(const char* argv0) {
    std::string name = argv0 ? argv0 : "dosvga";
    name = name.substr(name.find_last_of("/\\") + 1);
    constexpr std::string_view suffix = ".exe";
    if (name.size() > suffix.size() &&
        CompareStringOrdinal(wide_text(name.substr(name.size() - suffix.size())).c_str(), -1,
                             L".exe", -1, TRUE) == CSTR_EQUAL) {
        name.resize(name.size() - suffix.size());
    }
    return name;
}

Surroundings current_surroundings(const char* argv0) {
    Surroundings surroundings;
    surroundings.program_name = program_name(argv0);
    for (const char* name : known_variables) {
        if (const wchar_t* value = _wgetenv(wide_text(name).c_str())) {
            surroundings.variables[name] = utf8_text(value);
        }
    }
    surroundings.stdout_is_terminal =
        _isatty(1) != 0 && GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
    return surroundings;
}

}  // namespace host
