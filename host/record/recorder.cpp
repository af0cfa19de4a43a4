#include "host/record/recorder.hpp"

#include "host/files/output_file.hpp"
#include "host/record/gif_recorder.hpp"
#include "host/record/webp_plugin.hpp"

namespace host {

std::unique_ptr<Recorder> Recorder::open(const std::string& path, RecordFormat format) {
    // A WebP's header is filled in at the end.
    auto file =
        std::make_unique<OutputFile>(path, "recording " + path,
                                     format == RecordFormat::webp ? OutputFile::Writing::seeking
                                                                  : OutputFile::Writing::in_order);
    if (format == RecordFormat::webp) return load_webp_recorder(std::move(file));
    return make_gif_recorder(std::move(file));
}

}  // namespace host
