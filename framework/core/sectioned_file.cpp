#include "framework/core/sectioned_file.h"

#include <utility>

#include "framework/core/version.h"
#include "plat/text.h"

namespace {

const char* const corrupt_text = "Error reading file. The file maybe corrupt or in use by another application";

// Ends a read at the reader's entry point with the error text as it then stands.
struct ReadAbort {};

}  // namespace

GKT_SectionedFile::GKT_SectionedFile()
    : version_number_(plat::parse_double(GetProgramVersionText(false).c_str())) {}

GKT_SectionedFile::~GKT_SectionedFile() = default;

bool GKT_SectionedFile::exchange_header(bool, GKT_FileSection&) { return false; }

bool GKT_SectionedFile::exchange_section(bool, GKT_FileSection&, std::string*) { return false; }

void GKT_SectionedFile::register_sections(bool) {}

void GKT_SectionedFile::register_section(bool reading, std::string start_text, std::string end_text,
                                         GKT_FileSectionHandler* handler, int id) {
    GKT_FileSection section(reading, std::move(start_text), std::move(end_text));
    section.set_id(id);
    sections_.push_back(std::move(section));
    handlers_.push_back(handler);
}

void GKT_SectionedFile::clear_sections(bool reading) {
    sections_.clear();
    handlers_.clear();
    register_sections(reading);
    prepared_ = true;
}

bool GKT_SectionedFile::exchange_registered(std::size_t index, bool reading) {
    GKT_FileSection& section = sections_[index];
    if (GKT_FileSectionHandler* handler = handlers_[index]) return handler->exchange(reading, section, &error_text_);
    return exchange_section(reading, section, &error_text_);
}

bool GKT_SectionedFile::write(const std::filesystem::path& path, GKT_WriteKind kind) {
    error_text_.clear();
    GKT_TextFile file;
    if (!file.open_write(path, error_text_, kind)) {
        prepared_ = false;
        return false;
    }
    if (!prepared_) clear_sections(false);
    try {
        GKT_FileSection header(false, header_text_, std::string());
        exchange_header(false, header);
        header.exchange_with_file(file);
        for (std::size_t i = 0; i < sections_.size(); ++i) {
            if (!exchange_registered(i, false)) {
                if (error_text_.empty())
                    error_text_ = plat::format_c("Data could not be written to file section '%s'.\nFile writing canceled",
                                                 sections_[i].start_text().c_str());
                file.discard();
                prepared_ = false;
                return false;
            }
            sections_[i].exchange_with_file(file);
        }
    } catch (const GKT_FileSectionException& e) {
        e.get_message(error_text_, false, false);
        file.discard();
        prepared_ = false;
        return false;
    } catch (...) {
        prepared_ = false;
        throw;
    }
    prepared_ = false;
    return file.commit(error_text_, kind);
}

void GKT_SectionedFile::read_body(GKT_TextFile& file) {
    std::string line;
    do {
        if (!file.read_line(line)) throw ReadAbort{};
    } while (line.empty());

    GKT_FileSection header(true, header_text_, std::string());
    if (!header.matches_start(line)) throw ReadAbort{};
    header.exchange_with_file(file);
    if (!exchange_header(true, header)) throw ReadAbort{};

    error_text_.clear();
    for (GKT_FileSection& section : sections_) section.begin_count();

    while (file.read_line(line)) {
        if (line.empty()) continue;
        for (std::size_t i = 0; i < sections_.size(); ++i) {
            GKT_FileSection& section = sections_[i];
            if (!section.matches_start(line)) continue;
            if (!allow_repeats_ && section.read_count() != 0) continue;
            section.exchange_with_file(file);
            if (!exchange_registered(i, true)) {
                if (error_text_.empty())
                    error_text_ = plat::format_c("Data could not be read from file section '%s'.\nFile reading canceled",
                                                 line.c_str());
                throw ReadAbort{};
            }
            section.count_read();
            break;
        }
    }
}

bool GKT_SectionedFile::read(const std::filesystem::path& path) {
    error_text_ = corrupt_text;
    GKT_TextFile file;
    if (!file.open_read(path)) {
        error_text_ = "Could not open file for reading";
        prepared_ = false;
        return false;
    }
    if (!prepared_) clear_sections(true);
    try {
        read_body(file);
    } catch (const ReadAbort&) {
        prepared_ = false;
        return false;
    } catch (const GKT_FileSectionException& e) {
        e.get_message(error_text_, true, false);
        prepared_ = false;
        return false;
    } catch (...) {
        prepared_ = false;
        throw;
    }
    error_text_.clear();
    prepared_ = false;
    return true;
}
