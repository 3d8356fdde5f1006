#pragma once

#include <cstdint>

#include "core/CDataCached.h"

namespace ywx {

// The shared head at one end of a line: its kind and, for an arrow, its three measures. The
// record with id 0 is the end without an arrow.
class CArrowFmt : public CDataCached {
public:
    enum EPropertyId : int32_t {
        kIdKind = 0x20,
        kIdMeasures = 0x19,  // height, length, offset
    };
    static constexpr uint32_t kKeptBits = 0x4F;
    static constexpr int kMeasureCount = 3;

    CArrowFmt(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeArrowFmt; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    uint8_t kind = 0;
    double height = 0.0;
    double length = 0.0;
    double offset = 0.0;
};

}  // namespace ywx
