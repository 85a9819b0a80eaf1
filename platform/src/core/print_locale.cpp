#include "plat/print.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <vector>

namespace plat {
namespace {

// The user's locale for one category, from the environment as setlocale(""),
// or null when the environment names a locale that is not installed.
class UserLocale {
public:
    explicit UserLocale(int mask) : locale_(::newlocale(mask, "", locale_t(nullptr))) {}
    ~UserLocale() {
        if (locale_) ::freelocale(locale_);
    }
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;
    locale_t get() const { return locale_; }

private:
    locale_t locale_;
};

std::string langinfo(int mask, nl_item item) {
    UserLocale locale(mask);
    if (!locale.get()) return {};
    const char* text = ::nl_langinfo_l(item, locale.get());
    return text ? text : std::string();
}

}  // namespace

std::string user_date_format() { return langinfo(LC_TIME_MASK, D_FMT); }

std::string user_time_format() { return langinfo(LC_TIME_MASK, T_FMT); }

std::string format_user_time(const std::string& format, const std::tm& time) {
    if (format.empty()) return {};
    UserLocale user(LC_TIME_MASK);
    locale_t locale = user.get();
    locale_t fallback = locale ? locale_t(nullptr) : ::newlocale(LC_TIME_MASK, "C", locale_t(nullptr));
    if (!locale) locale = fallback;
    std::string result;
    // strftime answers 0 both for a result that does not fit and for an
    // empty one; a marker character tells them apart.
    const std::string marked = format + "\x01";
    for (std::size_t size = 128; size <= 65536; size *= 2) {
        std::vector<char> buffer(size);
        const std::size_t n = locale ? ::strftime_l(buffer.data(), size, marked.c_str(), &time, locale) : 0;
        if (n > 0) {
            result.assign(buffer.data(), n - 1);
            break;
        }
    }
    if (fallback) ::freelocale(fallback);
    return result;
}

bool user_measures_in_inches() {
    UserLocale locale(LC_MEASUREMENT_MASK);
    if (!locale.get()) return true;
    const char* value = ::nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, locale.get());
    // 1 metric, 2 US.
    return !value || value[0] != 1;
}

}  // namespace plat
