#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Document;
class PrintInfo;
}  // namespace plat

// The "$" variables of headers and footers: seven built-ins (date, time,
// file and page numbers) and any the product adds after them.
class GKT_PrintVariables {
public:
    enum : int {
        date_printed = 0,
        time_printed = 1,
        date_time_printed = 2,
        path_and_filename = 3,
        filename_only = 4,
        current_page = 5,
        number_of_pages = 6,
        builtin_count = 7,
    };

    GKT_PrintVariables();
    virtual ~GKT_PrintVariables();

    // The value of a variable added after the built-ins; the default is its name.
    virtual std::string value_of_added(const std::string& name, const plat::PrintInfo& info) const;

    // Refused (false) when a variable already matches the start of the name.
    bool add(const std::string& name, const std::string& help);
    // with_marker: the name with "$" in front. False outside 0 .. count - 1.
    bool get(int index, std::string& name, std::string& help, bool with_marker) const;
    // The first variable, in table order, whose name begins the text; -1 for none.
    int find(std::string_view text) const;
    int get_count() const { return int(names_.size()); }
    int get_builtin_count() const { return builtin_count; }
    char get_marker() const { return marker_; }

    // The text with every variable replaced by its value; "$$" gives "$".
    std::string expand(const std::string& text, const plat::PrintInfo& info) const;
    // In the date and time formats (strftime; the user's locale when empty),
    // "%x" and "%X" when those give nothing.
    std::string date_text(const std::tm& time) const;
    std::string time_text(const std::tm& time) const;

    void set_date_format(std::string format) { date_format_ = std::move(format); }
    void set_time_format(std::string format) { time_format_ = std::move(format); }
    // The document the file variables name; answers null when there is none.
    void set_active_document(std::function<const plat::Document*()> active) { active_document_ = std::move(active); }
    // The clock the date and time are read from (the system's by default).
    void set_clock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

private:
    std::string builtin_value(int index, const plat::PrintInfo& info, const std::tm& now) const;

    std::vector<std::string> names_;
    std::vector<std::string> helps_;
    char marker_ = '$';
    std::string date_format_;
    std::string time_format_;
    std::function<const plat::Document*()> active_document_;
    std::function<std::time_t()> clock_;
};
