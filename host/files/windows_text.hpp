#pragma once
// Windows speaks UTF-16 in its wide-character calls, the programs UTF-8 everywhere: paths and
// the environment cross between the two here, and the system's messages come back as UTF-8.
#include <string>

namespace host {

std::wstring wide_text(const std::string& utf8);
std::string utf8_text(const std::wstring& wide);
// The system's message for an error code (GetLastError()), in one line without its full stop.
std::string windows_error_text(unsigned long code);

}  // namespace host
