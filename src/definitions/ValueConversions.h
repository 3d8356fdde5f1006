#pragma once

#include <QString>
#include <cstdint>

namespace ywx {

class CDataUnknown;
class XChFieldDef;
class XVariant;

// The largest number that money (a 64-bit count of ten-thousandths) holds.
constexpr double kMaxMoneyNumber = 922337203685477.625;

// Whole days of a date from day 0: the difference is moved half a second away from zero, then
// truncated.
int64_t WholeDaysOf(double date);

// Conversions of a value for a field of another type. The format holder gives the display
// formats (none: plain forms in the C locale); the owner, any object of the project (the format
// holder's project when none is given), gives the user's locale for reading typed-in texts and
// the shared pictures that texts name. Each answers false and leaves the value cleared when
// nothing fits.
bool ValueToText(XVariant& value, XChFieldDef* format, CDataUnknown* owner = nullptr);
bool ToMoney(XVariant& value, XChFieldDef* format, CDataUnknown* owner = nullptr);
bool ToNumber(XVariant& value, XChFieldDef* format, CDataUnknown* owner = nullptr);
// A text that the user's locale service (without one, the picture manager) takes for a file path
// or a URL becomes the project's shared picture of it.
bool ToObject(XVariant& value, XChFieldDef* format, CDataUnknown* owner = nullptr);
bool ToDate(XVariant& value, XChFieldDef* format, CDataUnknown* owner = nullptr);

// The converter for a field's base type (1 text, 3 money, 4 number, 5 picture, 6 date); null for
// any other.
using ValueConverter = bool (*)(XVariant& value, XChFieldDef* format, CDataUnknown* owner);
ValueConverter ConverterForBaseType(int32_t baseType);

}  // namespace ywx
