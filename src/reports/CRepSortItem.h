#pragma once

#include <QString>
#include <cstdint>

#include "reports/XChRepSortItem.h"
#include "undo/CDataHolded.h"

namespace ywx {

// A sort key of a report (type -57), its id that of its field: the direction alone.
class CRepSortItem final : public XChRepSortItem, public CDataHolded {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CRepSortItem(CDataUnknown* owner, int32_t id);

    // XChRepSortItem
    int32_t GetFieldDef(XPtr<XChFieldDef>& out) override;
    bool IsDescending() override;

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--RepSortItem--"); }

    // Data object: the direction is the key's main value.
    int32_t GetTypeCode() override { return kTypeRepSortItem; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

    bool Descending() const { return m_descend != 0; }

private:
    ~CRepSortItem() override = default;

    uint8_t m_descend = 0;
};

}  // namespace ywx
