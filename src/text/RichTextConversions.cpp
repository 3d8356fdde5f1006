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
    edit->SetSel(-1, -1);
    edit->ReplaceSelTextEx(second, false);
    edit->StreamOutRtf(result);
}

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
    for (int i = 0; i < n; ++i) {
        const QString c = edit->GetTextRange(i, i + 1);
        if (c.isEmpty()) {
            continue;
        }
        const int line = edit->LineFromChar(i);
        if (c[0] == kSpace) {
            if (runStart < 0) {
                runStart = i;
            }
        } else if (runStart >= 0) {
            if (c[0] == QChar(kParagraphMark)) {
                records.push_back({runStart, i, false});
            } else if (line != previousLine) {
                records.push_back({runStart, i, true});
            }
            runStart = -1;
        }
        previousLine = line;
    }
    // From the last to the first, so that earlier positions stay valid.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        edit->SetSel(it->start, it->end);
        edit->ReplaceSelPlainText(it->lineBreak ? QStringView(kLineBreakText) : QStringView());
    }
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
    for (int pos = 0;; ++pos) {
        const std::optional<QChar> c = edit->GetStoryChar(pos);
        if (!c) {
            break;
        }
        if (!IsKept(*c)) {
            continue;
        }
        edit->SetSel(pos, pos + 1);
        const CharFormat full = edit->GetCharFormat(SCF_SELECTION);
        CharFormat f;
        f.mask = CharFormat::CFM_SIZE | CharFormat::CFM_COLOR | CharFormat::CFM_FACE |
                 CharFormat::CFM_BOLD | CharFormat::CFM_ITALIC | CharFormat::CFM_UNDERLINE;
        f.effects = full.effects & (CharFormat::CFE_BOLD | CharFormat::CFE_ITALIC |
                                    CharFormat::CFE_UNDERLINE | CharFormat::CFE_AUTOCOLOR);
        f.color = full.color;
        f.faceName = full.faceName;
        // The exact size, so that half points survive.
        f.height = full.height;
        if (runs.empty() || runs.back().second != f) {
            runs.emplace_back(QString(*c), f);
        } else {
            runs.back().first += *c;
        }
    }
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
    if (!useAlignment) {
        edit->SetSel(0, 1);
        align = edit->GetParaFormat().alignment;
    }

    edit->RichEditSetTextEx(u"");
    CharFormat def;
    InitDefaultCharFormat(def);
    edit->SetCharFormat(def, SCF_DEFAULT);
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
        edit->GetSel(start, end);
        edit->ReplaceSelPlainText(runText);
        edit->SetSel(start, start + static_cast<int>(runText.size()));
        edit->SetCharFormat(format, SCF_SELECTION);
    }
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
    format.mask = CharFormat::CFM_SIZE | CharFormat::CFM_COLOR | CharFormat::CFM_FACE |
                  CharFormat::CFM_CHARSET | CharFormat::CFM_BOLD | CharFormat::CFM_ITALIC |
                  CharFormat::CFM_UNDERLINE;
    format.faceName = QStringLiteral("Calibri");
    format.charset = 0;
    format.height = qvplatform::PointsToTwips(kDefaultPointSize);
    format.color = 0;
}

}  // namespace ywx
