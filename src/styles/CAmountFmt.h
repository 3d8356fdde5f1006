/*
 * Declares the record type for shared number formats and a final subclass for the default one. The
 * format values come in through SNumberFormatFields, and the static factory functions hand out
 * either type as its CDataCached base.
 */
#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "styles/NumberFormatFields.h"

namespace ywx {

class XIFHolder;

// The shared number format of amount fields.
class CAmountFmt : public CDataCached, public SNumberFormatFields {
public:
    enum EPropertyId : int32_t {
        kIdFlags = 0x62,
        kIdLeadingZero = 0x72,
    };
    // Covers the seven low bits, 0x01 to 0x40, the same value as CAmountStyle::kAllFieldsMask, so
    // a mask cut to it keeps all fields of that style.
    static constexpr uint32_t kRecordBits = 0x7F;

    CAmountFmt(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeAmountFmt; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);
};

// The project's default number format (id 0), taken from the user's regional settings.
class CAmountFmt0 final : public CAmountFmt {
public:
    CAmountFmt0(CDataUnknown* owner, XIFHolder* host);

    static CDataCached* CreateDefault(CDataUnknown* owner, XIFHolder* host);
};

}  // namespace ywx
