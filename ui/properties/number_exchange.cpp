#include "ui/properties/number_exchange.h"

#include "framework/cad/controls/dialog_utils.h"
#include "plat/dialog.h"
#include "plat/text.h"

std::string ShownNumber(double value) { return ShownDouble(value); }

namespace {
bool untouched(plat::DataExchange* pDX, int id, double value) {
    return pDX->PrepareEditCtrl(id)->GetWindowText() == ShownNumber(value);
}
}  // namespace

void ExchangeNumber(plat::DataExchange* pDX, int id, double& value) { DDX_Number(pDX, id, value); }

void ExchangeNumber(plat::DataExchange* pDX, int id, double& value, double low, double high) {
    ExchangeNumber(pDX, id, value);
    plat::DDV_MinMaxDouble(pDX, value, low, high);
}

void ExchangeNumberInRange(plat::DataExchange* pDX, int id, double& value, const char* range_label) {
    const bool keep = pDX->m_bSaveAndValidate && untouched(pDX, id, value);
    double read = value;
    DDX_DoubleInRange(pDX, id, read, range_label);
    if (!keep) value = read;
}
