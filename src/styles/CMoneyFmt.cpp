/*
 * Keeps a currency format as a shared record that is filled from a money property, handed back to
 * one, compared, hashed, and written and read property by property. The fields common to number
 * formats go through inherited helpers, and each of these steps then adds the positive order and
 * the currency symbol. Equality and both hashes must cover the same values, so that a property
 * leads to the record that matches it. The default record fills itself from the locale instead.
 */
#include "styles/CMoneyFmt.h"

#include "util/XLocaleInfo.h"
#include "core/ResultCodes.h"
#include "styles/CMoneyStyle.h"
#include "styles/StyleValues.h"

namespace ywx {

namespace {

using M = CMoneyStyle;

XPropT<M>* MoneyOf(XProperty* property)
{
    return KindPropertyOf<M, kPropMoneyFormat>(property);
}

// Passed along with the locale queries as the values to fall back on. With the fallback separators
// and symbol, 1234.5 becomes $1,234.50; the -1 equals CMoneyStyle::kLeadingZeroShown.
constexpr int16_t kDefaultGrouping = 3;
constexpr int16_t kDefaultDigits = 2;
constexpr int16_t kDefaultNegativeOrder = 2;
constexpr int16_t kDefaultPositiveOrder = 0;
constexpr int16_t kDefaultLeadingZero = -1;
// A default symbol keeps at most five characters.
constexpr qsizetype kLocaleCurrencyLength = 5;

}  // namespace

CMoneyFmt::CMoneyFmt(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CMoneyFmt::Create(CDataUnknown* owner, int32_t id)
{
    return new CMoneyFmt(owner, id);
}

void CMoneyFmt::SetName(const XVariant& value)
{
    XPropT<M>* property = KindPropertyOf<M, kPropMoneyFormat>(value);
    // A record stands for a complete format, so all nine bits of 0x1FF must be set. A mask of
    // 0x0FF, which lacks the currency, is refused and leaves the record as it was.
    if (!property || (property->GetMask() & kRecordBits) != kRecordBits) {
        SetLastError(kErrRefused);
        return;
    }
    const M& money = property->GetRecord();
    Take(money);
    positiveOrder = money.positiveOrder;
    std::copy(money.currency, money.currency + kCurrencySize, currency);
}

bool CMoneyFmt::GetName(XVariant& out)
{
    XPropT<M>* property = KindPropertyOf<M, kPropMoneyFormat>(out);
    if (!property) {
        return false;
    }
    M& money = property->GetRecord();
    // The incoming mask is the caller's request, so it is saved before Give gets the record to
    // work on.
    const uint32_t requested = money.mask & kRecordBits;
    Give(money, requested);
    if (requested & kMaskPositiveOrder) {
        money.positiveOrder = positiveOrder;
    }
    if (requested & kMaskCurrency) {
        std::copy(currency, currency + kCurrencySize, money.currency);
    }
    // With 0x180 requested, both copies above run and the mask ends as 0x180, whereas the marked
    // mask becomes the full 0x1FF whatever was asked for.
    money.mask = requested;
    SetMarkedMask(*property, kRecordBits);
    return true;
}

bool CMoneyFmt::IsEqualTo(XProperty* property)
{
    XPropT<M>* typed = MoneyOf(property);
    if (!typed) {
        return false;
    }
    const M& money = typed->GetRecord();
    // All seven units of the symbol are compared, those after the terminator included, and the
    // hashes take in the whole buffer too.
    return Matches(money) && positiveOrder == money.positiveOrder &&
           std::equal(currency, currency + kCurrencySize, money.currency);
}

uint64_t CMoneyFmt::HashProperty(XProperty& property)
{
    XPropT<M>* typed = MoneyOf(&property);
    if (!typed) {
        return 0;
    }
    const M& money = typed->GetRecord();
    CValueHash hash;
    HashStyle(hash, money);
    // HashRecord must feed the same values in the same order, or a property would not hash like
    // the record equal to it.
    hash.AddInt(money.positiveOrder).AddBytes(money.currency, sizeof money.currency);
    return hash.Value();
}

uint64_t CMoneyFmt::HashRecord(CDataCached& record)
{
    auto& r = static_cast<CMoneyFmt&>(record);
    CValueHash hash;
    r.Hash(hash);
    hash.AddInt(r.positiveOrder).AddBytes(r.currency, sizeof r.currency);
    return hash.Value();
}

void CMoneyFmt::WriteProperties(XAction& action)
{
    WriteCommon(action, kIdFlags);
    action.OnProperty(kIdPositiveOrder, &positiveOrder, 0);
    // Only the first six units go out; the seventh has room for the terminator.
    action.OnProperty(kIdCurrency, currency, kStoredCurrencyLength);
    // Written apart from the common fields, because whether it goes out depends on the format
    // version and on the value itself.
    if (WritesLeadingZero(WrittenFormatVersion(action), leadingZero)) {
        action.OnProperty(kIdLeadingZero, &leadingZero, 0);
    }
}

void CMoneyFmt::ReadProperty(int32_t propertyId, const void* value, int32_t extra)
{
    // Null is dropped before anything is loaded from it. ReadCommon is tried first, and when it
    // returns true the property needs no more work here.
    if (!value || ReadCommon(propertyId, value, extra, kIdFlags, kIdLeadingZero)) {
        return;
    }
    switch (propertyId) {
        case kIdPositiveOrder:
            positiveOrder = LoadValue<int16_t>(value);
            break;
        case kIdCurrency:
            ReadText(currency, value, extra, kStoredCurrencyLength);
            break;
        default:
            break;
    }
}

CMoneyFmt0::CMoneyFmt0(CDataUnknown* owner, XIFHolder* host) : CMoneyFmt(owner, kDefaultRecordId)
{
    // This stays null without a host, which is why each query below also carries a fallback.
    XLocaleInfo* locale = host ? host->GetLocaleInfoIf() : nullptr;
    grouping = LocaleNumber(locale, kLocaleSMonGrouping, kDefaultGrouping);
    SetFixedText(thousandSep, LocaleText(locale, kLocaleSMonThousandSep, QStringLiteral(",")));
    numDigits = LocaleNumber(locale, kLocaleICurrDigits, kDefaultDigits);
    SetFixedText(decimalSep, LocaleText(locale, kLocaleSMonDecimalSep, QStringLiteral(".")));
    formatFlags = 0;
    negativeOrder = LocaleNumber(locale, kLocaleINegCurr, kDefaultNegativeOrder);
    positiveOrder = LocaleNumber(locale, kLocaleICurrency, kDefaultPositiveOrder);
    SetFixedText(
        currency,
        LocaleText(locale, kLocaleSCurrency, QStringLiteral("$")).left(kLocaleCurrencyLength));
    leadingZero = LocaleLeadingZero(locale, kDefaultLeadingZero);
}

CDataCached* CMoneyFmt0::CreateDefault(CDataUnknown* owner, XIFHolder* host)
{
    return new CMoneyFmt0(owner, host);
}

}  // namespace ywx
