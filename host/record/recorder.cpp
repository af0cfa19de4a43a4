#include "host/record/recorder.hpp"

#include "host/files/output_file.hpp"
#include "host/files/shot_names.hpp"
#include "host/record/gif_recorder.hpp"
#include "host/record/webp_plugin.hpp"

namespace host {
namespace {

// A WebP's header is filled in at the end.
OutputFile::Writing writing_for(RecordFormat format) {
    return format == RecordFormat::webp ? OutputFile::Writing::seeking
                                        : OutputFile::Writing::in_order;
}

std::unique_ptr<Recorder> recorder_into(std::unique_ptr<OutputFile> file, RecordFormat format) {
    if (format == RecordFormat::webp) return load_webp_recorder(std::move(file));
    return make_gif_recorder(std::move(file));
}

}  // namespace

const char* record_ending(RecordFormat format) {
    return format == RecordFormat::webp ? ".webp" : ".gif";
}

std::unique_ptr<Recorder> Recorder::open(const std::string& path, RecordFormat format) {
    return recorder_into(
        std::make_unique<OutputFile>(path, "recording " + path, writing_for(format)), format);
}

std::unique_ptr<Recorder> Recorder::open_numbered(RecordFormat format) {
    const char* ending = record_ending(format);
    const unsigned long first = next_shot_number(".", ending);
    // A new file in the directory can always be written from its start and seek back.
    auto file = std::make_unique<OutputFile>(
        OutputFile::InDirectory{".", [=](OutputFile& done) { name_new_shot(done, first, ending); }},
        shot_name(first, ending));
    return recorder_into(std::move(file), format);
}

}  // namespace host
