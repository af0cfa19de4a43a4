#include "host/record/recorder_plugins.hpp"

#include <string>

#include "host/launch/plugin_loader.hpp"

namespace host {
namespace {

std::unique_ptr<Recorder> load_recorder(const char* plugin, const char* symbol,
                                        const std::string& what, std::unique_ptr<OutputFile> file) {
    const auto make = reinterpret_cast<NewRecorder>(plugin_entry(plugin, symbol, what));
    return std::unique_ptr<Recorder>(make(file.release()));
}

}  // namespace

std::unique_ptr<Recorder> load_webp_recorder(std::unique_ptr<OutputFile> file) {
    return load_recorder("record-webp.so", new_webp_recorder_symbol, "WebP recording",
                         std::move(file));
}

std::unique_ptr<Recorder> load_mp4_recorder(std::unique_ptr<OutputFile> file) {
    return load_recorder("record-mp4.so", new_mp4_recorder_symbol, "MP4 recording",
                         std::move(file));
}

}  // namespace host
