/*
 * Converts, styles, joins and normalises rich texts by loading them into a hidden rich edit of the
 * calling thread, changing them there through selections and formats, and streaming the result
 * out. The edits are shared by the calls on a thread, so each call loads its own text first and
 * leaves nothing there to rely on. The order is load, select, change, stream out, because a
 * selection format acts on whatever is selected at that moment. The caller's text is written only
 * by the last step, so an early return leaves it as it was.
 */
#include "text/RichTextConversions.h"

#include <utility>
#include <vector>

#include "platform/text/TextUnits.h"
#include "styles/CTextStyle.h"
#include "text/CAuxRichEdit.h"
#include "text/TextStyleFormats.h"
#include "text/ThreadAuxRichEdit.h"

namespace ywx {

using qvplatform::CharFormat;
using qvplatform::ParaFormat;

namespace {

constexpr char16_t kSpace = u' ';
constexpr char16_t kParagraphMark = 13;
constexpr char16_t kLineBreakText[] = u"\n";
constexpr double kDefaultPointSize = 12.0;

// Characters a normalised text keeps.
bool IsKept(QChar c)
{
    // Symbols such as + pass too. A carriage return counts as white space, so paragraph marks
    // survive; control characters that are not white space, such as U+0001, fail all four tests.
    return c.isLetterOrNumber() || c.isSpace() || c.isPunct() || c.isSymbol();
}

}  // namespace

void RtfToPlainText(QString& text)
{
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    if (!edit) {
        return;
    }
    edit->StreamInRtf(text);
    edit->StreamOutText(text);
}

void ApplyStyleToRtf(QString& text, const CTextStyle& style)
{
    CAuxRichEdit* edit = GetThreadAuxRichEdit(StyleWrapsWords(style));
    if (!edit) {
        return;
    }
    edit->RichEditSetTextEx(text);
    edit->SetSel(0, -1);
    ParaFormat pf;
    CharFormat cf;
    StyleToFormats(style, pf, cf);
    // A zero mask means the style sets nothing of this kind, so the text keeps its own formats.
    if (cf.mask != 0) {
        edit->SetCharFormat(cf, SCF_SELECTION);
    }
    if (pf.mask != 0) {
        edit->SetParaFormat(pf);
    }
    edit->StreamOutRtf(text);
}

void AppendRtf(QStringView first, QStringView second, QString& result)
{
    // An empty side bypasses the edit, so the other text comes back verbatim and stays plain if it
    // was plain.
    if (first.isEmpty()) {
        result = second.toString();
        return;
    }
    if (second.isEmpty()) {
        result = first.toString();
        return;
    }
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    if (!edit) {
        result = first.toString();
        return;
    }
    edit->StreamInRtf(first);
    // Puts the caret behind the last character, so that the insertion replaces nothing and lands
    // at the end.
    edit->SetSel(-1, -1);
    edit->ReplaceSelTextEx(second, false);
    edit->StreamOutRtf(result);
}

// Lays the text out at the given width, records the runs of spaces that end a line or a paragraph,
// then replaces or removes them. True is returned even when no run was recorded; the text then is
// the same content streamed out again.
bool HardenWrapBreaks(const CTextStyle& style, QString& text, int width, int height)
{
    if (!StyleWrapsWords(style) || text.isEmpty()) {
        return false;
    }
    CAuxRichEdit* edit = GetThreadAuxRichEdit(true);
    if (!edit) {
        return false;
    }
    ApplyStyleToEdit(*edit, style);
    edit->StreamInRtf(text);
    // The width decides where the lines wrap, so it has to be set before the line starts are read.
    edit->MoveWindow(0, 0, width, height);
    edit->SetMargins(0, 0);

    struct CRecord {
        int start;
        int end;
        bool lineBreak;  // else the run is removed
    };
    std::vector<CRecord> records;
    int runStart = -1;
    int previousLine = 0;
    const int n = edit->GetTextLength();
    const QString chars = edit->GetTextRange(0, n);
    // The line of each position, from one walk over the laid-out lines in order.
    const std::vector<int> lineStarts = edit->GetLineStarts();
    size_t line = 0;
    for (int i = 0; i < n; ++i) {
        // Positions only grow, so the line index never goes back. With line starts 0, 4 and 9,
        // position 4 moves it to 1 and position 8 leaves it there.
        while (line + 1 < lineStarts.size() && lineStarts[line + 1] <= i) {
            ++line;
        }
        const QChar c = chars[i];
        if (c == kSpace) {
            if (runStart < 0) {
                runStart = i;
            }
        } else if (runStart >= 0) {
            // The paragraph mark already ends the line, so the spaces before it go without a new
            // break.
            if (c == QChar(kParagraphMark)) {
                records.push_back({runStart, i, false});
            } else if (static_cast<int>(line) != previousLine) {
                // This character is on another line than the last space before it, so the wrap
                // fell in this run. In "aaa bbb" with line starts 0 and 4, the run is 3 to 4 and
                // the space becomes the break. A wrap inside a word has no run before it and gets
                // no record.
                records.push_back({runStart, i, true});
            }
            runStart = -1;
        }
        previousLine = static_cast<int>(line);
    }
    // From the last to the first, so that earlier positions stay valid.
    edit->BeginEditBlock();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        edit->SetSel(it->start, it->end);
        edit->ReplaceSelPlainText(it->lineBreak ? QStringView(kLineBreakText) : QStringView());
    }
    edit->EndEditBlock();
    edit->StreamOutRtf(text);
    return true;
}

bool NormalizeRichText(QString& text, bool useAlignment, uint16_t alignment)
{
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    if (!edit) {
        return false;
    }
    edit->StreamInRtf(text);

    std::vector<std::pair<QString, CharFormat>> runs;
    // Drops unwanted characters and reduces the format before comparing, so neighbours that differ
    // only in a discarded attribute join one run.
    const auto take = [&](QStringView chars, const CharFormat& full) {
        CharFormat f;
        f.mask = CharFormat::CFM_SIZE | CharFormat::CFM_COLOR | CharFormat::CFM_FACE |
                 CharFormat::CFM_BOLD | CharFormat::CFM_ITALIC | CharFormat::CFM_UNDERLINE;
        // The automatic colour flag is kept beside the colour value, otherwise automatic text
        // would turn into text of a fixed colour.
        f.effects = full.effects & (CharFormat::CFE_BOLD | CharFormat::CFE_ITALIC |
                                    CharFormat::CFE_UNDERLINE | CharFormat::CFE_AUTOCOLOR);
        f.color = full.color;
        f.faceName = full.faceName;
        // The exact size, so that half points survive.
        f.height = full.height;
        for (const QChar c : chars) {
            if (!IsKept(c)) {
                continue;
            }
            if (runs.empty() || runs.back().second != f) {
                runs.emplace_back(QString(c), f);
            } else {
                runs.back().first += c;
            }
        }
    };
    // One pass over the formats; the text of each stretch is read as a whole.
    const int length = edit->GetTextLength();
    edit->ForEachFormatStretch(0, length,
                               [&](int a, int b, const CharFormat& full, const ParaFormat&) {
                                   take(edit->GetTextRange(a, b), full);
                               });
    // The final paragraph mark, with the format a selection of it answers.
    edit->SetSel(length, length + 1);
    // The mark passes the filter as white space and is chopped off again below. After "ab" in the
    // same format the run goes from "ab\r" back to "ab"; in another format the mark is a run of
    // its own, which empties and is removed.
    take(QStringView(u"\r"), edit->GetCharFormat(SCF_SELECTION));
    if (!runs.empty() && runs.back().first.endsWith(QChar(kParagraphMark))) {
        runs.back().first.chop(1);
        if (runs.back().first.isEmpty()) {
            runs.pop_back();
        }
    }
    if (runs.empty()) {
        return false;
    }

    uint16_t align = alignment;
    // Has to be read before the edit is cleared below, while the first paragraph still has its
    // alignment.
    if (!useAlignment) {
        edit->SetSel(0, 1);
        align = edit->GetParaFormat().alignment;
    }

    edit->RichEditSetTextEx(u"");
    CharFormat def;
    InitDefaultCharFormat(def);
    edit->SetCharFormat(def, SCF_DEFAULT);
    // Every run is one insertion and one format: laying out after each would make the whole
    // rebuild quadratic.
    edit->BeginEditBlock();
    bool first = true;
    for (const auto& [runText, format] : runs) {
        if (first) {
            edit->SetSel(0, -1);
        } else {
            edit->SetSel(-1, -1);
        }
        first = false;
        int start = 0;
        int end = 0;
        // Turns the caret into a real position before the insertion. After a first run "ab", the
        // run "cde" starts at 2 and its format goes to 2 to 5.
        edit->GetSel(start, end);
        edit->ReplaceSelPlainText(runText);
        edit->SetSel(start, start + static_cast<int>(runText.size()));
        edit->SetCharFormat(format, SCF_SELECTION);
    }
    edit->EndEditBlock();
    edit->SetSel(0, -1);
    ParaFormat pf;
    pf.mask = ParaFormat::PFM_ALIGNMENT;
    pf.alignment = align;
    edit->SetParaFormat(pf);
    if (useAlignment) {
        edit->StreamOutRtfWithoutFinalMark(text);
    } else {
        edit->StreamOutRtf(text);
    }
    return true;
}

void InitDefaultCharFormat(CharFormat& format)
{
    format = CharFormat();
    // Bold, italic and underline are in the mask but not set as effects, so applying this format
    // switches them off.
    format.mask = CharFormat::CFM_SIZE | CharFormat::CFM_COLOR | CharFormat::CFM_FACE |
                  CharFormat::CFM_CHARSET | CharFormat::CFM_BOLD | CharFormat::CFM_ITALIC |
                  CharFormat::CFM_UNDERLINE;
    format.faceName = QStringLiteral("Calibri");
    format.charset = 0;
    // Heights are in twips, twenty to a point: 12 points give 240.
    format.height = qvplatform::PointsToTwips(kDefaultPointSize);
    format.color = 0;
}

}  // namespace ywx
