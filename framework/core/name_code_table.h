#pragma once

#include <string>
#include <string_view>
#include <vector>

// Integer codes and the keywords that stand for them in files. Pairs keep the order
// in which they were added; a lookup answers the first match.
class GKT_NameCodeTable {
public:
    GKT_NameCodeTable();
    virtual ~GKT_NameCodeTable();

    void reset();
    void add(int code, std::string name, bool make_default = false);
    void set_default(int code, std::string name);

    // The name of the first pair with the code, else the default name.
    std::string name_of(int code) const;
    bool name_of(int code, std::string& name) const;
    // The code of the first pair with the name (exactly, or ignoring ASCII case),
    // else the default code.
    int code_of(std::string_view name, bool case_sensitive) const;
    bool code_of(std::string_view name, bool case_sensitive, int& code) const;

    int default_code() const { return default_code_; }
    const std::string& default_name() const { return default_name_; }
    std::size_t size() const { return codes_.size(); }

private:
    std::vector<std::string> names_;
    std::vector<int> codes_;
    std::string default_name_;
    int default_code_ = -1;
};
