/*
 * Declares a cached record of four branch distances that can be made through Create, exchanged
 * with a property wrapped in a variant, and written or read one property id at a time.
 */
#pragma once

#include <cstdint>

#include "core/CDataCached.h"

namespace ywx {

// The shared distances of a branch spacing, in inches.
class CSpacingFmt : public CDataCached {
public:
    enum EPropertyId : int32_t {
        kIdTop = 0x18,
        kIdBottom = 0x28,
        kIdHoriz = 0x38,
        kIdVert = 0x48,
    };
    static constexpr uint32_t kRecordBits = 0x0F;
    // The bit of grpDistance in CSpacingStyle. The record has no member for that distance, so
    // kRecordBits leaves it out; 0x0F | 0x10 gives 0x1F, all the style's fields.
    static constexpr uint32_t kKeptBits = 0x10;

    CSpacingFmt(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeSpacingFmt; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    double topSpacing = 0.0;
    double bottomSpacing = 0.0;
    double horizSpacing = 0.0;
    double vertSpacing = 0.0;
};

}  // namespace ywx
