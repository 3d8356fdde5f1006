/*
 * Builds, edits and reads back formatted text in one shared CAuxRichEdit, which holds the text
 * between calls. A caller loads a text with one of the Set methods, may append to it or format it
 * from a position on, and then reads it. GetPlainText(), GetCommonFormat() and GetRtf() empty the
 * control when done, and so do the character getters when asked for a position beyond the text, so
 * the text has to be loaded again afterwards. When no control is available, nothing is changed and
 * getters that return a bool give false.
 */
#include "text/CRichTextImpl.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text/CodePages.h"
#include "platform/text/TextUnits.h"
#include "styles/CTextStyle.h"
#include "text/CAuxRichEdit.h"
#include "text/TextStyleFormats.h"
#include "text/ThreadAuxRichEdit.h"
#include "text/XFieldCodes.h"
#include "util/TextEncodings.h"

namespace ywx {

using qvplatform::CharFormat;
using qvplatform::ParaFormat;

namespace {

constexpr char16_t kParagraphMark = 13;
// The largest font size a text can take, in points.
constexpr int64_t kMaxPointSize = 1638;

CAuxRichEdit* Edit()
{
    return GetThreadAuxRichEdit(false);
}

// Removes the text only: the control's default character format and the format of its last
// paragraph stay for the next text.
void Empty(CAuxRichEdit& edit)
{
    edit.RichEditSetTextEx(u"");
}

// Formats from the position to the end of the text.
void FormatFrom(int position, const CharFormat& format)
{
    if (CAuxRichEdit* edit = Edit()) {
        // The -1 selects to the end. If the position is already the end, the selection is a caret
        // and the format waits there for the text appended next.
        edit->SetSel(position, -1);
        edit->SetCharFormat(format, SCF_SELECTION);
    }
}

// Ends a walk over the characters: the control is emptied, and a mask of 0 tells the caller that
// no field of the style is filled in.
bool PastTheEnd(CAuxRichEdit& edit, CTextStyle& style)
{
    Empty(edit);
    style.mask = 0;
    return false;
}

}  // namespace

void CRichTextImpl::SetText(QStringView text, const CTextStyle& style)
{
    // The style has to go in first. Loading then drops any pending caret format, so plain text
    // takes the control's default character format and the format of the last paragraph.
    SetFormattedText(style, {}, nullptr);
    if (CAuxRichEdit* edit = Edit()) {
        edit->RichEditSetTextEx(text);
    }
}

void CRichTextImpl::SetMultiByteText(const QByteArray& text, const CTextStyle& style)
{
    // Leaves an empty text with the style pending on its caret. The append below selects that same
    // caret, so the pending format survives and face and charset are merged into it.
    SetFormattedText(style, {}, nullptr);
    CAuxRichEdit* edit = Edit();
    if (!edit) {
        return;
    }
    QString face = style.FaceName();
    uint8_t charset = style.logFont.lfCharSet;
    const bool hasFace = (style.mask & CTextStyle::kMaskFaceName) != 0;
    const bool hasCharset = (style.mask & CTextStyle::kMaskCharSet) != 0;
    // The append sets both fields and picks the code page by the charset, so whichever the style
    // lacks comes from the control's default format.
    if (!hasFace || !hasCharset) {
        const CharFormat def = edit->GetCharFormat(SCF_DEFAULT);
        if (!hasFace) {
            face = def.faceName;
        }
        if (!hasCharset) {
            charset = def.charset;
        }
    }
    AppendMultiByteText(text, face, charset);
}

int CRichTextImpl::AppendMultiByteText(const QByteArray& text, const QString& face, uint8_t charset)
{
    CAuxRichEdit* edit = Edit();
    if (!edit) {
        return 0;
    }
    // Puts the caret at the end, so the format set next applies to the new text alone and leaves
    // earlier characters as they are.
    edit->SetSel(edit->GetTextLength(), -1);
    CharFormat cf;
    cf.mask = CharFormat::CFM_FACE | CharFormat::CFM_CHARSET;
    cf.faceName = face;
    cf.charset = charset;
    edit->SetCharFormat(cf, SCF_SELECTION);
    const int before = edit->GetTextLength();
    edit->ReplaceSelBytes(text, CharsetToCodePage(charset));
    // Counts positions gained, not bytes given: a CR LF pair adds one, and a double-byte character
    // takes two bytes for one position.
    return edit->GetTextLength() - before;
}

int CRichTextImpl::AppendText(QStringView text, const QString& face)
{
    CAuxRichEdit* edit = Edit();
    if (!edit) {
        return 0;
    }
    edit->SetSel(edit->GetTextLength(), -1);
    CharFormat cf;
    cf.mask = CharFormat::CFM_FACE;
    cf.faceName = face;
    edit->SetCharFormat(cf, SCF_SELECTION);
    const int before = edit->GetTextLength();
    edit->ReplaceSelPlainText(text);
    // The growth of the text, which can be less than the input's length: "a", CR, LF, "b" has 4
    // characters but adds 3 positions.
    return edit->GetTextLength() - before;
}

void CRichTextImpl::SetSizeFrom(int position, int32_t size)
{
    CharFormat cf;
    cf.mask = CharFormat::CFM_SIZE;
    // Widened first: the magnitude of the most negative size does not fit 32 bits.
    const int64_t points = std::min<int64_t>(std::llabs(static_cast<int64_t>(size)), kMaxPointSize);
    cf.height = static_cast<int32_t>(points * qvplatform::kTwipsPerPoint);
    FormatFrom(position, cf);
}

void CRichTextImpl::SetEffectsFrom(int position, uint32_t effects)
{
    CharFormat cf;
    // All four bits are in the mask, so an emphasis missing from the argument is switched off:
    // passing only bold also clears italic, underline and strikeout.
    cf.mask = CharFormat::CFM_BOLD | CharFormat::CFM_ITALIC | CharFormat::CFM_UNDERLINE |
              CharFormat::CFM_STRIKEOUT;
    const struct {
        uint32_t bit;
        uint32_t effect;
    } map[] = {
        {kEffectBold, CharFormat::CFE_BOLD},
        {kEffectItalic, CharFormat::CFE_ITALIC},
        {kEffectUnderline, CharFormat::CFE_UNDERLINE},
        {kEffectStrikeOut, CharFormat::CFE_STRIKEOUT},
    };
    for (const auto& m : map) {
        if (effects & m.bit) {
            cf.effects |= m.effect;
        }
    }
    FormatFrom(position, cf);
}

void CRichTextImpl::SetColorFrom(int position, COLORREF color)
{
    CharFormat cf;
    cf.mask = CharFormat::CFM_COLOR;
    cf.color = color;
    FormatFrom(position, cf);
}

void CRichTextImpl::InsertFieldCode(int position, int32_t targetType)
{
    XFieldCodes* codes = GetFieldCodes();
    CAuxRichEdit* edit = Edit();
    QString code;
    if (!codes || !edit || !codes->GetInsertText(targetType, code)) {
        return;
    }
    // A caret, so nothing is replaced. The code goes in as plain text with the pending format or,
    // without one, that of the text around the caret. A negative position or one past the end
    // inserts at the end.
    edit->SetSel(position, position);
    edit->ReplaceSelPlainText(code);
}

bool CRichTextImpl::ExpandFieldCode(int32_t targetType, XChSubChart* context)
{
    XFieldCodes* codes = GetFieldCodes();
    CAuxRichEdit* edit = Edit();
    return codes && edit &&
           codes->ExpandFieldCodeOfType(*edit, targetType, context, context == nullptr);
}

// Loads a text, RTF or plain, after applying the style. Field codes are expanded only when a
// context is given; without one they stay in the text as they are.
void CRichTextImpl::SetFormattedText(const CTextStyle& style, QStringView text,
                                     XChSubChart* context)
{
    CAuxRichEdit* edit = Edit();
    if (!edit) {
        return;
    }
    ApplyStyleToEdit(*edit, style);
    if (text.isEmpty()) {
        Empty(*edit);
        // On the emptied text this is a caret, so the format is kept in the paragraph mark and for
        // the next insertion. An append that follows directly picks it up.
        edit->SetSel(0, -1);
        ParaFormat pf;
        CharFormat cf;
        StyleToFormats(style, pf, cf);
        if (cf.mask != 0) {
            edit->SetCharFormat(cf, SCF_SELECTION);
        }
        return;
    }
    edit->StreamInRtf(text);
    if (context) {
        if (XFieldCodes* codes = GetFieldCodes()) {
            codes->ExpandFieldCodes(*edit, context);
        }
    }
}

// Reads one character as bytes, together with its style. Paragraph marks inside the text count as
// characters, the final one does not.
bool CRichTextImpl::GetMultiByteCharAt(int position, CTextStyle& style, QByteArray& text)
{
    text.clear();
    CAuxRichEdit* edit = Edit();
    if (!edit) {
        style.mask = 0;
        return false;
    }
    if (position < 0 || position >= edit->GetTextLength()) {
        return PastTheEnd(*edit, style);
    }
    edit->SetSel(position, position + 1);
    const CharFormat cf = edit->GetCharFormat(SCF_SELECTION);
    const ParaFormat pf = edit->GetParaFormat();
    FormatsToStyle(style, pf, cf);
    int codePage = qvplatform::AnsiCodePage();
    if (cf.Has(CharFormat::CFM_CHARSET)) {
        // Starts as the character's own charset, so the style keeps that value if the lookup
        // supplies no other.
        uint8_t ansiCharset = cf.charset;
        codePage = CharsetToCodePage(cf.charset, &ansiCharset);
        if (cf.charset == qvplatform::kCharsetAnsi || cf.charset == qvplatform::kCharsetDefault) {
            // Set after FormatsToStyle(), so that this charset is the one the caller gets in place
            // of the general ANSI or default value.
            style.logFont.lfCharSet = ansiCharset;
        }
    }
    // The whole character: a double-byte code page gives both of its bytes.
    text = qvplatform::TextToBytes(edit->GetTextRange(position, position + 1), codePage);
    return true;
}

bool CRichTextImpl::GetCharAt(int position, CTextStyle& style, QString& text)
{
    text.clear();
    CAuxRichEdit* edit = Edit();
    if (!edit) {
        style.mask = 0;
        return false;
    }
    const std::optional<QChar> c = edit->GetStoryChar(position);
    // A mark with nothing after it is the final one and not part of the text. In "ab", position 2
    // is that mark and ends the walk; in "a", mark, "b", position 1 has a character after it and
    // is returned.
    if (!c || (*c == QChar(kParagraphMark) && !edit->GetStoryChar(position + 1))) {
        return PastTheEnd(*edit, style);
    }
    text = QString(*c);
    edit->SetSel(position, position + 1);
    CharFormat cf = edit->GetCharFormat(SCF_SELECTION);
    // Only what a character's font tells: face, size, colour and the three emphases.
    cf.mask = CharFormat::CFM_SIZE | CharFormat::CFM_COLOR | CharFormat::CFM_FACE |
              CharFormat::CFM_BOLD | CharFormat::CFM_ITALIC | CharFormat::CFM_UNDERLINE;
    cf.effects &= CharFormat::CFE_BOLD | CharFormat::CFE_ITALIC | CharFormat::CFE_UNDERLINE;
    ParaFormat pf;
    pf.mask = ParaFormat::PFM_ALIGNMENT;
    const uint16_t align = edit->GetParaFormat().alignment;
    // Any alignment other than left or right is reported as centred, justified text included.
    pf.alignment = align == ParaFormat::PFA_LEFT    ? ParaFormat::PFA_LEFT
                   : align == ParaFormat::PFA_RIGHT ? ParaFormat::PFA_RIGHT
                                                    : ParaFormat::PFA_CENTER;
    FormatsToStyle(style, pf, cf);
    return true;
}

void CRichTextImpl::GetPlainText(QString& text)
{
    text.clear();
    if (CAuxRichEdit* edit = Edit()) {
        edit->StreamOutText(text);
        Empty(*edit);
    }
}

void CRichTextImpl::GetCommonFormat(CTextStyle& style)
{
    CAuxRichEdit* edit = Edit();
    if (!edit) {
        return;
    }
    // Selecting everything makes both getters answer for the whole text: paragraph alignment is
    // reported as set only where all paragraphs share it.
    edit->SetSel(0, -1);
    FormatsToStyle(style, edit->GetParaFormat(), edit->GetCharFormat(SCF_SELECTION));
    Empty(*edit);
}

void CRichTextImpl::GetRtf(CTextStyle& style, QString& text)
{
    text.clear();
    CAuxRichEdit* edit = Edit();
    if (!edit) {
        return;
    }
    // The character format is the control's default, not that of any text, and the paragraph
    // format belongs to wherever the selection was left.
    FormatsToStyle(style, edit->GetParaFormat(), edit->GetCharFormat(SCF_DEFAULT));
    // An empty text gives an empty string rather than RTF with no content.
    if (edit->GetTextLength() > 0) {
        edit->StreamOutRtf(text);
    }
    Empty(*edit);
}

void CRichTextImpl::ApplyStyle(const CTextStyle& style)
{
    CAuxRichEdit* edit = Edit();
    if (!edit) {
        return;
    }
    ParaFormat pf;
    CharFormat cf;
    StyleToFormats(style, pf, cf);
    edit->SetSel(0, -1);
    if (pf.mask != 0) {
        edit->SetParaFormat(pf);
    }
    if (cf.mask != 0) {
        // The default is for text loaded later, the selection for what is there now; setting only
        // one would leave the other in the old style.
        edit->SetCharFormat(cf, SCF_DEFAULT);
        edit->SetCharFormat(cf, SCF_SELECTION);
    }
}

}  // namespace ywx
