#pragma once

#include <QFont>
#include <QString>
#include <Qt>
#include <cstdint>

#include "styles/Win32Values.h"

namespace ywx {

class CTextStyle;

// How one column of the Tree panel writes its data cells or its header cell: the text colour, the
// font and the alignment word (bits 1-2 the horizontal and bits 3-4 the vertical alignment, as a
// text style keeps them).
class CTreeColumnStyle {
public:
    enum EAlign : int32_t {
        kAlignHorizontalMask = 0x06,
        kAlignHorizontalCenter = 0x06,
        kAlignHorizontalFar = 0x02,
        kAlignVerticalMask = 0x18,
        kAlignVerticalCenter = 0x18,
        kAlignVerticalFar = 0x08,
    };
    // Link columns are written in blue, italic and underlined.
    static constexpr COLORREF kLinkColour = 0xFF0000;

    COLORREF colour = 0;
    QFont font;
    int32_t alignment = 0;

    // The style of a text style record; the font's height in points becomes screen pixels. A
    // face or height the record does not carry comes from the fallback font.
    static CTreeColumnStyle FromTextStyle(const CTextStyle& style, int screenDpi,
                                          const QFont& fallback);
    void MakeLink();
    Qt::Alignment QtAlignment() const;
};

// The styled cell a column starts every data cell from. Its three state bytes are kept for
// derived trees; the Tree panel never sets them.
class CTreeViewCell {
public:
    CTreeColumnStyle style;
    uint8_t state[3] = {0, 0, 0};

    CTreeViewCell Clone() const { return *this; }
};

// One column of the tree: the field it shows, its title and its two styles.
struct STreeColumn {
    int32_t fieldId = 0;
    QString title;
    CTreeColumnStyle cellStyle;
    CTreeColumnStyle headerStyle;
    bool link = false;
};

}  // namespace ywx
