#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

#include "platform/text/RichEditFormats.h"
#include "styles/CStyle.h"
#include "styles/Win32Values.h"

namespace ywx {

// A font with colour, alignment and word wrap (kinds 4, 28 and 35 to 38). The font is kept as
// the wide font description that files store; its mask bits do not follow the member order, and
// some of its members are carried along without a bit.
class CTextStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskFaceName = 0x01,
        kMaskHeight = 0x02,
        kMaskWeight = 0x04,
        kMaskItalic = 0x08,
        kMaskUnderline = 0x10,
        kMaskStrikeOut = 0x20,
        kMaskCharSet = 0x40,
        kMaskColor = 0x80,
        kMaskAlign = 0x100,
        kMaskWordWrap = 0x200,
    };
    static constexpr uint32_t kAllFieldsMask = 0x3FF;

    explicit CTextStyle(uint32_t initialMask);
    CTextStyle(const CTextStyle&) = default;
    CTextStyle& operator=(const CTextStyle&) = default;
    ~CTextStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CTextStyle& CopyFrom(const CTextStyle& src);
    CTextStyle& FillFrom(const CTextStyle& src);
    CTextStyle& IntersectWith(const CTextStyle& src);
    bool IsEqual(const CTextStyle& src) const;

    // The font description as files store it.
    void GetLogFont(LOGFONTW& out) const { out = logFont; }

    // The rich edit formats of the set fields: the font, size, emphasis and colour as a
    // character format, the horizontal alignment as a paragraph format. Word wrap has no
    // counterpart. Both formats start empty.
    void ToRichEditFormats(qvplatform::ParaFormat& para, qvplatform::CharFormat& chars) const;
    // Rebuilds the mask from the formats: the fields considered are those of the mask on entry
    // (all ten when it is empty), each taken when the format marks it valid.
    void FromRichEditFormats(const qvplatform::ParaFormat& para,
                             const qvplatform::CharFormat& chars);

    // The face name up to its terminator (all 32 characters when there is none).
    QString FaceName() const;
    // The same, without a copy; valid while the record is unchanged.
    QStringView FaceNameView() const;
    // Stores a face name, cut to 31 characters so that it stays terminated; the rest of the
    // buffer is cleared. The mask is not changed.
    void SetFaceName(QStringView face);

    uint32_t mask;
    LOGFONTW logFont;
    COLORREF color = 0;
    uint8_t wordWrap = 0;  // non-zero: long text wraps
    uint8_t align = 0;     // a text alignment code (ETextAlignCode)
};

// Registers the properties of the text kinds.
void RegisterTextStyleKinds();

}  // namespace ywx
