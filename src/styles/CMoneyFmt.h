/*
 * Joins the cached-record interface to the common number format fields. Values come in through
 * SetName or ReadProperty and leave through GetName or WriteProperties, while the static functions
 * create records and hash them for lookup.
 */
#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "styles/NumberFormatFields.h"

namespace ywx {

class XIFHolder;

// The shared currency format of money fields.
class CMoneyFmt : public CDataCached, public SNumberFormatFields {
public:
    enum EPropertyId : int32_t {
        kIdPositiveOrder = 0x62,
        kIdCurrency = 0x73,
        kIdFlags = 0x82,
        kIdLeadingZero = 0x92,
    };
    // The same nine bits as CMoneyStyle::kAllFieldsMask, so only a complete format can become a
    // record.
    static constexpr uint32_t kRecordBits = 0x1FF;
    // This bit and the next must match those of CMoneyStyle, whose masks are tested with them
    // directly.
    static constexpr uint32_t kMaskPositiveOrder = 0x80;
    static constexpr uint32_t kMaskCurrency = 0x100;
    // Must equal CMoneyStyle::kCurrencySize, since symbols are copied and compared between the two
    // buffers over this length.
    static constexpr int kCurrencySize = 7;
    // Files keep six characters of the symbol.
    static constexpr int kStoredCurrencyLength = 6;

    CMoneyFmt(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeMoneyFmt; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    int16_t positiveOrder = 0;
    char16_t currency[kCurrencySize] = {};
};

// The project's default currency format (id 0), taken from the user's regional settings.
class CMoneyFmt0 final : public CMoneyFmt {
public:
    CMoneyFmt0(CDataUnknown* owner, XIFHolder* host);

    static CDataCached* CreateDefault(CDataUnknown* owner, XIFHolder* host);
};

}  // namespace ywx
