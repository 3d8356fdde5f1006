#pragma once

#include <QString>
#include <cstdint>

namespace ywx {

class CAmountStyle;
class CMoneyStyle;
class XLocaleInfo;
class XVariant;

// Amount and money values to and from the text users edit, with a field's own decimal and
// grouping symbols. The style's decimal count is the least number of decimals shown; further
// non-zero decimals show up to 9 for amounts and 4 for money.

// An unset value gives an empty text, a magnitude above 1e15 "#Overflow". Always true.
bool FormatAmountText(const XVariant& value, const CAmountStyle& style, QString& out,
                      XLocaleInfo* locale);
// An unset value and the empty-currency marker give an empty text. Always true.
bool FormatMoneyText(const XVariant& value, const CMoneyStyle& style, QString& out,
                     XLocaleInfo* locale);
// Reads a text written with the style's symbols (the last of equal decimal and grouping
// symbols is the decimal point); false when it is no number.
bool ParseAmountText(const QString& text, const CAmountStyle& style, double& out,
                     XLocaleInfo* locale);
// The same for money, the style's currency symbol allowed; a value too large for money fails.
bool ParseMoneyText(const QString& text, const CMoneyStyle& style, int64_t& out,
                    XLocaleInfo* locale);

// Drops the zeros at the end of a number written with maxDecimals decimals, keeping at least
// minDecimals of them and any text after the number.
QString DropSurplusZeros(const QString& text, int maxDecimals, int minDecimals);

}  // namespace ywx
