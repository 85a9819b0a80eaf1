/*
 * Writes and reads one user-defined function as a short text file whose lines are known by their
 * position. Open picks the direction and must succeed before WriteFunction or ReadFunction, which
 * refuse to run in the wrong direction. The reader takes six lines in fixed order, then one line
 * per point, and stops at the first that does not fit. The writer checks the points, sends the
 * lines to the file object and then commits them, while CloseIfOpen drops what was not committed.
 */
#include "io/modelfile/function_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/core/formatting.h"
#include "io/modelfile/text_scan.h"
#include "model/objects/settings/user_defined_function.h"
#include "plat/text.h"

namespace {

constexpr int kFunctionType = 5;

}  // namespace

CFunctionTextFile::CFunctionTextFile() = default;

CFunctionTextFile::~CFunctionTextFile() { CloseIfOpen(); }

bool CFunctionTextFile::Open(const std::filesystem::path& path, int mode) {
    // An object may be opened again: an unfinished write from an earlier call is dropped before
    // file_ is used for the new path.
    CloseIfOpen();
    error_.clear();
    reading_ = mode == kRead;
    if (reading_) {
        if (!file_.open_read(path)) {
            error_ = std::strerror(errno);
            return false;
        }
    } else if (!file_.open_write(path, error_)) {
        return false;
    }
    open_ = true;
    file_name_ = path.filename().string();
    return true;
}

void CFunctionTextFile::CloseIfOpen() {
    if (!open_) return;
    file_.discard();
    open_ = false;
}

bool CFunctionFile::WriteFunction(const std::string& name, const CUserDefinedFunction& function) {
    if (!open_ || reading_) {
        error_ = "No function file is open for writing";
        return false;
    }
    // All points are tested before the first line goes out, since ReadFunction refuses values that
    // are not finite. CloseIfOpen leaves error_ alone, so the message naming the point (counted
    // from 1) survives.
    for (std::size_t i = 0; i < function.points.size(); ++i) {
        const CUserDefinedFunction::Point& p = function.points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            error_ = plat::format_c("Point %d of the function is not a finite number", int(i) + 1);
            CloseIfOpen();
            return false;
        }
    }
    std::string one_line = name;
    // A line feed in the name would split its line and shift those after it, which ReadFunction
    // finds by place. A carriage return with a line feed becomes two blanks.
    for (char& c : one_line)
        if (c == '\r' || c == '\n') c = ' ';
    file_.write_line(kHeader);
    file_.write_line("VERSION 1.0");
    file_.write_line("");
    file_.write_line(kNamePrefix + one_line);
    file_.write_line("");
    file_.write_line(plat::format_c("  type: %d  num: %d", kFunctionType, int(function.points.size())));
    std::string line;
    for (const CUserDefinedFunction::Point& p : function.points) {
        // Every point reads back as it was, a dragged one too.
        line = "   n: " + FormatRoundTrip(p.x) + " s: " + FormatRoundTrip(p.y);
        file_.write_line(line);
    }
    // Cleared before the commit, so that neither the destructor nor a later Open discards a file
    // already handed to commit, and a second WriteFunction needs a new Open.
    open_ = false;
    return file_.commit(error_, GKT_WriteKind::user_save);
}

bool CFunctionFile::ReadFunction(std::string& name, CUserDefinedFunction& function) {
    if (!open_ || !reading_) {
        error_ = "No function file is open for reading";
        return false;
    }
    error_.clear();
    int number = 0;
    std::string line;
    const auto fail = [&](const std::string& message) {
        error_ = plat::format_c("%s, line %d: ", file_name_.c_str(), number) + message;
        return false;
    };
    const auto next = [&](const char* what) {
        ++number;
        if (file_.read_line(line)) return true;
        fail(std::string("expected ") + what + ", found the end of the file");
        return false;
    };

    const auto found = [&](const std::string& expected) {
        return fail("expected " + expected + ", found \"" + line + "\"");
    };
    // The lines are taken by their places: one out of place would shift
    // every line after it.
    const auto empty_line = [&] {
        if (!next("an empty line")) return false;
        return line.find_first_not_of(" \t") == std::string::npos || found("an empty line");
    };
    if (!next("the header")) return false;
    if (line != kHeader) return fail(plat::format_c("expected \"%s\", found \"%s\"", kHeader, line.c_str()));
    if (!next("the version")) return false;
    if (line.rfind(kVersionPrefix, 0) != 0) return found(std::string("\"") + kVersionPrefix + "<number>\"");
    if (!empty_line() || !next("the function's name")) return false;
    // The name follows the prefix (its blank may be missing): the cut falls
    // after ASCII, never inside a character.
    const std::string_view tag(kNamePrefix, std::strlen(kNamePrefix) - 1);
    if (line.compare(0, tag.size(), tag) != 0) return found(std::string("\"") + kNamePrefix + "<name>\"");
    // At most one blank is cut: "FUNCTION NAME: Sand" and "FUNCTION NAME:Sand" both give "Sand",
    // and a second blank stays in the name. On a line that ends at the colon the size test
    // prevents the index, and substr gives an empty name.
    std::string read_name = line.substr(tag.size() + (line.size() > tag.size() && line[tag.size()] == ' ' ? 1 : 0));
    // Only a line feed ends a line, but a carriage return in a name could
    // not be written back as it stands.
    if (read_name.find('\r') != std::string::npos) return fail("the function's name holds a carriage return");
    if (!empty_line() || !next("the type and the number of points")) return false;

    CTextScan scan(line);
    int type = 0, count = 0;
    if (!scan.Literal("type:") || !scan.Integer(type) || type != kFunctionType || !scan.Literal("num:") ||
        !scan.Integer(count))
        return fail(plat::format_c("expected \"  type: %d  num: <number of points>\", found \"%s\"", kFunctionType,
                                   line.c_str()));
    if (count < 0) return fail(plat::format_c("expected a number of points of 0 or more, found %d", count));

    // The count sizes nothing: the points are taken as their lines come.
    std::vector<CUserDefinedFunction::Point> points;
    // A count of 0 skips the loop and gives a function without points, which is accepted.
    for (int k = 1; k <= count; ++k) {
        const std::string what = plat::format_c("point %d of %d", k, count);
        if (!next(what.c_str())) return false;
        CTextScan p(line);
        double x = 0.0, y = 0.0;
        if (!p.Literal("n:") || !p.Number(x) || !p.Literal("s:") || !p.Number(y))
            return fail("expected \"   n: <x> s: <y>\" for " + what + ", found \"" + line + "\"");
        if (!std::isfinite(x) || !std::isfinite(y))
            return fail("expected finite numbers for " + what + ", found \"" + line + "\"");
        points.push_back({x, y, {0, 0, 0}});
    }
    name = std::move(read_name);
    function.points = std::move(points);
    return true;
}
