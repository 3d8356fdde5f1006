/*
 * Translates between the program's rich-edit style character and paragraph formats and Qt's text
 * formats. The merge functions change only what the source's mask names, while the opposite
 * functions build a complete value from a Qt format. What Qt has no field for, such as charset,
 * protection and lengths in twips, travels in user properties that both directions share.
 * Paragraph lengths are stored twice, as exact twips and as pixel margins derived from them for
 * layout.
 */
#include "platform/text/QtTextFormats.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include "platform/text/CodePages.h"
#include "platform/text/TextUnits.h"

namespace qvplatform {
namespace {

constexpr double kFallbackDotsPerInch = 96.0;
constexpr int kBoldWeight = QFont::Bold;

// Red is in the lowest byte and blue in the third: 0x00FF8000 gives red 0, green 128, blue 255.
// The top byte is ignored.
QColor FromColorRef(ColorRef c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Alpha has no place in the result and is dropped.
ColorRef ToColorRef(const QColor& c)
{
    return static_cast<ColorRef>(c.red()) | (static_cast<ColorRef>(c.green()) << 8) |
           (static_cast<ColorRef>(c.blue()) << 16);
}

}  // namespace

// The cast fails without an application object or with a console-only one, and then no screen is
// asked for. The vertical resolution serves horizontal lengths as well.
double LayoutDotsPerInch()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            return screen->logicalDotsPerInchY();
        }
    }
    return kFallbackDotsPerInch;
}

// Replaces one unit by one unit in place, so the text keeps its length and positions in it stay
// valid.
void SanitizeDocumentText(QString& text)
{
    constexpr char16_t kBeginningOfFrame = 0xFDD0;
    constexpr char16_t kEndOfFrame = 0xFDD1;
    for (QChar& c : text) {
        if (c.unicode() == kBeginningOfFrame || c.unicode() == kEndOfFrame) {
            c = QChar::ReplacementCharacter;
        }
    }
}

// Only the first family counts; fallback families after it are not reported.
QString FaceOf(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.front();
}

void SetFace(QTextCharFormat& format, const QString& face)
{
    format.setFontFamilies(QStringList{face});
}

void MergeCharFormat(const CharFormat& from, QTextCharFormat& to)
{
    if (from.Has(CharFormat::CFM_FACE)) {
        // ToCharFormat cuts at the same length, so a face name set here reads back unchanged.
        SetFace(to, from.faceName.left(CharFormat::kFaceSize - 1));
    }
    // A height of 0 is what ToCharFormat gives for a format without a point size, so merging such
    // a result leaves the target's size alone.
    if (from.Has(CharFormat::CFM_SIZE) && from.height > 0) {
        to.setFontPointSize(TwipsToPoints(from.height));
    }
    if (from.Has(CharFormat::CFM_BOLD)) {
        to.setFontWeight(from.IsSet(CharFormat::CFE_BOLD) ? QFont::Bold : QFont::Normal);
    }
    if (from.Has(CharFormat::CFM_ITALIC)) {
        to.setFontItalic(from.IsSet(CharFormat::CFE_ITALIC));
    }
    if (from.Has(CharFormat::CFM_UNDERLINE)) {
        to.setFontUnderline(from.IsSet(CharFormat::CFE_UNDERLINE));
    }
    if (from.Has(CharFormat::CFM_STRIKEOUT)) {
        to.setFontStrikeOut(from.IsSet(CharFormat::CFE_STRIKEOUT));
    }
    if (from.Has(CharFormat::CFM_PROTECTED)) {
        if (from.IsSet(CharFormat::CFE_PROTECTED)) {
            to.setProperty(kPropProtected, true);
        } else {
            // Removing the property reads back as unprotected, because boolProperty answers false
            // for a missing one.
            to.clearProperty(kPropProtected);
        }
    }
    if (from.Has(CharFormat::CFM_COLOR)) {
        // The automatic color wins over the color field. It is expressed by having no foreground
        // at all, which ToCharFormat turns back into CFE_AUTOCOLOR.
        if (from.IsSet(CharFormat::CFE_AUTOCOLOR)) {
            to.clearForeground();
        } else {
            to.setForeground(FromColorRef(from.color));
        }
    }
    if (from.Has(CharFormat::CFM_CHARSET)) {
        to.setProperty(kPropCharset, static_cast<int>(from.charset));
    }
}

CharFormat ToCharFormat(const QTextCharFormat& from)
{
    CharFormat cf;
    cf.mask = CharFormat::CFM_ALL;
    cf.faceName = FaceOf(from).left(CharFormat::kFaceSize - 1);
    cf.height =
        from.hasProperty(QTextFormat::FontPointSize) ? PointsToTwips(from.fontPointSize()) : 0;
    // Weights below bold, such as demi-bold, count as not bold, and heavier ones are reduced to
    // plain bold.
    if (from.fontWeight() >= kBoldWeight) {
        cf.effects |= CharFormat::CFE_BOLD;
    }
    if (from.fontItalic()) {
        cf.effects |= CharFormat::CFE_ITALIC;
    }
    if (from.fontUnderline()) {
        cf.effects |= CharFormat::CFE_UNDERLINE;
    }
    if (from.fontStrikeOut()) {
        cf.effects |= CharFormat::CFE_STRIKEOUT;
    }
    if (from.boolProperty(kPropProtected)) {
        cf.effects |= CharFormat::CFE_PROTECTED;
    }
    if (from.hasProperty(QTextFormat::ForegroundBrush)) {
        cf.color = ToColorRef(from.foreground().color());
    } else {
        cf.effects |= CharFormat::CFE_AUTOCOLOR;
    }
    cf.charset = from.hasProperty(kPropCharset)
                     ? static_cast<uint8_t>(from.intProperty(kPropCharset))
                     : static_cast<uint8_t>(kCharsetAnsi);
    return cf;
}

void MergeParaFormat(const ParaFormat& from, QTextBlockFormat& to)
{
    if (!from.Has(ParaFormat::PFM_ALIGNMENT)) {
        return;
    }
    switch (from.alignment) {
        case ParaFormat::PFA_RIGHT:
            // AlignAbsolute keeps the side fixed; without it Qt would swap left and right in
            // right-to-left paragraphs.
            to.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
            break;
        case ParaFormat::PFA_CENTER:
            to.setAlignment(Qt::AlignHCenter);
            break;
        case ParaFormat::PFA_JUSTIFY:
            to.setAlignment(Qt::AlignJustify);
            break;
        // Left also serves for any alignment value not listed above.
        default:
            to.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
            break;
    }
}

ParaFormat ToParaFormat(const QTextBlockFormat& from)
{
    ParaFormat pf;
    pf.mask = ParaFormat::PFM_ALIGNMENT;
    // Vertical flags are masked out first. A format with none of the three tested flags is
    // reported as left.
    const Qt::Alignment h = from.alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight) {
        pf.alignment = ParaFormat::PFA_RIGHT;
    } else if (h & Qt::AlignHCenter) {
        pf.alignment = ParaFormat::PFA_CENTER;
    } else if (h & Qt::AlignJustify) {
        pf.alignment = ParaFormat::PFA_JUSTIFY;
    } else {
        pf.alignment = ParaFormat::PFA_LEFT;
    }
    return pf;
}

// The twips are the value to keep, and the pixels follow from the resolution at the time of the
// call: 720 twips are half an inch, so 48 pixels at 96 dots per inch. A later change of resolution
// does not update the margin.
void SetParagraphTwips(QTextBlockFormat& format, int property, int32_t twips)
{
    format.setProperty(property, twips);
    const double px = TwipsToPixels(twips, LayoutDotsPerInch());
    switch (property) {
        case kPropLeftIndentTwips:
            format.setLeftMargin(px);
            break;
        case kPropRightIndentTwips:
            format.setRightMargin(px);
            break;
        case kPropFirstIndentTwips:
            format.setTextIndent(px);
            break;
        case kPropSpaceBeforeTwips:
            format.setTopMargin(px);
            break;
        case kPropSpaceAfterTwips:
            format.setBottomMargin(px);
            break;
        // Another property is stored but moves no margin.
        default:
            break;
    }
}

// Reads only the stored twips, never the pixel margins, so a margin set directly on the Qt format
// is reported as 0.
int32_t ParagraphTwips(const QTextBlockFormat& format, int property)
{
    return format.hasProperty(property) ? format.intProperty(property) : 0;
}

}  // namespace qvplatform
