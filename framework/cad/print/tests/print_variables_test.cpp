#include "framework/cad/print/print_variables.h"

#include <stdlib.h>

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "plat/docview.h"
#include "plat/print.h"

namespace {

std::tm at(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_min = minute;
    t.tm_isdst = -1;
    std::tm copy = t;
    std::mktime(&copy);  // fills in the day of the week
    t.tm_wday = copy.tm_wday;
    return t;
}

// The locale the tests read times in.
class CLocale {
public:
    CLocale() {
        const char* old = getenv("LC_ALL");
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv("LC_ALL", "C", 1);
    }
    ~CLocale() {
        if (had_)
            setenv("LC_ALL", old_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST(PrintVariables, ExpandsTheVariablesOfAText) {
    CLocale c_locale;
    GKT_PrintVariables variables;
    std::tm now = at(2007, 3, 5, 0, 5);
    const std::time_t clock = std::mktime(&now);
    variables.set_clock([clock] { return clock; });
    variables.set_date_format("%d.%m.%Y");
    variables.set_time_format("%H:%M");
    plat::PrintInfo info;
    info.current_page = 2;
    info.max_page = 5;
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"page numbers", "Page $CurrentPage of $NumberOfPages", "Page 2 of 5"},
        {"two markers give one", "Cost $$5", "Cost $5"},
        {"a marker before another word stays", "$Price and $ alone", "$Price and $ alone"},
        {"a trailing marker stays", "Total$", "Total$"},
        {"the longer name is its own variable", "$DateTimePrinted|$DatePrinted|$TimePrinted",
         "05.03.2007  00:05|05.03.2007|00:05"},
        {"names are case-sensitive", "$currentpage", "$currentpage"},
        {"a variable right after a word", "p.$CurrentPage.", "p.2."},
        {"no active document", "$PathAndFilename $FilenameOnly", "No File No File"},
        {"no variables", "plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(variables.expand(c.text, info), c.expected);
    }

    plat::Document document;
    document.SetTitle("Untitled");
    variables.set_active_document([&document] { return &document; });
    EXPECT_EQ(variables.expand("$PathAndFilename;$FilenameOnly", info), "Untitled;Untitled") << "no path: the title";
    document.SetPathName("/data/models/Dam Wall.fea");
    EXPECT_EQ(variables.expand("$PathAndFilename;$FilenameOnly", info), "/data/models/Dam Wall.fea;Dam Wall.fea");
}

TEST(PrintVariables, AddedVariablesComeAfterTheBuiltIns) {
    class Product : public GKT_PrintVariables {
    public:
        std::string value_of_added(const std::string& name, const plat::PrintInfo&) const override {
            return name == "Stage" ? "Stage 3" : GKT_PrintVariables::value_of_added(name, {});
        }
    } variables;
    EXPECT_EQ(variables.get_count(), 7);
    EXPECT_EQ(variables.get_builtin_count(), 7);
    EXPECT_FALSE(variables.add("CurrentPageCount", "x")) << "an existing name begins it";
    EXPECT_TRUE(variables.add("Stage", "The current stage"));
    EXPECT_TRUE(variables.add("Project", "The project"));
    EXPECT_FALSE(variables.add("Stage", "again"));
    EXPECT_EQ(variables.find("StageName"), 7);
    EXPECT_EQ(variables.find("NumberOfPages"), 6);
    EXPECT_EQ(variables.find("Nothing"), -1);

    std::string name, help;
    ASSERT_TRUE(variables.get(2, name, help, true));
    EXPECT_EQ(name, "$DateTimePrinted");
    EXPECT_EQ(help, "Date and time printed");
    ASSERT_TRUE(variables.get(8, name, help, false));
    EXPECT_EQ(name, "Project");
    EXPECT_FALSE(variables.get(9, name, help, false));
    EXPECT_FALSE(variables.get(-1, name, help, false));

    plat::PrintInfo info;
    EXPECT_EQ(variables.expand("$Stage: $Project", info), "Stage 3: Project");
}

TEST(PrintVariables, DateAndTimeFollowTheirFormats) {
    CLocale c_locale;
    GKT_PrintVariables variables;
    const std::tm march_5 = at(2007, 3, 5, 0, 5);
    struct Case {
        const char* name;
        const char* date_format;
        const char* time_format;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {"one-letter day and month, two-digit year", "%-d/%-m/%y", "%H:%M", "5/3/07", "00:05"},
        {"two-letter day and month, four-digit year", "%d.%m.%Y", "%H:%M:%S", "05.03.2007", "00:05:00"},
        {"12-hour clock with the designator", "%A %-d %B %Y", "%I:%M %p", "Monday 5 March 2007", "12:05 AM"},
        // An empty format is the locale's own (the C locale here).
        {"the locale's formats", "", "", "03/05/07", "00:05:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        variables.set_date_format(c.date_format);
        variables.set_time_format(c.time_format);
        EXPECT_EQ(variables.date_text(march_5), c.date);
        EXPECT_EQ(variables.time_text(march_5), c.time);
    }
}

}  // namespace
