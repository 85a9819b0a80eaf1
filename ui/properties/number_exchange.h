#pragma once

#include <string>

namespace plat {
class DataExchange;
}

// Numbers of the property dialogs' edits: shown with the digits that read
// back as the value; an edit left as shown keeps its value exactly.
std::string ShownNumber(double value);

// The class library's number exchange, and with its minimum/maximum check.
void ExchangeNumber(plat::DataExchange* pDX, int id, double& value);
void ExchangeNumber(plat::DataExchange* pDX, int id, double& value, double low, double high);
// DDX_DoubleInRange with the range label, checking an untouched edit's
// value too.
void ExchangeNumberInRange(plat::DataExchange* pDX, int id, double& value, const char* range_label);
