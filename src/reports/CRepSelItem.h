#pragma once

#include <QString>
#include <cstdint>

#include "definitions/CDataTNamed.h"
#include "reports/ReportSupport.h"
#include "reports/XChRepSelItem.h"

namespace ywx {

// A column of a report (type -56), its id that of its field: a name of its own, a text style
// and a width.
class CRepSelItem final : public XChRepSelItem, public CDataTNamed {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CRepSelItem(CDataUnknown* owner, int32_t id);

    // XChRepSelItem
    int32_t GetFieldDef(XPtr<XChFieldDef>& out) override;
    bool GetTextStyle(CTextStyle& style) override;

    // Object
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = ItemDisplayName(*this, Name()); }

    // Data object
    int32_t GetTypeCode() override { return kTypeRepSelItem; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    void RemapReferences(XRefMapper& mapper) override;
    int32_t GetPropIds(const int32_t** kinds) override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

    int32_t Width() const { return m_width; }
    const CTextRecords& TextRecords() const { return m_text; }

private:
    ~CRepSelItem() override = default;

    void Announce(uint32_t flags);

    CTextRecords m_text;
    int32_t m_width = 0;
};

}  // namespace ywx
