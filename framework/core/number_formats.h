#pragma once

#include <array>
#include <string>

// A document's decimal places per kind of quantity, keys 1 to 10. Key 1 is the
// coordinates'; a key outside 1 to 10 is taken as key 1.
class GKT_NumberFormats {
public:
    static constexpr int kKeyCount = 10;

    GKT_NumberFormats();
    virtual ~GKT_NumberFormats();

    void reset_defaults();

    int decimals_of(int key) const;

    // 1 to 10 for a key in the key list, 0 for any other.
    static int key_index(int key);

    // FormatFixed with the key's decimals.
    std::string format(int key, double value) const;

    // prefix, x, separator, y, suffix; x and y with the coordinates' decimals.
    std::string format_point(double x, double y, const std::string& prefix, const std::string& separator,
                             const std::string& suffix) const;
    std::string format_point(double x, double y, const std::string& separator) const;

private:
    std::array<int, kKeyCount> decimals_{};
};
