#pragma once

#include <QString>
#include <cstdint>

#include "core/CDataCached.h"

namespace ywx {

// The shared face of a font: face name and character set. Faces that differ only in letter
// case are one record, which keeps the spelling it was made with.
class CLogFont : public CDataCached {
public:
    enum EPropertyId : int32_t {
        kIdFaceName = 0x13,
        kIdCharSet = 0x20,
    };
    static constexpr uint32_t kRecordBits = 0x41;
    static constexpr uint32_t kKeptBits = 0x3BE;
    // A face name fits the font description's buffer with its terminator.
    static constexpr int kMaxFaceLength = 31;

    CLogFont(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeLogFont; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    QString faceName;
    uint8_t charSet = 0;
};

}  // namespace ywx
