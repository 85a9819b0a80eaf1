#include "framework/core/name_code_table.h"

#include <utility>

#include "framework/core/text_utils.h"

GKT_NameCodeTable::GKT_NameCodeTable() = default;

GKT_NameCodeTable::~GKT_NameCodeTable() = default;

void GKT_NameCodeTable::reset() {
    names_.clear();
    codes_.clear();
    default_name_.clear();
    default_code_ = -1;
}

void GKT_NameCodeTable::add(int code, std::string name, bool make_default) {
    if (make_default) set_default(code, name);
    names_.push_back(std::move(name));
    codes_.push_back(code);
}

void GKT_NameCodeTable::set_default(int code, std::string name) {
    default_code_ = code;
    default_name_ = std::move(name);
}

bool GKT_NameCodeTable::name_of(int code, std::string& name) const {
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        if (codes_[i] == code) {
            name = names_[i];
            return true;
        }
    }
    name = default_name_;
    return false;
}

std::string GKT_NameCodeTable::name_of(int code) const {
    std::string name;
    name_of(code, name);
    return name;
}

bool GKT_NameCodeTable::code_of(std::string_view name, bool case_sensitive, int& code) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (case_sensitive ? names_[i] == name : equal_ignoring_ascii_case(names_[i], name)) {
            code = codes_[i];
            return true;
        }
    }
    code = default_code_;
    return false;
}

int GKT_NameCodeTable::code_of(std::string_view name, bool case_sensitive) const {
    int code = default_code_;
    code_of(name, case_sensitive, code);
    return code;
}
