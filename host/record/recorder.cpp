#include "host/record/recorder.hpp"

#include "host/files/output_file.hpp"
#include "host/files/shot_names.hpp"
#include "host/record/gif_recorder.hpp"
#include "host/record/recorder_plugins.hpp"

namespace host {
namespace {

// A WebP's header, and an MP4's sizes and index, are filled in at the end.
OutputFile::Writing writing_for(RecordFormat format) {
    return format == RecordFormat::gif ? OutputFile::Writing::in_order
                                       : OutputFile::Writing::seeking;
}

std::unique_ptr<Recorder> recorder_into(std::unique_ptr<OutputFile> file, RecordFormat format) {
    switch (format) {
        case RecordFormat::webp:
            return load_webp_recorder(std::move(file));
        case RecordFormat::mp4:
            return load_mp4_recorder(std::move(file));
        case RecordFormat::gif:
            break;
    }
    return make_gif_recorder(std::move(file));
}

}  // namespace

const char* record_ending(RecordFormat format) {
    switch (format) {
        case RecordFormat::webp:
            return ".webp";
        case RecordFormat::mp4:
            return ".mp4";
        case RecordFormat::gif:
            break;
    }
    return ".gif";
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
