#pragma once

#include <QString>
#include <cstdint>

#include "boxes/ls/CLSItem.h"
#include "styles/ILSLabel.h"

namespace ywx {

// A label of the older box layout (type -60): a fixed text in a font, a text format and a text
// shadow of its own.
class CItemLabel final : public CLSItem, public ywxls::ILSLabel {
public:
    // A new label with the registered defaults, not yet attached.
    static XPtr<CItemLabel> Make(CDataUnknown* owner, int32_t id);
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    // ILSInfo
    bool IsEqual(ywxls::ILSInfo* other) override;
    bool AssignFrom(ywxls::ILSInfo* other) override;
    // ILSItem
    int32_t GetItemKind() override { return kItemLabel; }
    void GetText(XVariant& out) override;
    // ILSLabel
    bool GetTextShadow(CShadowStyle& style) override;
    bool GetTextStyle(CTextStyle& style) override;

    bool SameItem(CLSItem& other) override;
    bool CopyItem(CLSItem& other) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeItemLabel; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--CItemLabel--"); }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void AcceptAction(XAction& action) override;
    void OnFinalRelease() override;
    int32_t GetPropIds(const int32_t** kinds) override;

    const QString& Text() const { return m_text; }
    // For the free labels of a box layout, which stand in no row and take no properties.
    void SetTextDirectly(const QString& text) { m_text = text; }
    CDataCached* Shadow() const { return m_shadow.Get(); }
    CDataCached* Font() const { return m_font.Get(); }
    CDataCached* TextFormat() const { return m_textFormat.Get(); }

private:
    CItemLabel(CDataUnknown* owner, int32_t id);
    ~CItemLabel() override = default;

    void TakeOwnDefaults(CDataUnknown& factoryObject) override;
    bool GetOwnStyle(XProperty& property, uint32_t wanted) override;
    void SetOwnStyle(XProperty& property) override;
    void SetText(const char16_t* text, int32_t extra);

    XPtr<CDataCached> m_shadow;
    XPtr<CDataCached> m_font;
    XPtr<CDataCached> m_textFormat;
    QString m_text;
};

}  // namespace ywx
