#include "framework/core/number_formats.h"

#include "framework/core/formatting.h"

namespace {

constexpr std::array<int, GKT_NumberFormats::kKeyCount> kDefaultDecimals = {3, 3, 3, 2, 2, 2, 2, 0, 4, 3};

}  // namespace

GKT_NumberFormats::GKT_NumberFormats() { reset_defaults(); }

GKT_NumberFormats::~GKT_NumberFormats() = default;

void GKT_NumberFormats::reset_defaults() { decimals_ = kDefaultDecimals; }

int GKT_NumberFormats::key_index(int key) { return key >= 1 && key <= kKeyCount ? key : 0; }

int GKT_NumberFormats::decimals_of(int key) const {
    const int index = key_index(key);
    return decimals_[static_cast<std::size_t>((index == 0 ? 1 : index) - 1)];
}

std::string GKT_NumberFormats::format(int key, double value) const { return FormatFixed(decimals_of(key), value); }

std::string GKT_NumberFormats::format_point(double x, double y, const std::string& prefix,
                                            const std::string& separator, const std::string& suffix) const {
    return prefix + format(1, x) + separator + format(1, y) + suffix;
}

std::string GKT_NumberFormats::format_point(double x, double y, const std::string& separator) const {
    return format_point(x, y, std::string(), separator, std::string());
}
