#pragma once

#include <QString>
#include <cstdint>

#include "styles/XChParameter.h"
#include "undo/CDataHolded.h"

namespace ywx {

// Keeps an object whose type code the program does not model (option codes 0 to 4000 and from
// 10000 on): its type code and one value, read and written as properties, so that it travels
// through loading, saving and copying unchanged.
class CParameter final : public XChParameter, public CDataHolded {
public:
    enum EPropertyId : int32_t {
        kIdTypeCode = 0x14,
        kIdInt = 0x24,
        kIdNumber = 0x38,
        kIdBytes = 0x41,
        kIdText = 0x53,
    };
    // Stored texts and byte blocks are at most this long.
    static constexpr int32_t kMaxValueLength = 1 << 24;

    CParameter(CDataUnknown* owner, int32_t id, int32_t typeCode);

    // Whether objects of a type code are kept as parameter objects.
    static bool IsParameterTypeCode(int32_t typeCode);
    // A parameter object of the type code under the owner; false for a type code that is not
    // one of a parameter object.
    static bool Create(CDataUnknown* owner, int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out);

    int32_t GetTypeCode() override { return m_typeCode; }
    bool GetValue(XVariant& out) override;
    void SetValue(const XVariant& value) override;
    bool GetName(XVariant& out) override { return GetValue(out); }
    void SetName(const XVariant& value) override { SetValue(value); }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--PID--"); }
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void WriteProperties(XAction& action) override;

    const XVariant& Value() const { return m_value; }

private:
    int32_t m_typeCode;
    XVariant m_value;
};

}  // namespace ywx
