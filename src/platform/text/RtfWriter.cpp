/*
 * Turns a range of a QTextDocument into RTF text in two passes over the same paragraphs. The first
 * pass gathers the fonts and colours in use, because RTF refers to them by number and their tables
 * must stand ahead of the text. The second writes each paragraph's format, then its runs, each a
 * block of control words followed by escaped text. Both passes go through one walker that clips
 * fragments to the range, so the formats the second looks up are those the first has numbered.
 */
#include "platform/text/RtfWriter.h"

#include <QColor>
#include <QTextBlock>
#include <QTextFragment>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/text/CodePages.h"
#include "platform/text/QtTextFormats.h"
#include "platform/text/TextUnits.h"

namespace qvplatform {
namespace {

constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kLastAscii = 0x7E;
constexpr int kSignedUnitLimit = 32768;
constexpr int kUnicodeWrap = 65536;
constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr int kHexShift = 4;
constexpr int kLowNibble = 0xF;

using FontKey = std::pair<QString, int>;  // face, charset

int CharsetOf(const QTextCharFormat& f)
{
    return f.hasProperty(kPropCharset) ? f.intProperty(kPropCharset) : kCharsetAnsi;
}

void AppendHexByte(QString& out, uint8_t byte)
{
    out += u"\\'";
    out += QChar(kHexDigits[byte >> kHexShift]);
    out += QChar(kHexDigits[byte & kLowNibble]);
}

void AppendUnicode(QString& out, char16_t unit)
{
    const int value = unit >= kSignedUnitLimit ? static_cast<int>(unit) - kUnicodeWrap : unit;
    out += QStringLiteral("\\u%1?").arg(value);
}

// Escapes text for an RTF body or a font name; code page is that of the run's character set.
void AppendEscaped(QString& out, QStringView text, int codePage, bool inFontName)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += QChar(c);
        } else if (inFontName && c == u';') {
            // A bare semicolon would end the name's entry in the font table.
            AppendHexByte(out, static_cast<uint8_t>(c));
        } else if (c >= kFirstPrintable && c <= kLastAscii) {
            out += QChar(c);
        } else if (c == u'\t' && !inFontName) {
            // The space ends the control word and is swallowed by the reader, so it adds nothing
            // to the text.
            out += u"\\tab ";
        } else if (c == QChar::LineSeparator && !inFontName) {
            out += u"\\line ";
        } else if (c == kNoBreakSpace && !inFontName) {
            out += u"\\~";
        } else if (c < kFirstPrintable || QChar::isSurrogate(c)) {
            AppendUnicode(out, c);
        } else {
            bool lossless = false;
            const QByteArray bytes = TextToBytes(text.mid(i, 1), codePage, &lossless);
            // The size is checked as well as the loss, since a character may take two bytes in an
            // East Asian code page.
            if (lossless && bytes.size() == 1) {
                AppendHexByte(out, static_cast<uint8_t>(bytes[0]));
            } else {
                AppendUnicode(out, c);
            }
        }
    }
}

int CodePageOfRun(int charset)
{
    // Falls back to the code page named by \ansicpg in the header.
    const int cp = CodePageOfCharset(static_cast<uint8_t>(charset));
    return (charset == kCharsetAnsi || charset == kCharsetDefault || !IsCodePageSupported(cp))
               ? kCodePageWestern
               : cp;
}

class CRtfWriter {
public:
    CRtfWriter(const QTextDocument& doc, int from, int to) : m_doc(doc), m_from(from), m_to(to) {}
    QString Write();

private:
    void Collect(const QTextCharFormat& f);
    int ColorIndex(const QColor& c) const;
    void WriteRunFormat(QString& out, const QTextCharFormat& f);
    void WriteParagraphFormat(QString& out, const QTextBlockFormat& f);
    template <class Visit>
    void Walk(Visit&& visit);

    // Held by reference, so the document must outlive the writer.
    const QTextDocument& m_doc;
    int m_from;
    int m_to;
    // Maps a font to its index in m_fontOrder, which is also its \f number.
    std::map<FontKey, int> m_fonts;
    std::vector<FontKey> m_fontOrder;
    std::vector<QRgb> m_colors;
};

void CRtfWriter::Collect(const QTextCharFormat& f)
{
    // A run without a face still gets a font entry: it carries the run's character set, which
    // decides how its bytes read.
    const FontKey key{FaceOf(f), CharsetOf(f)};
    // The size is read before the push, so a new key gets the index it is about to occupy; a known
    // key keeps its number.
    if (m_fonts.emplace(key, static_cast<int>(m_fontOrder.size())).second) {
        m_fontOrder.push_back(key);
    }
    for (const auto property : {QTextFormat::ForegroundBrush, QTextFormat::BackgroundBrush}) {
        if (f.hasProperty(property)) {
            // rgb() drops the alpha, so colours differing only in transparency share an entry.
            // Text and background colours share one table.
            const QRgb rgb = f.brushProperty(property).color().rgb();
            if (std::find(m_colors.begin(), m_colors.end(), rgb) == m_colors.end()) {
                m_colors.push_back(rgb);
            }
        }
    }
}

int CRtfWriter::ColorIndex(const QColor& c) const
{
    const auto it = std::find(m_colors.begin(), m_colors.end(), c.rgb());
    // Entry 0 of the table is the automatic colour.
    return it == m_colors.end() ? 0 : static_cast<int>(it - m_colors.begin()) + 1;
}

void CRtfWriter::WriteRunFormat(QString& out, const QTextCharFormat& f)
{
    out += u"\\plain";
    // at() throws for a font that was not collected, so every format written here must have gone
    // through Collect first.
    out += QStringLiteral("\\f%1").arg(m_fonts.at(FontKey{FaceOf(f), CharsetOf(f)}));
    if (f.hasProperty(QTextFormat::FontPointSize)) {
        // \fs counts half points: 12 pt is written as \fs24.
        out += QStringLiteral("\\fs%1").arg(PointsToTwips(f.fontPointSize()) / kTwipsPerHalfPoint);
    }
    // Weight is reduced to on or off; a demi-bold run is written as \b0.
    out += f.fontWeight() >= QFont::Bold ? u"\\b" : u"\\b0";
    out += f.fontItalic() ? u"\\i" : u"\\i0";
    out += f.fontUnderline() ? u"\\ul" : u"\\ulnone";
    out += f.fontStrikeOut() ? u"\\strike" : u"\\strike0";
    out += QStringLiteral("\\cf%1").arg(
        f.hasProperty(QTextFormat::ForegroundBrush) ? ColorIndex(f.foreground().color()) : 0);
    if (f.hasProperty(QTextFormat::BackgroundBrush)) {
        out += QStringLiteral("\\highlight%1").arg(ColorIndex(f.background().color()));
    }
    if (f.boolProperty(kPropProtected)) {
        out += u"\\protect";
    }
    // Ends the last control word. Without it, a run starting with "5" after \cf0 would read as
    // \cf05.
    out += u' ';
}

void CRtfWriter::WriteParagraphFormat(QString& out, const QTextBlockFormat& f)
{
    out += u"\\pard";
    switch (ToParaFormat(f).alignment) {
        case ParaFormat::PFA_RIGHT:
            out += u"\\qr";
            break;
        case ParaFormat::PFA_CENTER:
            out += u"\\qc";
            break;
        case ParaFormat::PFA_JUSTIFY:
            out += u"\\qj";
            break;
        default:
            out += u"\\ql";
            break;
    }
    const std::pair<int, const char16_t*> lengths[] = {
        {kPropLeftIndentTwips, u"\\li"},  {kPropRightIndentTwips, u"\\ri"},
        {kPropFirstIndentTwips, u"\\fi"}, {kPropSpaceBeforeTwips, u"\\sb"},
        {kPropSpaceAfterTwips, u"\\sa"},
    };
    for (const auto& [property, word] : lengths) {
        // Zero lengths can be left out because \pard has just reset them.
        if (const int32_t twips = ParagraphTwips(f, property); twips != 0) {
            out += QString::fromUtf16(word) + QString::number(twips);
        }
    }
    out += u' ';
}

// Visits every paragraph of the range: visit(block, pieces, endsWithBreak), the pieces being
// the parts of its fragments inside the range.
template <class Visit>
void CRtfWriter::Walk(Visit&& visit)
{
    // The test includes a paragraph that starts exactly at m_to. A range ending just after a
    // paragraph break therefore yields a last paragraph with no pieces.
    for (QTextBlock b = m_doc.findBlock(m_from); b.isValid() && b.position() <= m_to;
         b = b.next()) {
        std::vector<std::pair<QString, QTextCharFormat>> pieces;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int start = std::max(frag.position(), m_from);
            const int end = std::min(frag.position() + frag.length(), m_to);
            if (start < end) {
                // A fragment at 10 of length 5, with the range 12 to 14, gives mid(2, 2).
                pieces.emplace_back(frag.text().mid(start - frag.position(), end - start),
                                    frag.charFormat());
            }
        }
        // A block's length counts its separator: "ab" at 0 has length 3 and its break at 2, which
        // is inside the range only if m_to is at least 3.
        const int breakPos = b.position() + b.length() - 1;
        visit(b, pieces, breakPos >= m_from && breakPos < m_to);
    }
}

QString CRtfWriter::Write()
{
    // characterCount() includes the final paragraph mark, so this is that mark's position, and
    // capping m_to here keeps it from being written. m_to is settled first because it bounds
    // m_from.
    const int last = m_doc.characterCount() - 1;
    m_to = (m_to < 0 || m_to > last) ? last : m_to;
    m_from = std::clamp(m_from, 0, m_to);

    Walk([this](const QTextBlock& b, const auto& pieces, bool) {
        if (pieces.empty()) {
            // An empty paragraph still has its character format written in the second pass, so its
            // font and colours need entries too.
            Collect(b.charFormat());
        }
        for (const auto& piece : pieces) {
            Collect(piece.second);
        }
    });

    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg%1").arg(int{kCodePageWestern});
    if (!m_fontOrder.empty()) {
        out += u"{\\fonttbl";
        for (size_t i = 0; i < m_fontOrder.size(); ++i) {
            const auto& [face, charset] = m_fontOrder[i];
            out += QStringLiteral("{\\f%1\\fnil\\fcharset%2 ").arg(i).arg(charset);
            // The name is encoded in the code page of the \fcharset just written.
            AppendEscaped(out, face, CodePageOfRun(charset), true);
            out += u";}";
        }
        out += u'}';
    }
    // The lone semicolon is entry 0, the automatic colour, so collected colours start at 1.
    out += u"\n{\\colortbl ;";
    for (const QRgb rgb : m_colors) {
        out += QStringLiteral("\\red%1\\green%2\\blue%3;")
                   .arg(qRed(rgb))
                   .arg(qGreen(rgb))
                   .arg(qBlue(rgb));
    }
    out += u"}\n\\uc1 ";

    int paragraphs = 0;
    bool lastEmpty = false;
    Walk([this, &out, &paragraphs, &lastEmpty](const QTextBlock& b, const auto& pieces,
                                               bool endsWithBreak) {
        ++paragraphs;
        lastEmpty = pieces.empty();
        WriteParagraphFormat(out, b.blockFormat());
        if (pieces.empty()) {
            WriteRunFormat(out, b.charFormat());
        }
        // Points into pieces, which outlives the loop. Starting from null makes each paragraph
        // state its first run's format anew, while neighbouring pieces of equal format share one.
        const QTextCharFormat* current = nullptr;
        for (const auto& [text, format] : pieces) {
            if (!current || *current != format) {
                WriteRunFormat(out, format);
                current = &format;
            }
            AppendEscaped(out, text, CodePageOfRun(CharsetOf(format)), false);
        }
        if (endsWithBreak) {
            out += u"\\par\n";
        }
    });
    // A reader takes a closing \par as the end of the last paragraph, so an empty last
    // paragraph needs one more to be kept.
    if (paragraphs > 1 && lastEmpty) {
        // For "ab" followed by an empty paragraph this gives two \par in all. A lone empty
        // paragraph gets none.
        out += u"\\par\n";
    }
    out += u"}";
    return out;
}

}  // namespace

QString WriteRtf(const QTextDocument& document, int from, int to)
{
    return CRtfWriter(document, from, to).Write();
}

}  // namespace qvplatform
