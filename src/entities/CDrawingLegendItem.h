#pragma once

#include <QString>
#include <cstdint>

#include "core/XPtr.h"
#include "definitions/CDataTNamed.h"
#include "entities/XChDrawingLegendItem.h"

namespace ywx {

class CDrawingLegend;

// Property ids of a legend entry. They are stored in files and undo records and never change.
enum EDrawingLegendItemProperty : int32_t {
    kLegendItemPropFont = 26,
    kLegendItemPropTextFormat = 42,
    kLegendItemPropTextShadow = 58,
    kLegendItemPropBackground = 74,
    kLegendItemPropRuleFlags = 84,
    kLegendItemPropRuleItem = 106,
    kLegendItemPropBoxFormat = 122,
    kLegendItemPropBoxShadow = 138,
};

// Which parts of an entry's look its rule gives: the box-style fields 0x1 to 0x20, the caption
// and the box shadow.
enum ELegendRuleFlags : int32_t {
    kLegendRuleBoxFields = 0x3F,
    kLegendRuleCaption = 0x4000,
    kLegendRuleBoxShadow = 0x8000,
};

// One entry of a legend drawing (type 4002): a sample box and its caption. An entry tied to a
// rule of its chart may take its caption and parts of its box look from the rule's box design.
class CDrawingLegendItem final : public XChDrawingLegendItem, public CDataTNamed {
public:
    // A new entry of the legend, id -1 until it joins the list.
    static XPtr<CDrawingLegendItem> Make(CDataUnknown* legend);

    // XChDrawing
    bool GetDrawingStyle(CDrawingStyle& style) override;
    int32_t HasFlag11() override { return 0; }
    bool SetExtraText3(const QString& /*text*/) override { return false; }
    bool GetLineShadowStyle(CShadowStyle& style) override;
    bool GetLineStyle(CLineStyle& style) override;
    bool GetBoxShadowStyle(CShadowStyle& style) override;
    bool GetBoxStyle(CBoxStyle& style) override;
    bool GetStoredTextStyle(CTextStyle& style) override;
    bool GetTextShadowStyle(CShadowStyle& style) override;
    bool GetTextStyle(CTextStyle& style) override;
    bool GetRichText(XVariant& out, int32_t option) override;
    bool GetPlainText(XVariant& out, int32_t option) override;
    bool GetPictureShadowStyle(CShadowStyle& style) override;
    bool GetImageStyle(CQvImageStyle& style) override;
    bool GetDateTimeStyle(CDateTimeStyle& style) override;
    XChart* GetChart() override;
    // XChDrawingLegendItem
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetItemStyle(CDrawingLegendItemStyle& style) override;
    void GetCaption(QString& out) override { GetDisplayName(out); }

    // Object
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeDrawingLegendItem; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void RemapReferences(XRefMapper& mapper) override;
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    int32_t GetPropIds(const int32_t** kinds) override;

    int32_t RuleFlags() const { return m_ruleFlags; }
    CDataUnknown* RuleItem() const { return m_ruleItem.Get(); }
    CDataUnknown* Background() const { return m_background.Get(); }
    CDataUnknown* BoxFormat() const { return m_boxFormat.Get(); }
    CDrawingLegend* Legend() const;

private:
    explicit CDrawingLegendItem(CDataUnknown* owner);
    ~CDrawingLegendItem() override = default;

    int32_t SetRecord(XPtr<CDataUnknown>& slot, int32_t propertyId, int32_t typeCode, int32_t id);
    int32_t SetRuleFlags(int32_t flags);
    int32_t SetRuleItem(int32_t id);
    // The rule's design item of a style kind (the box as a whole); null without one.
    CDataUnknown* RuleDesignItem(int32_t styleKind, XPtr<XObj>& hold);
    bool GetBoxFields(XProperty& property, uint32_t wanted, bool ownOnly);
    void TakeSampleBox();

    int32_t m_ruleFlags = 0;
    XPtr<CDataUnknown> m_ruleItem;
    XPtr<CDataUnknown> m_font;
    XPtr<CDataUnknown> m_textFormat;
    XPtr<CDataUnknown> m_textShadow;
    XPtr<CDataUnknown> m_background;
    XPtr<CDataUnknown> m_boxFormat;
    XPtr<CDataUnknown> m_boxShadow;
};

}  // namespace ywx
