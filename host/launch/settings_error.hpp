#pragma once
#include <stdexcept>

namespace host {

// A DOSVGA_* setting the launcher refuses: the message is one line naming the variable.
struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace host
