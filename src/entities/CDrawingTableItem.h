#pragma once

#include <QString>
#include <cstdint>

#include "core/XPtr.h"
#include "entities/XChDrawingTableItem.h"
#include "undo/CDataHolded.h"

namespace ywx {

// Property ids of a table cell. They are stored in files and undo records and never change.
enum EDrawingTableItemProperty : int32_t {
    kTableItemPropFont = 26,
    kTableItemPropTextFormat = 42,
    kTableItemPropTextShadow = 58,
    kTableItemPropBackground = 74,
    kTableItemPropKind = 84,
    kTableItemPropText = 99,
    kTableItemPropFieldDef = 122,
};

// Kinds of a cell.
enum ETableCellKind : int32_t {
    kTableCellText = 0,
    kTableCellAmount = 1,
    kTableCellOther = 2,
    kTableCellTable = -1,
};

// One cell of a table drawing (type 4004), owned by its table and named by its place
// (MakeCellId). A text cell may hold placeholders "[$Name]" that show a constant's value.
class CDrawingTableItem final : public XChDrawingTableItem, public CDataHolded {
public:
    // Only tables make cells.
    static XPtr<CDrawingTableItem> Make(CDataUnknown* table, int32_t id);

    // XChDrawingTableItem
    bool GetItemStyle(CDrawingTableItemStyle& style) override;
    void GetText(XVariant& out, bool resolve) override;
    bool GetTextShadowStyle(CShadowStyle& style) override;
    bool GetTextStyle(CTextStyle& style) override;

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--DrawingTableItem--"); }

    // Data object
    int32_t GetTypeCode() override { return kTypeDrawingTableItem; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void RemapReferences(XRefMapper& mapper) override;
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    int32_t GetPropIds(const int32_t** kinds) override;

    int32_t Kind() const { return m_kind; }
    const QString& Text() const { return m_text; }
    CDataUnknown* FieldDef() const { return m_fieldDef.Get(); }
    // The text with the constants of its placeholders filled in.
    QString ResolvedText();

private:
    CDrawingTableItem(CDataUnknown* owner, int32_t id);
    ~CDrawingTableItem() override = default;

    int32_t SetRecord(XPtr<CDataUnknown>& slot, int32_t propertyId, int32_t typeCode, int32_t id);
    int32_t SetKind(int32_t kind);
    int32_t SetText(const char16_t* text, int32_t length);
    int32_t SetFieldDef(int32_t id);
    void SetTextValue(const QString& text);

    int32_t m_kind = kTableCellText;
    QString m_text;
    XPtr<CDataUnknown> m_fieldDef;
    XPtr<CDataUnknown> m_font;
    XPtr<CDataUnknown> m_textFormat;
    XPtr<CDataUnknown> m_textShadow;
    XPtr<CDataUnknown> m_background;
};

}  // namespace ywx
