/*
 * Carries values between dialog controls and program variables, and wraps swatch images, combo
 * item data, lists of controls and file dialogs. Numbers go out through ShownDouble and come back
 * mostly through ParseDouble; the exchange functions compare an edit's text with ShownDouble's
 * result to tell whether the user changed it. A range is read from the label's own text by
 * CheckRangeByLabel, and the same label supplies the name and range for the messages. The
 * functions keep no state between calls: what they know comes from the controls and the arguments.
 */
#include "framework/cad/controls/dialog_utils.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>

#include "framework/core/formatting.h"
#include "plat/common_dialogs.h"
#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/image_list.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "plat/types.h"
#include "plat/window.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Trims spaces and tabs at both ends; a text of blanks alone gives an empty string, because b then
// meets e.
std::string trim_blanks(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && is_blank(text[b])) ++b;
    while (e > b && is_blank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// Whether the user can reach the edit. The exchange refuses input with a message only when this
// holds, since nobody could correct a hidden or disabled field.
bool usable(const plat::DlgItem* item) { return item->IsWindowVisible() && item->IsWindowEnabled(); }

// npos is the largest size_t, so a plain max would take a bracket that was not found for the later
// one; here it yields to the other position.
std::size_t later_of(std::size_t a, std::size_t b) {
    if (a == std::string::npos) return b;
    if (b == std::string::npos) return a;
    return std::max(a, b);
}

// The words of a range label before its bracketed range: "Bolt length" of
// "Bolt length (0,inf)"; empty for a label that is a range alone.
std::string label_name(const std::string& label) {
    const std::size_t start = later_of(label.rfind('('), label.rfind('['));
    return trim_blanks(start == std::string::npos ? label : label.substr(0, start));
}

// The range of a label with two bounds, "(0,inf)"; empty for none.
std::string label_range(const std::string& label) {
    const std::size_t start = later_of(label.rfind('('), label.rfind('['));
    const std::size_t comma = label.rfind(',');
    const std::size_t end = later_of(label.rfind(')'), label.rfind(']'));
    // The comma must lie between the brackets: "(!0)" has none, and in "Size, mm (!0)" it comes
    // before the bracket, so both give an empty range.
    if (start == std::string::npos || comma == std::string::npos || comma < start || end == std::string::npos ||
        end < comma)
        return {};
    return label.substr(start, end - start + 1);
}

}  // namespace

bool IsKeyDown(int vk) { return plat::key_down(vk); }

void AddColorSwatchImage(plat::ImageList& list, plat::Colour colour, bool create, int width, int height,
                         plat::Colour background) {
    // Resolved before its first use, because the list's background, the image's fill and the mask
    // colour must all be the same real colour.
    if (background == kSwatchWindowBackground) background = plat::GetSysColor(plat::COLOR_WINDOW);
    if (create) {
        list.Create(width, height, plat::ImageList::ILC_COLOR16 | plat::ImageList::ILC_MASK, 0, 1);
        list.SetBkColor(background);
    }
    plat::Image swatch(width, height, background);
    // In a 16 x 16 image left and top are 3: the black square spans 3 to 13 and the colour 4 to
    // 12, which leaves a black edge one pixel wide.
    const int left = (width - 10) / 2, top = (height - 10) / 2;
    swatch.fill_rect({left, top, left + 10, top + 10}, plat::rgb(0, 0, 0));
    swatch.fill_rect({left + 1, top + 1, left + 9, top + 9}, colour);
    list.Add(swatch, background);
}

void AddColorSwatchImage16(plat::ImageList& list, plat::Colour colour, bool create, plat::Colour background) {
    AddColorSwatchImage(list, colour, create, 16, 16, background);
}

// Splits the text at the exponent letter, tidies each half and joins them again. "2.50e-003"
// becomes "2.5" and "-003", the exponent shrinks to "3" with its sign remembered, and the result
// is "2.5e-3".
std::string TidyNumberText(const std::string& text) {
    const std::size_t e = text.find_first_of("eE");
    std::string mantissa = text.substr(0, e);
    std::size_t begin = mantissa.find_first_not_of(' ');
    mantissa = begin == std::string::npos ? std::string() : mantissa.substr(begin);
    // Trailing zeros are padding only after a decimal point; without this test "100" would shrink
    // to "1".
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
    }
    if (e == std::string::npos) return mantissa;
    std::string exponent = text.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        negative = exponent[0] == '-';
        exponent.erase(0, 1);
    }
    // For an exponent of zeros alone the search gives npos, which min turns into the full length,
    // so the exponent is emptied and then dropped.
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size()));
    if (exponent.empty()) return mantissa;
    return mantissa + "e" + (negative ? "-" : "") + exponent;
}

// Tries one more decimal at a time until the text reads back as the same double. For 8.25e-5 no
// decimals and one decimal fail, and two give "8.25e-05", tidied to "8.25e-5". The last try has 17
// significant digits, enough to identify any finite double.
std::string ShortestExponentText(double value) {
    std::string text;
    for (int digits = 0; digits <= 16; ++digits) {
        text = plat::format_double(("%." + std::to_string(digits) + "e").c_str(), value);
        if (plat::parse_double(text.c_str()) == value) break;
    }
    return TidyNumberText(text);
}

// Scans by hand so that the whole text must match. When it answers false, value is left as it was.
bool ParseWholeNumber(const std::string& text, int& value) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t digits = i;
    long long v = 0;
    // Capping at 2147483648 in each step keeps v * 10 far from overflowing however many digits
    // follow. The cap is one above INT_MAX, so that its negative is still INT_MIN.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        v = std::min<long long>(v * 10 + (text[i] - '0'), 1LL << 31);
    if (i == digits) return false;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i != text.size()) return false;
    // The capped 2147483648 becomes 2147483647 without a minus sign and -2147483648 with one.
    value = int(std::clamp<long long>(text[start] == '-' ? -v : v, INT_MIN, INT_MAX));
    return true;
}

// Reads one number and then requires that only blanks follow. value is written before the checks,
// so a caller that must keep its old number has to pass a separate variable, as DDX_DoubleInRange
// does.
bool ParseDouble(const std::string& text, double& value) {
    const char* p = text.c_str();
    while (is_blank(*p)) ++p;
    const char first = *p;
    const char* end = nullptr;
    value = plat::parse_double(p, &end);
    // A result of 0 can also mean that nothing was read, and the first character decides between
    // the two: "0.0" passes, "abc" and "-0" do not, and ".5" passes because it is not 0.
    if (value == 0 && first != '0') return false;
    if (!std::isfinite(value)) return false;
    while (is_blank(*end)) ++end;
    return *end == '\0';
}

// The one text form for values put into edits. The checks for an untouched edit compare with it,
// so an edit filled in another format would count as changed.
std::string ShownDouble(double value) { return FormatRoundTrip(value, kShownDigits); }

// Showing writes the edit only when its text differs. Saving returns early when the text is still
// the one shown for value, so an untouched field is not parsed at all.
void DDX_Number(plat::DataExchange* pDX, int id, double& value) {
    plat::DlgItem* edit = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        if (const std::string shown = ShownDouble(value); edit->GetWindowText() != shown) edit->SetWindowText(shown);
        return;
    }
    if (edit->GetWindowText() == ShownDouble(value)) return;
    plat::DDX_Text(pDX, id, value);
}

bool GetWindowDouble(const plat::DlgItem* window, double& value) {
    return window && ParseDouble(window->GetWindowText(), value);
}

// The range is tested only after a successful read, yet value keeps the number read even when it
// lies outside the range.
bool GetWindowDoubleInRange(const plat::DlgItem* window, double& value, double low, double high) {
    return GetWindowDouble(window, value) && low <= value && value <= high;
}

bool SetWindowDouble(plat::DlgItem* window, double value) {
    if (window) window->SetWindowText(ShownDouble(value));
    return true;
}

bool SetEditDoubleIfChanged(plat::DlgItem* edit, double value) {
    if (!edit) return true;
    const std::string text = ShownDouble(value);
    if (edit->GetWindowText() == text) return true;
    const bool focused = edit->GetParent() && edit->GetParent()->GetFocus() == edit;
    int start = 0, end = 0;
    // The selection has to be read before the new text replaces the old one. It is put back by
    // position, so it may cover other digits when the number's length changes.
    if (focused) edit->GetSel(start, end);
    edit->SetWindowText(text);
    if (focused) edit->SetSel(start, end);
    return true;
}

// Sorting the bounds first lets callers pass them in either order: 15 between 10 and 0 gives 10.
double ClampBetween(double value, double a, double b) {
    const double low = std::min(a, b), high = std::max(a, b);
    return std::min(std::max(value, low), high);
}

// Finds the last opening bracket, takes the words before it as the field's name and the text after
// it as the range. "Step size (0,1000]" accepts 1000 but refuses 0 with "Step size is out of
// range. The valid value range is (0,1000]."
bool CheckRangeByLabel(double value, const std::string& label, std::string& message) {
    message.clear();
    const std::size_t start = later_of(label.rfind('('), label.rfind('['));
    // Without a bracket any finite value passes; the comma expression sets the message and yields
    // false.
    if (start == std::string::npos) return std::isfinite(value) || (message = "Value is not a number", false);
    std::string name = label.substr(0, start);
    // The trailing blank matters: the range messages add "is ..." directly to the name, and a name
    // cut from a label normally ends in the blank before its bracket.
    if (name.empty()) name = "Value ";
    if (label.compare(start, 4, "(!0)") == 0) {
        if (value != 0 && std::isfinite(value)) return true;
        message = name + " cannot be equal to zero";
        return false;
    }
    const std::size_t comma = label.rfind(',');
    const std::size_t end = later_of(label.rfind(')'), label.rfind(']'));
    // Brackets without two bounds set no limits, so the value only has to be finite.
    if (comma == std::string::npos || comma < start || end == std::string::npos || end < comma) {
        if (std::isfinite(value)) return true;
        message = name + "is not a number";
        return false;
    }
    // Each end has its own bracket, so a range may be half open: square includes the bound, round
    // excludes it.
    const bool low_inclusive = label[start] == '[';
    const bool high_inclusive = label[end] == ']';
    const std::string low_text = trim_blanks(label.substr(start + 1, comma - start - 1));
    const std::string high_text = trim_blanks(label.substr(comma + 1, end - comma - 1));
    const bool low_infinite = low_text == "-~" || plat::equal_ignoring_ascii_case(low_text, "-inf");
    const bool high_infinite = high_text == "~" || plat::equal_ignoring_ascii_case(high_text, "inf");
    // An infinite end gets the largest double so that low and high are always set, but the
    // branches below never consult the comparison for that end.
    constexpr double kLargest = std::numeric_limits<double>::max();
    const double low = low_infinite ? -kLargest : plat::parse_double(low_text.c_str());
    const double high = high_infinite ? kLargest : plat::parse_double(high_text.c_str());
    const bool above_low = value > low || (low_inclusive && value == low);
    const bool below_high = value < high || (high_inclusive && value == high);
    // An infinite or undefined value lies beyond every range.
    const bool finite = std::isfinite(value);
    if (low_infinite && high_infinite) {
        if (finite) return true;
        message = name + "is out of range. The valid value range is " + label.substr(start, end - start + 1) + ".";
        return false;
    }
    // With one infinite end the message names just the finite bound: 101 against "(-inf,100]"
    // gives "Value is out of range. The value should be less than or equal to 100".
    if (low_infinite) {
        if (finite && below_high) return true;
        message = name + "is out of range. The value should be less than " + (high_inclusive ? "or equal to " : "") +
                  high_text;
        return false;
    }
    if (high_infinite) {
        if (finite && above_low) return true;
        message = name + "is out of range. The value should be greater than " + (low_inclusive ? "or equal to " : "") +
                  low_text;
        return false;
    }
    if (finite && above_low && below_high) return true;
    message = name + "is out of range. The valid value range is " + label.substr(start, end - start + 1) + ".";
    return false;
}

std::string FieldName(const plat::Dialog& dialog, const plat::DlgItem* edit, const std::string& range_label) {
    std::string name = label_name(range_label);
    if (name.empty()) name = dialog.caption_of(edit);
    return name.empty() ? std::string("The value") : name;
}

// For the field "Bolt length" and the range "(0,inf)": "Bolt length" needs a number. The valid
// value range is (0,inf).
std::string NumberNeededText(const std::string& field, const std::string& range_label) {
    const std::string range = label_range(range_label);
    return "\"" + field + "\" needs a number." + (range.empty() ? "" : " The valid value range is " + range + ".");
}

// When saving, compares the edit with the shown text first, then parses it, and refuses what is no
// number only if the user can reach the edit. When showing, writes the text only if it differs.
// Both directions then reach the range check.
void DDX_DoubleInRange(plat::DataExchange* pDX, int id, double& value, const char* range_label) {
    plat::DlgItem* edit = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        const std::string text = edit->GetWindowText();
        // The text shown for the value, untouched, keeps the value exactly:
        // 15 digits do not always read back to the same double.
        if (text == ShownDouble(value)) {
        } else if (double read = 0; ParseDouble(text, read)) {
            value = read;
        } else if (usable(edit)) {
            // Empty, no number or not finite: refused naming the field, and
            // the value stays as it was.
            const std::string label = range_label ? range_label : "";
            plat::message_box(NumberNeededText(FieldName(*pDX->m_pDlgWnd, edit, label), label), std::string(),
                              plat::MB_OK | plat::MB_ICONWARNING);
            pDX->Fail();
        } else if (std::isfinite(read)) {
            // A hidden or disabled edit takes what its text begins with.
            value = read;
        }
    } else if (std::string shown = ShownDouble(value); edit->GetWindowText() != shown) {
        edit->SetWindowText(shown);
    }
    // The check runs on value whichever way the exchange went, so an untouched number outside the
    // range is refused on saving too. While showing, the result is ignored. By the time a range
    // refuses a number, value already holds it.
    if (!range_label) return;
    std::string message;
    if (!CheckRangeByLabel(value, range_label, message) && pDX->m_bSaveAndValidate && usable(edit)) {
        plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        pDX->Fail();
    }
}

void ReadDialogDouble(plat::DataExchange* pDX, int id, double& value) {
    if (!pDX->m_pDlgWnd || !pDX->m_pDlgWnd->has_window()) return;
    plat::DlgItem* edit = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) return;
    std::string text = edit->GetWindowText();
    // ".5" becomes "0.5" with the caret at 3, after the last digit, so typing goes on where it
    // was. A lone "." is too short for this and fails below as a text ending in a point.
    if (text.size() >= 2 && text[0] == '.') {
        text.insert(text.begin(), '0');
        edit->SetWindowText(text);
        edit->SetFocus();
        const int n = static_cast<int>(text.size());
        edit->SetSel(n, n);
    }
    if (text.empty() || text.back() == '.') pDX->Fail();
    const double read = plat::parse_double(text.c_str());
    if (!std::isfinite(read)) pDX->Fail();
    // A 0 from text that does not start with "0" means that no usable number was read; "-" is let
    // through as the beginning of a negative number.
    if (read == 0 && text[0] != '0' && text != "-") pDX->Fail();
    value = read;
}

int ComboAddItem(plat::DlgItem* combo, const std::string& text, long data) {
    if (!combo) return -1;
    const int index = combo->AddString(text);
    // The data goes to the index AddString answered, not to the end of the list, because a sorted
    // combo box may insert the item elsewhere. A negative index means that nothing was added.
    if (index >= 0) combo->SetItemData(index, data);
    return index;
}

// Searches from the top, so of several items with the same data the first one is found.
int ComboFindData(const plat::DlgItem* combo, long data) {
    if (!combo) return -1;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetItemData(i) == data) return i;
    return -1;
}

// Data that no item has leaves the current selection alone, and an item already selected is not
// selected again.
int ComboSelectByData(plat::DlgItem* combo, long data) {
    const int index = ComboFindData(combo, data);
    if (index < 0) return -1;
    if (combo->GetCurSel() != index) combo->SetCurSel(index);
    return index;
}

// An item whose own data is -1 cannot be told from no selection, so callers should not use -1 as
// data.
long ComboGetSelData(const plat::DlgItem* combo) {
    if (!combo || combo->GetCurSel() < 0) return -1;
    return combo->GetItemData(combo->GetCurSel());
}

// Ids without a control are passed over. The count includes controls that were already in the
// wanted state.
int EnableControls(plat::Dialog* dialog, std::initializer_list<int> ids, bool enable) {
    int changed = 0;
    if (!dialog) return 0;
    for (int id : ids)
        if (plat::DlgItem* item = dialog->GetDlgItem(id)) {
            item->EnableWindow(enable);
            ++changed;
        }
    return changed;
}

int ShowControls(plat::Dialog* dialog, std::initializer_list<int> ids, bool show) {
    int changed = 0;
    if (!dialog) return 0;
    for (int id : ids)
        if (plat::DlgItem* item = dialog->GetDlgItem(id)) {
            item->ShowWindow(show ? plat::SW_SHOW : plat::SW_HIDE);
            ++changed;
        }
    return changed;
}

// Sets both buttons explicitly, so that exactly one of the two ends up checked whatever their
// state was before.
void SetRadioPair(plat::Dialog* dialog, int first, int second, bool first_on) {
    if (!dialog) return;
    dialog->CheckDlgButton(first, first_on ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    dialog->CheckDlgButton(second, first_on ? plat::BST_UNCHECKED : plat::BST_CHECKED);
}

void SetDlgItemTextIfChanged(plat::Dialog* dialog, int id, const std::string& text) {
    if (!dialog) return;
    if (plat::DlgItem* item = dialog->GetDlgItem(id); item && item->GetWindowText() != text) item->SetWindowText(text);
}

bool GetOpenFilePath(std::filesystem::path& path, const std::string& filter, const std::string& default_extension,
                     const std::filesystem::path& initial_folder) {
    plat::FileDialogRequest request;
    request.filter = filter;
    request.default_extension = default_extension;
    request.initial_folder = initial_folder;
    request.file_name = path.string();
    request.flags = plat::OFN_FILEMUSTEXIST | plat::OFN_PATHMUSTEXIST | plat::OFN_HIDEREADONLY;
    const plat::FileDialogResult result = plat::show_file_dialog(request);
    if (!result.ok) return false;
    // Reached only after OK, so a cancelled dialog leaves path untouched; front() relies on a
    // successful result holding at least one path.
    path = result.paths.front();
    return true;
}

bool GetSaveFilePath(std::filesystem::path& path, const std::string& filter, const std::string& default_extension,
                     const std::filesystem::path& initial_folder, int* filter_index) {
    plat::FileDialogRequest request;
    request.save = true;
    request.filter = filter;
    request.default_extension = default_extension;
    request.initial_folder = initial_folder;
    request.file_name = path.string();
    request.flags = plat::OFN_OVERWRITEPROMPT | plat::OFN_HIDEREADONLY;
    plat::FileDialogResult result = plat::show_file_dialog(request);
    // Tells a refused name from Cancel, which also gives a result that is not ok. The retry keeps
    // the filter, folder and flags and clears just the name; a second failure counts as Cancel.
    if (!result.ok && result.invalid_file_name) {
        request.file_name.clear();
        result = plat::show_file_dialog(request);
    }
    if (!result.ok) return false;
    path = result.paths.front();
    if (filter_index) *filter_index = result.filter_index;
    return true;
}

bool GetOpenFilePaths(std::vector<std::filesystem::path>& paths, const std::string& filter, unsigned flags,
                      const std::filesystem::path& initial_folder) {
    plat::FileDialogRequest request;
    request.filter = filter;
    request.initial_folder = initial_folder;
    // The caller's flags are added to, not replaced; checks such as OFN_FILEMUSTEXIST apply only
    // if the caller passes them.
    request.flags = flags | plat::OFN_ALLOWMULTISELECT | plat::OFN_EXPLORER;
    const plat::FileDialogResult result = plat::show_file_dialog(request);
    if (!result.ok) return false;
    // Emptied only after OK, so Cancel keeps the caller's earlier list.
    paths.clear();
    for (const std::filesystem::path& p : result.paths) {
        std::error_code ec;
        // The error_code overload reports failure without throwing, and the path is then kept as
        // the dialog gave it. Normalizing works on the text alone: "/a/../b" becomes "/b".
        const std::filesystem::path full = std::filesystem::absolute(p, ec);
        paths.push_back(ec ? p : full.lexically_normal());
    }
    return true;
}

std::string EndEllipsis(const plat::Dc& dc, const std::string& text, int width) {
    // Widths are measured with the font currently selected in dc, so the caller must select the
    // drawing font first.
    if (dc.GetTextExtent(text).cx <= width) return text;
    std::string cut = text;
    while (!cut.empty()) {
        cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
        if (dc.GetTextExtent(cut + "...").cx <= width) return cut + "...";
    }
    return "...";
}
