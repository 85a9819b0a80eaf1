#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/file_section.h"

// The whole-file reader and writer of sectioned text: a header block, then each
// registered section in registration order. A file type registers its sections in
// register_sections() (or the owner calls clear_sections() and register_section()
// before read() or write()) and exchanges them through a handler or its own
// exchange_section().
class GKT_SectionedFile {
public:
    GKT_SectionedFile();
    virtual ~GKT_SectionedFile();

    void register_section(bool reading, std::string start_text, std::string end_text,
                          GKT_FileSectionHandler* handler, int id);
    void clear_sections(bool reading);

    // False with get_error_text() saying why. A failed write leaves the file as it was.
    bool read(const std::filesystem::path& path);
    bool write(const std::filesystem::path& path, GKT_WriteKind kind = GKT_WriteKind::user_save);

    std::string get_error_text() const { return error_text_; }
    void set_allow_repeated_sections(bool allow) { allow_repeats_ = allow; }
    double get_version_number() const { return version_number_; }
    const std::string& get_header_text() const { return header_text_; }

protected:
    // True when the header is acceptable; the default accepts none, so every file
    // type that is read overrides it. Its answer is not used when writing.
    virtual bool exchange_header(bool reading, GKT_FileSection& header);
    virtual bool exchange_section(bool reading, GKT_FileSection& section, std::string* error_text);
    virtual void register_sections(bool reading);
    // For a file type that also reads a format of its own.
    void set_error_text(std::string text) { error_text_ = std::move(text); }

    // The running program's version; a file type may exchange it as "version".
    double version_number_ = 0.0;
    std::string header_text_ = "$$$";

private:
    bool exchange_registered(std::size_t index, bool reading);
    void read_body(GKT_TextFile& file);

    std::string error_text_;
    std::vector<GKT_FileSection> sections_;
    std::vector<GKT_FileSectionHandler*> handlers_;
    bool prepared_ = false;
    bool allow_repeats_ = false;
};
