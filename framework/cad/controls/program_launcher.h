#pragma once

#include <string>
#include <vector>

namespace plat {
class Document;
}

// Opens a document's folder in the file manager or its files in a text
// editor. Nothing goes through a shell: programs get an argument vector.
class CProgramLauncher {
public:
    // owner: the document whose path is used when the launcher runs (may be null).
    CProgramLauncher(const plat::Document* owner, const char* word);
    virtual ~CProgramLauncher();

    const std::string& word() const { return word_; }

    // The word "explorer", or "folder" for a document whose path has a
    // folder: the file manager opens the path's folder (the home folder for
    // a path without one). False otherwise.
    bool OpenFolder();
    // A word beginning with "notepad", "wordpad" or "write" (any case) opens
    // the document's file in the text editor; a word with an extension after
    // a blank ("notepad log") opens the file of that extension beside it.
    // True when the editor started.
    bool OpenInTextEditor();
    // For the first entry equal to the word (without regard to case): the
    // file of that extension in the text editor. False when none matches or
    // the editor did not start.
    bool OpenListedInWordpad(const std::vector<std::string>& extensions);

    // The text editor: the program and its first arguments, the file is
    // appended. Empty (the default): the first desktop text editor found on
    // the PATH, else the desktop's opener of the file.
    static void SetTextEditor(std::vector<std::string> argv);
    // Opens the file in that text editor; true when it started.
    static bool OpenFileInTextEditor(const std::string& file);
    static const std::vector<std::string>& GetTextEditor();
    // The file the editor would open for the word and document path; empty
    // when the word is not an editor's or the path is empty.
    static std::string EditorFile(const std::string& word, const std::string& path);

private:
    const plat::Document* owner_;
    std::string word_;
};

// Starts the command line as a new process without waiting: split into an
// argument vector by the Windows command-line rules (blanks between
// arguments, double quotes around blanks, backslashes escaping quotes), the
// program's ".exe" dropped. Never through a shell. True when it started.
bool RunCommandLine(const std::string& command_line);
// The argument vector RunCommandLine starts; empty for a blank line.
std::vector<std::string> SplitCommandLine(const std::string& command_line);
