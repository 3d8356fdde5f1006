/*
 * Keeps an amount format as a cached record and moves it between properties, saved files and
 * regional settings. SetName and GetName exchange the values with a typed property under a bit
 * mask, while IsEqualTo and the hash functions compare and hash the same kind of values.
 * WriteProperties and ReadProperty carry the fields by property id. CAmountFmt0 builds the default
 * record from the locale helpers, which fall back to fixed values for missing items.
 */
#include "styles/CAmountFmt.h"

#include "core/ResultCodes.h"
#include "styles/CAmountStyle.h"
#include "styles/StyleValues.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

using A = CAmountStyle;

XPropT<A>* AmountOf(XProperty* property)
{
    return KindPropertyOf<A, kPropAmountFormat>(property);
}

// Defaults where the regional settings miss an item.
constexpr int16_t kDefaultGrouping = 3;
constexpr int16_t kDefaultNegativeOrder = 2;
constexpr int16_t kDefaultLeadingZero = 0;

}  // namespace

QString LocaleText(XLocaleInfo* locale, int item, const QString& fallback)
{
    const QString text = locale ? locale->GetLocaleText(item) : QString();
    return text.isEmpty() ? fallback : text;
}

int16_t LocaleNumber(XLocaleInfo* locale, int item, int16_t fallback)
{
    const QString text = locale ? locale->GetLocaleText(item).trimmed() : QString();
    qsizetype digits = 0;
    // Only the leading digits count, so a grouping of "3;2;0" gives 3 and ";3" gives the fallback.
    // The cap of four digits keeps the value at 9999 or below, within int16_t.
    while (digits < text.size() && digits < 4 && text.at(digits).isDigit()) {
        ++digits;
    }
    if (digits == 0) {
        return fallback;
    }
    bool ok = false;
    const int value = text.left(digits).toInt(&ok);
    return ok ? static_cast<int16_t>(value) : fallback;
}

int16_t LocaleLeadingZero(XLocaleInfo* locale, int16_t fallback)
{
    const QString text = locale ? locale->GetLocaleText(kLocaleILZero).trimmed() : QString();
    if (text.isEmpty()) {
        return fallback;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    // True is stored as -1: "1" gives -1 and "0" gives 0. Text that is no number also gives 0; the
    // fallback serves empty text only.
    return ok && value != 0 ? -1 : 0;
}

CAmountFmt::CAmountFmt(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CAmountFmt::Create(CDataUnknown* owner, int32_t id)
{
    return new CAmountFmt(owner, id);
}

void CAmountFmt::SetName(const XVariant& value)
{
    XPropT<A>* property = KindPropertyOf<A, kPropAmountFormat>(value);
    // The record is taken whole or not at all: if one of kRecordBits is missing, the error is set
    // and the stored values stay.
    if (!property || (property->GetMask() & kRecordBits) != kRecordBits) {
        SetLastError(kErrRefused);
        return;
    }
    Take(property->GetRecord());
}

bool CAmountFmt::GetName(XVariant& out)
{
    XPropT<A>* property = KindPropertyOf<A, kPropAmountFormat>(out);
    if (!property) {
        return false;
    }
    A& amount = property->GetRecord();
    // The caller's mask chooses the values to give. It is put back after Give, so that it names
    // exactly the requested record bits, without bits outside kRecordBits.
    const uint32_t requested = amount.mask & kRecordBits;
    Give(amount, requested);
    amount.mask = requested;
    SetMarkedMask(*property, kRecordBits);
    return true;
}

bool CAmountFmt::IsEqualTo(XProperty* property)
{
    XPropT<A>* typed = AmountOf(property);
    return typed && Matches(typed->GetRecord());
}

uint64_t CAmountFmt::HashProperty(XProperty& property)
{
    XPropT<A>* typed = AmountOf(&property);
    if (!typed) {
        // Also the answer for a property of another kind, so 0 does not identify a format.
        return 0;
    }
    CValueHash hash;
    HashStyle(hash, typed->GetRecord());
    return hash.Value();
}

uint64_t CAmountFmt::HashRecord(CDataCached& record)
{
    CValueHash hash;
    // The cast is unchecked, so the caller must pass a CAmountFmt.
    static_cast<CAmountFmt&>(record).Hash(hash);
    return hash.Value();
}

void CAmountFmt::WriteProperties(XAction& action)
{
    WriteCommon(action, kIdFlags);
    // The leading zero depends on the format version being written, so it stays out of the common
    // part.
    if (WritesLeadingZero(WrittenFormatVersion(action), leadingZero)) {
        action.OnProperty(kIdLeadingZero, &leadingZero, 0);
    }
}

void CAmountFmt::ReadProperty(int32_t propertyId, const void* value, int32_t extra)
{
    // A null value leaves the field as it was.
    if (value) {
        ReadCommon(propertyId, value, extra, kIdFlags, kIdLeadingZero);
    }
}

CAmountFmt0::CAmountFmt0(CDataUnknown* owner, XIFHolder* host) : CAmountFmt(owner, kDefaultRecordId)
{
    // Without a host the locale is null and every helper returns its fallback: grouping 3, comma,
    // point, negative order 2 and leading zero 0. The digit count and flags start at 0 whatever
    // the locale says.
    XLocaleInfo* locale = host ? host->GetLocaleInfoIf() : nullptr;
    grouping = LocaleNumber(locale, kLocaleSGrouping, kDefaultGrouping);
    SetFixedText(thousandSep, LocaleText(locale, kLocaleSThousand, QStringLiteral(",")));
    numDigits = 0;
    SetFixedText(decimalSep, LocaleText(locale, kLocaleSDecimal, QStringLiteral(".")));
    formatFlags = 0;
    negativeOrder = LocaleNumber(locale, kLocaleINegNumber, kDefaultNegativeOrder);
    leadingZero = LocaleLeadingZero(locale, kDefaultLeadingZero);
}

CDataCached* CAmountFmt0::CreateDefault(CDataUnknown* owner, XIFHolder* host)
{
    return new CAmountFmt0(owner, host);
}

}  // namespace ywx
