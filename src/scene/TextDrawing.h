#pragma once

#include <QFont>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QStringView>
#include <cstdint>

#include "styles/Win32Values.h"
#include "util/CDSize.h"

class QPaintDevice;

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CTextStyle;
class CShadowStyle;
struct ChartDrawContext;

// Placement of text along one direction.
enum ETextPlacement : int {
    kPlaceNear = 0,
    kPlaceCenter = 1,
    kPlaceFar = 2,
};

// How text is cut when it does not fit.
enum ETextTrimming : int {
    kTrimWord = 2,
    kTrimEllipsis = 3,
};

// Font style bits.
enum EFontStyleBits : int {
    kFontRegular = 0,
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
    kFontStrikeout = 8,
};

// How a plain text is laid out in its rectangle.
struct STextFormat {
    int align = kPlaceNear;
    int lineAlign = kPlaceNear;
    bool measureTrailingSpaces = false;
    bool noWrap = false;
    bool noClip = true;
    int trimming = kTrimWord;
};

// A range of characters of a text.
struct STextRange {
    int first = 0;
    int length = 0;
};

// The style bits of a font description, as its face offers them.
int FontStyleFromLogFont(const LOGFONTW& font);

// The layout of a text in a style: alignment from the style's alignment byte, or the given line
// alignment when it is not -1.
STextFormat MakeTextStringFormat(const CTextStyle& style, const ChartDrawContext* context,
                                 bool allowWrap, int lineAlignment, bool ellipsis);

// Draws a plain text in one style into a rectangle in the surface's page units, after its
// shadow when one is given; a highlight range is filled over it.
void DrawStyledText(qvplatform::CGraphics& g, const ChartDrawContext* context, QStringView text,
                    const QRectF& layout, const CTextStyle& style, const CShadowStyle* shadow,
                    bool allowWrap, int lineAlignment, bool ellipsis,
                    const STextRange* highlight = nullptr);

// DrawStyledText on a surface in device pixels with an integer rectangle. Without a context it
// draws as on screen at scale 1; on a printer it hides the selection and draws in inches, with
// fonts scaled from the screen's resolution to the printer's.
void DrawStyledTextOnDC(qvplatform::CGraphics& dc, const ChartDrawContext* context,
                        QStringView text, const QRect& rect, const CTextStyle& style,
                        const CShadowStyle* shadow, bool allowWrap, int lineAlignment,
                        bool ellipsis);

// Measuring in whole pixels of a device (the screen when null).
QRect MeasureTextBounds(const QPaintDevice* dc, const QRect& layout, QStringView text,
                        const CTextStyle& style);
QSize MeasureTextSize(const QPaintDevice* dc, int minWidth, QStringView text,
                      const CTextStyle& style);
int MeasureTextHeight(const QPaintDevice* dc, int wrapWidth, QStringView text,
                      const CTextStyle& style);
// In inches on the screen; width counts only above 1e-6.
CDSize MeasureTextSizeInches(QStringView text, const CTextStyle& style, double width,
                             int* lineCount = nullptr);

// The font of a style at a size in layout units (see TextLayoutDevice).
QFont MakeStyleFont(const CTextStyle& style, double size);
// The widest word of a text in a font of that kind, its trailing spaces included.
double WidestWordWidth(const QFont& font, QStringView text, const STextFormat* format);

// Calls visit(word) for each word WidestWordWidth measures: the runs between spaces, tabs and
// line ends, each with the spaces that follow it.
template <class Visit>
void ForEachMeasuredWord(QStringView text, Visit&& visit)
{
    const auto isSeparator = [](QChar c) {
        return c == u'\r' || c == u'\n' || c == u'\t' || c == u' ';
    };
    const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\t'; };
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype sep = pos;
        while (sep < size && !isSeparator(text[sep])) ++sep;
        const bool found = sep < size;
        qsizetype end = sep;
        while (end < size && text[end] == u' ') ++end;
        if (end > pos) {
            visit(text.mid(pos, end - pos));
        }
        if (!found) break;
        while (end < size && isBreak(text[end])) ++end;
        pos = end;
    }
}

// Whether MeasureOneWordText may take a text for one word: nothing in it at which a line may
// break or end.
bool IsOneMeasuredWord(QStringView text);

// The height of the rectangle a text is wrapped in for measuring.
constexpr double kTextMeasureHeight = 10000.0;

// A text's measurement: the laid-out text's bounds and its number of lines.
struct SMeasuredText {
    QRectF bounds;
    int lines = 0;
};

// The layout choices of a format that a measurement depends on, in one word; false when a
// choice is out of the range the word holds (such a format is never kept).
bool PackMeasureFormat(const STextFormat& format, uint32_t& bits);

// Lays a text out in a rectangle in a font, without looking in or adding to the thread's kept
// measurements: what the measuring functions find for it. Any thread may call it with a font
// of its own.
SMeasuredText MeasureTextFresh(const QFont& font, QStringView text, const STextFormat& format,
                               const QRectF& rect);

// MeasureLaidOutText of a text that is a single word, wrapped at a width that holds it (as wide
// as its widest word or wider): the word's size on its one line, found with the word's own
// measurement (WidestWordWidth has just made it) instead of laying the text out again. False,
// and nothing measured, when the text is more than one word or the width does not hold it.
bool MeasureOneWordText(const QFont& font, QStringView text, const STextFormat& format,
                        double width, QSizeF& size);

// A word's measurement alone on one line, the one WidestWordWidth and MeasureOneWordText take
// for it. A text that IsOneMeasuredWord takes for one word is its own widest word.
SMeasuredText MeasureOneWord(const QFont& font, QStringView word, const STextFormat& format);

// Whether a text that lies on one line unwrapped, lineWidth wide, lies on it just so when wrapped
// at width: a line breaks where what it holds, with the overhang of its last glyph, passes the
// width, and an em (the font's size in layout units) more than the text's own width holds any
// overhang. The layout and the measuring ahead must agree on it.
bool HoldsOnOneLine(const QFont& font, int lines, double lineWidth, double width);

// MeasureLaidOutText of a text wrapped at a width that holds it on one line with room to spare:
// its size on that line, as it lies unwrapped, found among the measurements the thread keeps or
// has had made ahead. False, and nothing laid out, when it is not found, takes more than one
// line or comes too near the width.
bool MeasureOneLineText(const QFont& font, QStringView text, const STextFormat& format,
                        double width, QSizeF& size);

// What a wrapping text of more than one word takes when nothing widens it: its widest word
// (WidestWordWidth) and its size and lines wrapped at that width plus a padding.
struct SWrappedText {
    double widestWord = 0;
    QSizeF size;
    int lines = 0;
};

// WidestWordWidth and MeasureLaidOutText at the widest word plus pad, for a text that
// MeasureOneWordText does not take for one word, found as one kept answer when the text was met
// before: a text's words are not looked up one by one again. False, and nothing measured, for a
// text of one word or a format that is never kept.
bool MeasureWrappedText(const QFont& font, QStringView text, const STextFormat& format, double pad,
                        SWrappedText& out);

// The size of a text laid out in a format, in layout units: wrapped at width when width > 0,
// else one line per paragraph; lines receives the number of lines.
QSizeF MeasureLaidOutText(const QFont& font, QStringView text, const STextFormat& format,
                          double width, int* lines = nullptr);

// Whether a colour is bright enough for dark marks over it.
bool IsBrightColour(COLORREF colour);

// Makes the calling thread keep fewer text measurements; before it measures any text.
void KeepFewerTextMeasures();

// The device that text is laid out on: 72 dots per inch, so a font's point size is its size in
// layout units whatever the target.
QPaintDevice* TextLayoutDevice();

}  // namespace ywx
