#include "plat/dialog.h"

#include <cassert>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "dialog_internal.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace plat {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A whole integer with optional blanks around it; false for anything else,
// and for a value outside [low, high].
bool parse_integer(const std::string& text, long long low, long long high, bool allow_sign, long long& value) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    bool negative = false;
    if (allow_sign && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::size_t digits = i;
    long long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > (1LL << 40)) return false;
    }
    if (i == digits) return false;
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i != text.size()) return false;
    v = negative ? -v : v;
    if (v < low || v > high) return false;
    value = v;
    return true;
}

// A number as the C library reads it, with optional blanks around it. Only
// finite numbers count: "inf" or "nan" would pass every range check.
bool parse_real(const std::string& text, double& value) {
    const char* begin = text.c_str();
    const char* end = nullptr;
    const double v = parse_double(begin, &end);
    if (end == begin) return false;
    while (*end && is_blank(*end)) ++end;
    if (*end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

[[noreturn]] void fail_with(DataExchange* pDX, const std::string& message) {
    message_box(message, std::string(), MB_OK | MB_ICONWARNING);
    pDX->Fail();
}

// The refusal of a text that is no number: the class library's prompt, or
// where the field has a caption, the field named.
[[noreturn]] void fail_no_number(DataExchange* pDX, const DlgItem* item, int prompt) {
    const std::string field = pDX->m_pDlgWnd->caption_of(item);
    if (field.empty()) fail_with(pDX, data_exchange_prompt(prompt));
    const char* needs = prompt == AFX_IDP_PARSE_REAL  ? "a number"
                        : prompt == AFX_IDP_PARSE_UINT ? "a whole number of 0 or more"
                                                       : "a whole number";
    fail_with(pDX, "\"" + field + "\" needs " + needs + ".");
}

// Loading writes the text only when it differs, so that an unchanged value
// raises no change notification.
void load_text(DlgItem* item, const std::string& text) {
    if (item->GetWindowText() != text) item->SetWindowText(text);
}

template <typename Int>
void exchange_integer(DataExchange* pDX, int id, Int& value, bool is_signed, int prompt) {
    DlgItem* item = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        load_text(item, std::to_string(value));
        return;
    }
    long long v = 0;
    const long long low = is_signed ? static_cast<long long>(std::numeric_limits<Int>::min()) : 0;
    const long long high = static_cast<long long>(std::numeric_limits<Int>::max());
    if (!parse_integer(item->GetWindowText(), low, high, is_signed, v)) fail_no_number(pDX, item, prompt);
    value = static_cast<Int>(v);
}

template <typename Int>
void check_integer_range(DataExchange* pDX, Int value, Int min, Int max) {
    if (!pDX->m_bSaveAndValidate) return;  // the initial value is only a caller's slip
    if (value < min || value > max)
        fail_with(pDX, format_prompt(AFX_IDP_PARSE_INT_RANGE, std::to_string(min), std::to_string(max)));
}

void check_real_range(DataExchange* pDX, double value, double min, double max, int digits) {
    if (!pDX->m_bSaveAndValidate) return;
    if (value < min || value > max) {
        const std::string format = "%." + std::to_string(digits) + "g";
        fail_with(pDX, format_prompt(AFX_IDP_PARSE_REAL_RANGE, format_double(format.c_str(), min),
                                     format_double(format.c_str(), max)));
    }
}

bool has_edit(const DlgItem* item) {
    return item->kind() != ControlKind::combo_box || (item->GetStyle() & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
}

}  // namespace

DataExchange::DataExchange(Dialog& dialog, bool save_and_validate)
    : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(&dialog) {}

DlgItem* DataExchange::PrepareCtrl(int id) {
    DlgItem* item = m_pDlgWnd->GetDlgItem(id);
    assert(item && "data exchange with a control the dialog does not have");
    last_id_ = id;
    last_edit_ = false;
    if (!item) Fail();
    return item;
}

DlgItem* DataExchange::PrepareEditCtrl(int id) {
    DlgItem* item = PrepareCtrl(id);
    last_edit_ = true;
    return item;
}

void DataExchange::Fail() {
    if (m_bSaveAndValidate && last_id_ != 0) {
        if (DlgItem* item = m_pDlgWnd->GetDlgItem(last_id_)) {
            m_pDlgWnd->GotoDlgCtrl(item);
            if (last_edit_) item->SetSel(0, -1);
        }
    }
    throw DataExchangeFailure{};
}

void DDX_Text(DataExchange* pDX, int id, int& value) { exchange_integer(pDX, id, value, true, AFX_IDP_PARSE_INT); }
void DDX_Text(DataExchange* pDX, int id, long& value) { exchange_integer(pDX, id, value, true, AFX_IDP_PARSE_INT); }
void DDX_Text(DataExchange* pDX, int id, unsigned& value) {
    exchange_integer(pDX, id, value, false, AFX_IDP_PARSE_UINT);
}

void DDX_Text(DataExchange* pDX, int id, double& value) {
    DlgItem* item = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        load_text(item, format_double("%.15g", value));
        return;
    }
    if (!parse_real(item->GetWindowText(), value)) fail_no_number(pDX, item, AFX_IDP_PARSE_REAL);
}

void DDX_Text(DataExchange* pDX, int id, float& value) {
    DlgItem* item = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        load_text(item, format_double("%.6g", value));
        return;
    }
    double v = 0;
    if (!parse_real(item->GetWindowText(), v) || std::fabs(v) > std::numeric_limits<float>::max())
        fail_no_number(pDX, item, AFX_IDP_PARSE_REAL);
    value = static_cast<float>(v);
}

void DDX_Text(DataExchange* pDX, int id, std::string& value) {
    DlgItem* item = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = item->GetWindowText();
    else
        load_text(item, value);
}

void DDX_Check(DataExchange* pDX, int id, int& value) {
    DlgItem* item = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        value = item->GetCheck();
        return;
    }
    if (value < BST_UNCHECKED || value > BST_INDETERMINATE) value = BST_UNCHECKED;
    item->SetCheck(value);
}

void DDX_Radio(DataExchange* pDX, int id, int& value) {
    DlgItem* first = pDX->PrepareCtrl(id);
    assert((first->GetStyle() & WS_GROUP) && "DDX_Radio starts at the first button of a group");
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    DlgItem* item = first;
    do {
        const unsigned type = item->GetStyle() & BS_TYPEMASK;
        if (item->class_name() == "Button" && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)) {
            if (pDX->m_bSaveAndValidate) {
                if (item->GetCheck() == BST_CHECKED) value = index;
            } else {
                item->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
            }
            ++index;
        }
        item = pDX->m_pDlgWnd->GetNextDlgGroupItem(item);
    } while (item && item != first);
}

void DDX_CBIndex(DataExchange* pDX, int id, int& index) {
    DlgItem* item = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        index = item->GetCurSel();
    else
        item->SetCurSel(index);
}

void DDX_CBString(DataExchange* pDX, int id, std::string& value) {
    DlgItem* item = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        value = has_edit(item) ? item->GetWindowText() : item->GetLBText(item->GetCurSel());
        return;
    }
    // A prefix selects the first item it starts; a drop-down shows other text as typed.
    if (item->SelectString(-1, value) == CB_ERR && has_edit(item)) load_text(item, value);
}

void DDX_CBStringExact(DataExchange* pDX, int id, std::string& value) {
    DlgItem* item = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        value = has_edit(item) ? item->GetWindowText() : item->GetLBText(item->GetCurSel());
        return;
    }
    const int index = item->FindStringExact(-1, value);
    if (index != CB_ERR)
        item->SetCurSel(index);
    else if (has_edit(item))
        load_text(item, value);
}

void DDX_LBIndex(DataExchange* pDX, int id, int& index) {
    DlgItem* item = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        index = item->GetCurSel();
    else
        item->SetCurSel(index);
}

void DDX_LBString(DataExchange* pDX, int id, std::string& value) {
    DlgItem* item = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = item->GetLBText(item->GetCurSel());
    else
        item->SelectString(-1, value);
}

void DDV_MinMaxInt(DataExchange* pDX, int value, int min, int max) { check_integer_range(pDX, value, min, max); }
void DDV_MinMaxLong(DataExchange* pDX, long value, long min, long max) { check_integer_range(pDX, value, min, max); }
void DDV_MinMaxUInt(DataExchange* pDX, unsigned value, unsigned min, unsigned max) {
    check_integer_range(pDX, value, min, max);
}
void DDV_MinMaxDouble(DataExchange* pDX, double value, double min, double max) {
    check_real_range(pDX, value, min, max, 15);
}
void DDV_MinMaxFloat(DataExchange* pDX, float value, float min, float max) {
    check_real_range(pDX, value, min, max, 6);
}

void DDV_MaxChars(DataExchange* pDX, const std::string& value, int max_chars) {
    if (pDX->m_bSaveAndValidate) {
        if (utf8_length(value) > max_chars)
            fail_with(pDX, format_prompt(AFX_IDP_PARSE_STRING_SIZE, std::to_string(max_chars)));
        return;
    }
    if (pDX->last_control() != 0 && pDX->last_was_edit())
        if (DlgItem* item = pDX->m_pDlgWnd->GetDlgItem(pDX->last_control())) item->SetLimitText(max_chars);
}

void DDX_Control(DataExchange* pDX, int id, ControlWnd& control) {
    if (!control.item()) control.SubclassDlgItem(id, pDX->m_pDlgWnd);
}

}  // namespace plat
