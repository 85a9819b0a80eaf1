#pragma once

#include <filesystem>
#include <string>

#include "framework/core/file_section.h"

class CUserDefinedFunction;

// The text file of one user-defined function (*.fn4 support functions, *.fn5
// permeability functions; the extension only chooses the filter): opened for
// reading or for writing, closed when done.
class CFunctionTextFile {
public:
    enum : int { kWrite = 0, kRead = 1 };

    CFunctionTextFile();
    virtual ~CFunctionTextFile();

    // kRead reads the whole file; any other mode makes a temporary file
    // beside the target, which replaces the target only when the function was
    // written whole. False with the reason as the error text.
    bool Open(const std::filesystem::path& path, int mode);
    // Discards a write that was not finished; the target stays as it was.
    void CloseIfOpen();

    const std::string& GetErrorText() const { return error_; }

protected:
    GKT_TextFile file_;
    bool reading_ = false;
    bool open_ = false;
    std::string file_name_;
    std::string error_;
};

// One function in the file: the header, the version, the name and "  type: 5
// num: n" lines, then one "   n: x s: y" line per point.
class CFunctionFile : public CFunctionTextFile {
public:
    static constexpr const char* kHeader = "KESSA - NORMAL/SHEAR FUNCTION FILE";
    static constexpr const char* kVersionPrefix = "VERSION ";
    static constexpr const char* kNamePrefix = "FUNCTION NAME: ";

    // Writes the function and puts the file in place of the target; false
    // (the target as it was) when no file is open for writing, a point is not
    // finite or the file cannot be written. Line ends in the name become
    // blanks.
    virtual bool WriteFunction(const std::string& name, const CUserDefinedFunction& function);
    // The name and the points of the file; name and function change only
    // when the whole file was read, otherwise false with "<file>, line N:
    // expected ..., found ..." as the error text. The name is what follows
    // "FUNCTION NAME:" and one blank.
    virtual bool ReadFunction(std::string& name, CUserDefinedFunction& function);
};
