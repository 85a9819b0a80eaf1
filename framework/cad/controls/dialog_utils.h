#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "plat/types.h"

namespace plat {
class DataExchange;
class Dc;
class Dialog;
class DlgItem;
class ImageList;
}  // namespace plat

// Free helpers the dialogs share: numbers in edits, the range check whose
// range is written in a field's label, combo item data, lists of controls and
// the file dialogs. Numbers are shown as "%.15g" lays them out, with the
// further digits a value needs to read back as itself, and read in the C
// locale.

// Whether the key (a VK code; VK_MBUTTON and the other mouse buttons too) is
// held down now.
bool IsKeyDown(int vk);

// A background of this value is the system's window colour.
constexpr plat::Colour kSwatchWindowBackground = 0xFF000000;
// Adds a width x height image to the list: a 10 x 10 black frame filled with
// the colour, centred on the background, which is the image's mask colour.
// With create the list is made first, for images of that size, and takes the
// background as its own.
void AddColorSwatchImage(plat::ImageList& list, plat::Colour colour, bool create, int width, int height,
                         plat::Colour background);
void AddColorSwatchImage16(plat::ImageList& list, plat::Colour colour, bool create, plat::Colour background);

// Blanks, one number, blanks. A 0 counts only when the text starts with '0'
// (so "-0", "+0" and ".0" fail, as text that is no number at all does), and
// "inf" and "nan" fail. value always receives what was read.
bool ParseDouble(const std::string& text, double& value);
// Blanks, a whole number with an optional sign, blanks; false for anything
// else ("2.5", "abc", ""). Values beyond an int's range are clamped.
bool ParseWholeNumber(const std::string& text, int& value);
// A printed number without its padding: the mantissa's trailing zeros and
// point, the exponent's plus sign and leading zeros, a zero exponent whole
// ("1.00e+002" -> "1e2", "2.50e-003" -> "2.5e-3", "1.00e+000" -> "1").
std::string TidyNumberText(const std::string& text);
// The shortest exponent form that reads back as the value, tidied (at most
// 17 significant digits): 1e-7 as "1e-7", 8.25e-5 as "8.25e-5".
std::string ShortestExponentText(double value);

bool GetWindowDouble(const plat::DlgItem* window, double& value);
// Both ends inclusive.
bool GetWindowDoubleInRange(const plat::DlgItem* window, double& value, double low, double high);
bool SetWindowDouble(plat::DlgItem* window, double value);
// Writes only when the text differs; an edit with the focus keeps its selection.
bool SetEditDoubleIfChanged(plat::DlgItem* edit, double value);

// The median of the three: value clamped between a and b, in either order.
double ClampBetween(double value, double a, double b);

// The range is the label's last bracketed part: "Step size (0,1000]",
// "(-inf,100]", "Arc angle (!0)". True when the value lies in it, else false
// with the message the user reads.
bool CheckRangeByLabel(double value, const std::string& label, std::string& message);

// The name of an edit's field: the words of its range label, else the
// caption before it in the dialog (a static text, or the radio button or
// check box of its option), else "The value".
std::string FieldName(const plat::Dialog& dialog, const plat::DlgItem* edit, const std::string& range_label);
// What the user reads for a field whose text is no number: the field, that
// it needs one, and the label's range when it has two bounds.
std::string NumberNeededText(const std::string& field, const std::string& range_label);

// The text an edit shows for the value.
std::string ShownDouble(double value);
// The class library's floating-point exchange with the number shown as
// ShownDouble shows it: an edit left as it was shown keeps its value exactly,
// so that OK with untouched fields changes nothing.
void DDX_Number(plat::DataExchange* pDX, int id, double& value);
// Floating-point exchange with a range label (null: no range). Hidden and
// disabled edits are never refused; an edit whose text is no number is
// refused with NumberNeededText, a number outside the range with the range's
// message.
void DDX_DoubleInRange(plat::DataExchange* pDX, int id, double& value, const char* range_label);
// Reading only, for dialogs that read an edit while the user types: a text
// that starts with "." gets a "0" before it (the edit rewritten, the caret at
// its end); an empty text, one ending in ".", one that reads as 0 without
// starting with "0" (but "-" alone, which gives 0) or is not finite fails
// the exchange without a message.
void ReadDialogDouble(plat::DataExchange* pDX, int id, double& value);

// Combo boxes by item data; -1 for none or no combo box.
int ComboAddItem(plat::DlgItem* combo, const std::string& text, long data);
int ComboFindData(const plat::DlgItem* combo, long data);
int ComboSelectByData(plat::DlgItem* combo, long data);
long ComboGetSelData(const plat::DlgItem* combo);

// Controls of the list that exist; answers how many were changed.
int EnableControls(plat::Dialog* dialog, std::initializer_list<int> ids, bool enable);
int ShowControls(plat::Dialog* dialog, std::initializer_list<int> ids, bool show);
void SetRadioPair(plat::Dialog* dialog, int first, int second, bool first_on);
void SetDlgItemTextIfChanged(plat::Dialog* dialog, int id, const std::string& text);

// File dialogs; the filter is "Description|*.ext;*.ext2|...||". On OK the path
// is the chosen file; on Cancel it is left as it was. The path's old value is
// the proposed name.
bool GetOpenFilePath(std::filesystem::path& path, const std::string& filter, const std::string& default_extension,
                     const std::filesystem::path& initial_folder = {});
// Asks before overwriting. A proposed name the system refuses shows the
// dialog once more without it. filter_index, when given, receives the chosen
// filter (1-based).
bool GetSaveFilePath(std::filesystem::path& path, const std::string& filter, const std::string& default_extension,
                     const std::filesystem::path& initial_folder = {}, int* filter_index = nullptr);
// A File Open dialog that takes several files; true when the user chose OK,
// with the chosen files' full paths.
bool GetOpenFilePaths(std::vector<std::filesystem::path>& paths, const std::string& filter, unsigned flags,
                      const std::filesystem::path& initial_folder);

// The text cut to width with "..." at its end when it does not fit (whole
// UTF-8 characters); "..." alone when nothing of it fits.
std::string EndEllipsis(const plat::Dc& dc, const std::string& text, int width);
