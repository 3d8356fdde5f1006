/*
 * Cuts a rich text into runs of one character format and alignment, and puts run styles back onto
 * a text. Both splitting functions load the text into the thread's hidden edit, ask the registered
 * field codes where the codes are, and walk the formats once. One puts values in place of the
 * codes; the other keeps the codes and reports positions, which ApplyRunStyles can take as
 * selections. Field codes must be registered beforehand, or codes are treated as ordinary text.
 */
#include "text/RichTextRuns.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "text/CAuxRichEdit.h"
#include "text/TextStyleFormats.h"
#include "text/ThreadAuxRichEdit.h"
#include "text/XFieldCodes.h"

namespace ywx {

using qvplatform::CharFormat;
using qvplatform::ParaFormat;

namespace {

struct CFormats {
    CharFormat chars;
    ParaFormat para;

    bool SameAs(const CFormats& other) const
    {
        // Of the paragraph format only the alignment counts, so a change of indent, for instance,
        // does not start a new run.
        return SameCharFormat(chars, other.chars) && para.alignment == other.para.alignment;
    }
};

// Selects the one character at the position to read its formats, so the edit's previous selection
// is lost.
CFormats FormatsAt(CAuxRichEdit& edit, int pos)
{
    edit.SetSel(pos, pos + 1);
    return CFormats{edit.GetCharFormat(SCF_SELECTION), edit.GetParaFormat()};
}

CTextStyle StyleOf(const CFormats& f)
{
    CTextStyle style(0);
    ParaFormat para;
    // Limits the paragraph part to the alignment, the only paragraph attribute by which runs are
    // told apart.
    para.mask = ParaFormat::PFM_ALIGNMENT;
    para.alignment = f.para.alignment;
    FormatsToStyle(style, para, f.chars);
    return style;
}

// Calls close(runStart, runEnd, formats) for every stretch of one format from start to end, in
// one pass over the text.
template <class Close>
void WalkFormatRuns(CAuxRichEdit& edit, int start, int end, Close close)
{
    if (start >= end) {
        return;
    }
    // Neighbouring stretches that are the same by SameAs are merged here. If 0 to 3 and 3 to 5
    // match and 5 to 8 differs, close gets 0 to 5 when the third stretch arrives, and 5 to 8 after
    // the walk.
    int runStart = start;
    int runEnd = start;
    std::optional<CFormats> current;
    edit.ForEachFormatStretch(start, end,
                              [&](int a, int b, const CharFormat& chars, const ParaFormat& para) {
                                  CFormats next{chars, para};
                                  if (current && !next.SameAs(*current)) {
                                      close(runStart, a, *current);
                                      runStart = a;
                                      current = std::move(next);
                                  } else if (!current) {
                                      current = std::move(next);
                                  }
                                  runEnd = b;
                              });
    if (current) {
        // The last run has no successor to close it. It is extended to the requested end, so a
        // final stretch that stops short leaves no gap.
        close(runStart, std::max(runEnd, end), *current);
    }
}

std::vector<CFieldCodeOccurrence> CollectCodes(CAuxRichEdit& edit)
{
    std::vector<CFieldCodeOccurrence> codes;
    if (XFieldCodes* fieldCodes = GetFieldCodes()) {
        fieldCodes->CollectAllFieldCodes(edit, codes);
    }
    return codes;
}

}  // namespace

bool SameCharFormat(const CharFormat& first, const CharFormat& second)
{
    // The masks are compared as well, so two formats with equal values but different valid
    // attributes count as different.
    return first.mask == second.mask && first.effects == second.effects &&
           first.height == second.height && first.color == second.color &&
           first.charset == second.charset && first.pitchAndFamily == second.pitchAndFamily &&
           first.faceName == second.faceName;
}

// Appends to runs without clearing them. Text between codes is split by format, while a code gives
// exactly one run, even when its value is empty.
void SplitIntoValueRuns(std::vector<CValueRun>& runs, QStringView text, XChSubChart* context)
{
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    if (!edit || text.isEmpty()) {
        return;
    }
    edit->StreamInRtf(text);
    const int length = edit->GetTextLength();
    if (length == 0) {
        return;
    }
    std::vector<CFieldCodeOccurrence> codes = CollectCodes(*edit);
    // The loop below needs ascending starts. The stable sort keeps codes with the same start in
    // the order they were collected, which decides the one that wins.
    std::stable_sort(codes.begin(), codes.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    // Values are taken after the walk: computing one must not disturb the loaded text.
    const auto textPiece = [&](int start, int end) {
        WalkFormatRuns(*edit, start, end, [&](int a, int b, const CFormats& f) {
            runs.push_back(CValueRun{edit->GetTextRange(a, b), StyleOf(f), CValueRun::kPlainText});
        });
    };
    int previousEnd = 0;
    for (const CFieldCodeOccurrence& code : codes) {
        if (code.start < previousEnd || code.start >= length) {
            continue;  // overlapping codes: the first one found wins
        }
        if (previousEnd < code.start) {
            // In a text of length 12 with a code from 2 to 10, this handles 0 to 2, the code
            // follows, and the piece 10 to 12 is taken after the loop.
            textPiece(previousEnd, code.start);
        }
        // The value takes the format of the code's first character, whatever formats the rest of
        // the code has.
        const CFormats f = FormatsAt(*edit, code.start);
        QString value;
        if (XFieldCodes* fieldCodes = GetFieldCodes()) {
            value = fieldCodes->ExpandFieldCodeValue(code.TargetType(), code.format, context);
        }
        runs.push_back(CValueRun{value, StyleOf(f), code.TargetType()});
        previousEnd = std::min(code.end, length);
    }
    if (previousEnd < length) {
        textPiece(previousEnd, length);
    }
}

// Uses the protected effect as a marker: the codes get it in the loaded copy, and because effects
// are part of the format comparison, the walk then splits at the edges of the codes. Two adjoining
// codes in one format come out as a single run, and a code in two formats as two.
void SplitIntoProtectedRuns(QStringView text, std::vector<CProtectedRun>& runs)
{
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    if (!edit || text.isEmpty()) {
        return;
    }
    edit->StreamInRtf(text);
    const int length = edit->GetTextLength();
    if (length == 0) {
        return;
    }
    CharFormat protect;
    // Only this bit is in the mask, so marking a code leaves its face, size and colour for StyleOf
    // to read.
    protect.mask = CharFormat::CFM_PROTECTED;
    protect.effects = CharFormat::CFE_PROTECTED;
    std::vector<std::pair<int, int>> ranges;
    for (const CFieldCodeOccurrence& code : CollectCodes(*edit)) {
        ranges.emplace_back(code.start, std::min(code.end, length));
    }
    edit->SetCharFormatRanges(protect, std::move(ranges));
    WalkFormatRuns(*edit, 0, length, [&](int a, int b, const CFormats& f) {
        runs.push_back(CProtectedRun{StyleOf(f), a, b, f.chars.IsSet(CharFormat::CFE_PROTECTED)});
    });
}

void ApplyRunStyles(QString& result, QStringView text, const CTextStyle& baseStyle,
                    const std::vector<CProtectedRun>& runs)
{
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    if (!edit) {
        return;
    }
    // Works on the current selection, so the caller selects first. Only the base style also
    // becomes the edit's default format; a run's style must not reach beyond its range.
    const auto apply = [&](const CTextStyle& style, bool asDefault) {
        ParaFormat pf;
        CharFormat cf;
        StyleToFormats(style, pf, cf);
        if (pf.mask != 0) {
            edit->SetParaFormat(pf);
        }
        if (cf.mask != 0) {
            if (asDefault) {
                edit->SetCharFormat(cf, SCF_DEFAULT);
            }
            edit->SetCharFormat(cf, SCF_SELECTION);
        }
    };
    edit->RichEditSetTextEx(text);
    edit->SetSel(0, -1);
    apply(baseStyle, true);
    // Runs come after the base style, which would otherwise overwrite them; where runs overlap,
    // the later one wins. Their positions count characters of the loaded text, not of its RTF
    // source.
    for (const CProtectedRun& run : runs) {
        edit->SetSel(run.start, run.end);
        apply(run.style, false);
    }
    edit->StreamOutRtf(result);
}

}  // namespace ywx
