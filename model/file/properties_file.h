#pragma once

#include <filesystem>
#include <string>

#include "framework/core/file_section.h"

class CPropertyTables;

// The properties file of the program's earlier version (*.prp): 10
// materials, 5 bolts, 5 liners and 5 joints, imported into a model's
// property tables in the model's units as they stand. The program only reads
// this format.
class CPropertiesFile {
public:
    static constexpr const char* kHeader = "QUARVEL PROPERTIES FILE";
    enum : int { kMaterials = 10, kBolts = 5, kLiners = 5, kJoints = 5 };

    explicit CPropertiesFile(CPropertyTables& tables);
    ~CPropertiesFile();

    // False, with the system's reason as the error text, when the file
    // cannot be read.
    bool Open(const std::filesystem::path& path);
    // Reads the whole file and fills the groups asked for; the other groups'
    // blocks are read through. The tables change only when the whole file
    // was read: otherwise false, with "<file>, line N: expected ..., found
    // ..." as the error text.
    bool ReadProperties(bool materials, bool bolts, bool liners, bool joints);
    void Close();

    const std::string& GetErrorText() const { return error_; }

private:
    CPropertyTables& tables_;
    GKT_TextFile file_;
    bool open_ = false;
    std::string file_name_;
    std::string error_;
};
