#pragma once
// Parts the programs load only when a run needs them (the window, the WebP recorder), from the
// plugin directory, <prefix>/<libdir>/dosvga, found from the program's own path.
#include <string>

namespace host {

// The entry point `symbol` of the plugin `file_name`; throws std::runtime_error in one line,
// starting with `what`, when the plugin is missing, cut short or cannot be loaded.
void* plugin_entry(const std::string& file_name, const char* symbol, const std::string& what);

}  // namespace host
