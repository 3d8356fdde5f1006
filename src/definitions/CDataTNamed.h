#pragma once

#include <QString>

#include "undo/CDataHolded.h"

namespace ywx {

// Property ids of a named object. They are stored in files and undo records.
enum ENamedProperty : int32_t {
    kPropIdName = 3,            // UTF-16 characters with a count
    kPropIdStorageNumber = 10,  // 32-bit project-wide storage number
};

// Change flag answered when the name changed.
constexpr int32_t kChangedName = 8;

// A held data object that carries a name. An empty name is never stored: it reads as no name.
class CDataTNamed : public CDataHolded {
public:
    bool HasName() override { return !m_name.isEmpty(); }
    void GetDisplayName(QString& out) override;
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void WriteProperties(XAction& action) override;

    const QString& Name() const { return m_name; }

protected:
    CDataTNamed(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}
    ~CDataTNamed() override = default;

private:
    int32_t SetNameProperty(const char16_t* text, int32_t count);

    QString m_name;
};

}  // namespace ywx
