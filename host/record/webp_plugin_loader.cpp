#include "host/launch/plugin_loader.hpp"
#include "host/record/webp_plugin.hpp"

namespace host {

std::unique_ptr<Recorder> load_webp_recorder(std::unique_ptr<OutputFile> file) {
    const auto make = reinterpret_cast<NewWebpRecorder>(
        plugin_entry("record-webp.so", new_webp_recorder_symbol, "WebP recording"));
    return std::unique_ptr<Recorder>(make(file.release()));
}

}  // namespace host
