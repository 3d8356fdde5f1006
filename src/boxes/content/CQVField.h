#pragma once

#include <QString>
#include <cstdint>

#include "boxes/content/CQVLabel.h"
#include "core/XPtr.h"
#include "entities/XChField.h"

namespace ywxpu {
class IPUPicture;
}

namespace ywx {

class XChField;
class XChFieldDef;

// A field of the box's position: a caption from the item in front of the value text, or the
// field's picture. The field object is the position's field format for the item's field.
class CQVField : public CQVLabel {
public:
    // Definition flag of fields edited with the accept-all editor.
    static constexpr uint32_t kSmartEditFlag = 0x40000;
    // Short placeholders keep this many UTF-16 units of the name.
    static constexpr int kShortPlaceholderLength = 10;

    CQVField(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger);

    int GetKind() const override { return ekField; }
    XObj* GetData() const override;
    CDPoint& Measure(CDPoint& out, bool& wraps, double width,
                     IElementLayoutContext* context) override;
    void Place(const CDRect& rect) override;
    void SetHeight(double height) override;
    CDRect& GetRect(CDRect& rect) const override;
    bool GetSelectionMark(SelectionMark& mark) const override;
    CQVEditor* CreateEditor(CQVView* view) override;
    void GetTextStyle(CTextStyle& style) override;
    void GetShadowStyle(CShadowStyle& style) override;
    bool IsPicture() override;

    virtual void GetCaption(QString& out);
    // Drops the captions kept for the measure pass (see GetMeasureCaption).
    static void ForgetMeasureCaptions();
    virtual bool GetImageStyle(CQvImageStyle& style);
    virtual void GetPictureShadowStyle(CShadowStyle& style);
    // The picture the field's value holds; no reference is given.
    virtual ywxpu::IPUPicture* GetPicture();
    // The image style's alignment byte, 0 when the field has no image style.
    int32_t GetPictureAlignment();

    XChField* GetFieldDef() const { return m_field.Get(); }
    int GetFieldId() const { return m_fieldId; }
    bool IsFormulaField() const;
    void GetValueDefinitionName(QString& out) const;
    bool GetFoundRange(int& start, int& length) const;
    void SetFoundRange(int start, int length);
    // The tooltip text: name, type and, for a formula field, what it computes.
    void GetDescription(QString& out) const;
    // The link a field of a link field definition follows: the value's own link text, else
    // the value as text; empty for any other field.
    QString GetLinkText() const;
    void SetElided(bool on) { m_elided = on; }
    bool IsElided() const { return m_elided; }
    // The frame rectangle of a picture field's picture.
    CDRect GetPictureRect() const;

    // "<" + name + ">", the name cut to the short length when asked, never inside a surrogate
    // pair.
    static QString MakePlaceholder(const QString& name, bool shortForm);

protected:
    bool PrepareDrawText(SDrawText& out, CTextStyle& style, CShadowStyle& shadow,
                         ChartDrawContext* context) override;
    bool DrawPictureContent(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    void AddLinkRegion(qvplatform::CGraphics& g, ChartDrawContext* context,
                       const CDRect& rect) override;

    // The value text, names in its place when the box or the drawing asks for them.
    QString GetValueText(bool singleLine, const ChartDrawContext* context) const;
    // The picture's natural size, its frame border and shadow: the measuring of picture fields
    // and box pictures.
    void MeasurePicture(CDPoint& out, bool haveStyle, const CQvImageStyle& imageStyle,
                        ywxpu::IPUPicture* picture, const CShadowStyle& shadow);
    // Measures the value text with its caption for the room, the line allowances and the
    // widening to the width after it.
    void MeasureValueText(double width, double available, uint32_t choices,
                          IElementLayoutContext* context, bool& wraps);
    // The caption as GetCaption answers it. In a measure pass the item's caption is kept for
    // the pass: every box of a design asks the same items.
    void GetMeasureCaption(QString& out);
    // Whether a measure pass keeps what measuring the picture read and found (see
    // CQVLabel::FindPictureMeasure): only this class reads its styles and picture as it does.
    bool KeepsPictureMeasures() const;
    // The image style's alignment byte, as the pass kept it or read; haveStyle says whether the
    // read found a style.
    uint8_t ReadPictureAlign(bool* haveStyle);
    // Aligns a picture of natural size in a larger placed space.
    void AlignPicture(const CDPoint& natural, uint8_t align, bool across, bool down);

    // The item's caption, read from the model.
    void ReadItemCaption(QString& out) const;

    // The id first: it fills the room the label leaves after its own members.
    int m_fieldId = -1;
    XPtr<XChField> m_field;
};

// The picture's size in inches; false when it cannot say. Safe on the layout's measuring
// threads: a picture reads its size once, whichever thread asks first.
bool GetPictureNaturalSize(ywxpu::IPUPicture* picture, CDPoint& size);
// Sizes a picture element: the picture's own size (or the style's), the image border of the
// box around it and the room its shadow takes; fills the element's inner and outer sizes and
// shadow outsets. Fields and box pictures size their pictures alike.
void MeasurePictureElement(CQVLabel& element, IContentBox* box, ywxpu::IPUPicture* picture,
                           const CQvImageStyle& imageStyle, const CShadowStyle& shadow);

}  // namespace ywx
