#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "entities/XChDrawing.h"
#include "model/CDrawingBind.h"
#include "undo/CDataHolded.h"
#include "util/CDRect.h"

namespace ywx {

class XRichText;

// Property ids of a drawing. They are stored in files and undo records and never change.
enum EDrawingProperty : int32_t {
    kDrawingPropKind = 18,
    kDrawingPropFlags = 34,
    kDrawingPropBounds = 57,
    kDrawingPropText = 67,
    kDrawingPropNumber = 84,
    kDrawingPropPicture = 106,
    kDrawingPropSubChart = 138,
    kDrawingPropPosition = 154,
    kDrawingPropSlotA = 170,
    kDrawingPropSlotB = 186,
    kDrawingPropSlotC = 202,
    kDrawingPropSlotD = 218,
    kDrawingPropSlotE = 234,
    kDrawingPropSlotF = 250,
    kDrawingPropDateFormat = 259,
    kDrawingPropUnbind = 284,
    kDrawingPropSize = 297,
    kDrawingPropOrigin = 313,
    kDrawingPropHosted = 322,
    kDrawingPropText1 = 339,
    kDrawingPropText2 = 355,
    kDrawingPropText3 = 371,
    kDrawingPropAuxLine = 394,
    kDrawingPropLine = 410,
};

// What property 322 makes a shape host.
enum EHostedKind : int16_t {
    kHostedLegend = 1,
    kHostedTable = 2,
};

// Makes the legend or the table a shape hosts, owned by the drawing and carrying its id, not yet
// attached; installed at start-up by the classes themselves. False makes nothing.
using HostedMaker = bool (*)(CDataUnknown* drawing, XPtr<CDataUnknown>& out);
// Installs the maker of one hosted kind; answers the one installed before.
HostedMaker SetHostedMaker(EHostedKind kind, HostedMaker maker);

// The shared record (index 0 to 2) of a style kind in the project's defaults of a drawing kind;
// null when the defaults hold none.
XPtr<CDataUnknown> DrawingDefaultRecord(CDataUnknown* object, int32_t drawingKind,
                                        int32_t styleKind, int index);

// The rich-text service the drawings use; a process-wide instance unless a test puts its own.
XRichText& DrawingRichText();
// Puts a service in place of the built-in one (null restores it); answers the one before.
XRichText* SetDrawingRichText(XRichText* service);

// A free object of a chart page (type -36), owned by its chart. It is free on its chart (bound
// to the chart's sub-chart design), bound to a position, a sub-chart, an auxiliary line or a line
// drawing, or unbound; it is itself the anchor of the labels of a line.
class CDrawing final : public XChDrawing, public CDataHolded, public CDrawingBind {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CDrawing(CDataUnknown* owner, int32_t id);

    // The six format slots A to F.
    enum ESlot { kSlotA, kSlotB, kSlotC, kSlotD, kSlotE, kSlotF, kSlotCount };

    // XChDrawing
    bool GetDrawingStyle(CDrawingStyle& style) override;
    int32_t HasFlag11() override;
    void SetSize(const CDPoint& size) override;
    void SetBounds(const CDRect& bounds) override;
    bool SetExtraText3(const QString& text) override;
    void GetExtraText3(QString& out) override { out = m_text3; }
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
    bool GetPicture(XPtr<XObj>& out) override;
    bool GetDateTimeStyle(CDateTimeStyle& style) override;
    XChart* GetChart() override;
    XChDrawingTable* GetTable() override;
    XChDrawingLegend* GetLegend() override;
    bool GetBoundDrawings(XPtr<XIterator>& out) override;
    int32_t GetDrawingType() override { return m_kind; }
    bool IsBoundToBox() override;
    int32_t SetUpForKind(int32_t drawingKind) override;
    void RebindToBox() override;
    bool HasSpecialContentA() override;
    bool HasSpecialContentB() override;

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--Drawing--"); }

    // Data object
    int32_t GetTypeCode() override { return kTypeDrawing; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;

    // A line label's text, given plain by a label style, stored as rich text in the label's
    // own text look.
    void SetLabelText(const QString& text);
    // Removes the drawing through the project's delete command, so the edit undoes it.
    void DeleteByCommand();

    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void RemapReferences(XRefMapper& mapper) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;
    int32_t GetPropIds(const int32_t** kinds) override;

    // The change hook: tells whoever shows the drawing, by what it is bound to.
    void NotifyDrawingChanged();
    // Takes the drawing out of its anchor's list, or appends it there; then the change hook.
    void Unbind();
    void Bind();

    // Read access for the chart, the scene and tests.
    uint16_t Flags() const { return m_flags; }
    const CDRect& Bounds() const { return m_bounds; }
    const QString& Text() const { return m_text; }
    int32_t Number() const { return m_number; }
    CDataUnknown* ContentObject() const { return m_object.Get(); }
    CDataUnknown* Slot(int slot) const { return m_slots[static_cast<size_t>(slot)].Get(); }
    const QString& DateFormat() const { return m_dateFormat; }
    const QString& ExtraText(int index) const;
    // The object the drawing is bound to (a position, sub-chart, auxiliary line, line drawing
    // or the chart's sub-chart design); null while unbound.
    CDataUnknown* AnchorObject() const { return m_anchor.Get(); }

private:
    ~CDrawing() override;

    // Properties (CDrawing.cpp).
    int32_t SetKind(int32_t kind);
    int32_t SetFlags(uint16_t value);
    int32_t SetBoundsProperty(const double* value);
    int32_t SetTextProperty(const QString& text);
    int32_t SetSlot(int32_t propertyId, int32_t id);
    int32_t SetExtraTextProperty(int32_t propertyId, const QString& text);
    void SetHosted(int16_t kind);
    void GiveUpContent(int32_t oldKind);
    void TakeDefaults(int32_t kind, int32_t oldKind);
    void DeriveTextFormats();
    int32_t TargetVersion(XAction& action) const;
    QString TextForVersion(int32_t version);

    // Styles (CDrawingStyles.cpp).
    bool GetDrawingStyleFields(XProperty& property, uint32_t asked);
    void SetDrawingStyleFields(XProperty& property);
    bool GetRichTextStyle(XProperty& property, uint32_t asked);
    void SetRichTextStyle(XProperty& property);
    bool GetImageStyleFields(XProperty& property, uint32_t asked);
    void SetImageStyleFields(XProperty& property);
    bool GetLineLabelFields(XProperty& property, uint32_t asked);
    void SetLineLabelFields(XProperty& property);
    void InternText(XProperty& property);
    // Interns the style's fields into a slot; an empty slot takes the kind's defaults first.
    void InternInto(XProperty& property, int slot, int32_t propertyId, int32_t typeCode,
                    uint32_t fields);
    bool TextOut(XVariant& out, int32_t option, bool rich);
    bool NaturalPictureSize(double& width, double& height);
    CDrawing* FirstLabel();

    // Anchoring (CDrawingAnchor.cpp).
    int32_t Rebind(int32_t propertyId, int32_t id);
    void RecordOldAnchor();
    bool IsFreeAnchor() const;
    bool BindToPosition(int32_t id, CDataUnknown* subChart, CDataUnknown* chart);
    void SetAnchor(CDataUnknown* anchor);
    bool GetAnchorFields(XProperty& property);
    void ApplyAnchorFields(XProperty& property);
    void WriteAnchor(XAction& action, int32_t version);
    CDataUnknown* FieldCodeSource();

    int16_t m_kind = 0;
    uint16_t m_flags = 0;
    CDRect m_bounds;
    // The content: a text, a number or an object (picture, hosted legend or table); which one
    // the drawing holds follows its kind.
    QString m_text;
    int32_t m_number = 0;
    XPtr<CDataUnknown> m_object;
    XPtr<CDataUnknown> m_anchor;
    CDrawingBind* m_anchorList = nullptr;
    std::array<XPtr<CDataUnknown>, kSlotCount> m_slots;
    QString m_dateFormat;
    QString m_text1;
    QString m_text2;
    QString m_text3;
};

}  // namespace ywx
