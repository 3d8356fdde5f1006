/*
 * Edits a chart subtitle's rich text in place and hands the changes to the editor site. The
 * constructor copies the model's text, character format and shadow, and Commit later compares the
 * control with that copy, sending paragraph settings and RTF separately and each only where it
 * differs. When the element's data is of another type, no text or style is read and the defaults
 * stand.
 */
#include "view/CQVTitleEditor.h"

#include "core/XVariant.h"
#include "entities/XChSubTitle.h"
#include "scene/CQVTitle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"
#include "text/ui/CXRichEdit.h"
#include "util/StringTable.h"
#include "view/DrawingEditorSupport.h"
#include "view/IEditorSite.h"

namespace ywx {

namespace {

constexpr uint32_t kParagraphFields = CTextStyle::kMaskAlign | CTextStyle::kMaskWordWrap;

}  // namespace

CQVTitleEditor::CQVTitleEditor(CQVView* view, CQVTitle& element) : CQVRichEditor(&element, view)
{
    m_title = dynamic_cast<XChSubTitle*>(element.GetData());
    if (m_title != nullptr) {
        XVariant value;
        m_title->GetText(value, false);
        value.GetString(m_text);
        m_charFormat.mask = CTextStyle::kAllFieldsMask;
        // The mask goes in asking for all fields; a failed read sets it to 0, so no field of the
        // format counts as known.
        if (!m_title->GetTextStyle(m_charFormat)) {
            m_charFormat.mask = 0;
        }
        m_shadow.mask = CShadowStyle::kAllFieldsMask;
        if (!m_title->GetTextShadowStyle(m_shadow)) {
            m_shadow.mask = 0;
        }
    }
    m_textKind = kTextRich;
    m_rich = true;
    m_keyMask = kKeyEscape | kKeyTab;
    const SDrawingBackground background =
        ReadDrawingBackground(element.GetData(), element.GetChart(), true);
    m_hasBackground = background.set;
    m_background = background.colour;
}

// Runs before the caret is placed on a full set-up, so the mode chosen here still takes effect.
// The text must equal the prompt exactly; one added space keeps the usual caret.
void CQVTitleEditor::BeforeCaretPlacement(CXRichEdit& control)
{
    QString text;
    control.GetText(text, false);
    if (text == LoadResString(kPromptStringId)) {
        m_caretMode = kCaretSelectAll;
    }
}

bool CQVTitleEditor::Commit()
{
    // The shadow is committed before the modified test, so a shadow change gets through with
    // untouched text, and its result is then the answer.
    const bool shadow = CommitShadow();
    const bool modified = m_richEdit != nullptr && m_richEdit->document()->isModified();
    if (!modified || m_site == nullptr || m_element == nullptr) {
        return shadow;
    }
    XObj* target = m_element->GetData();
    XPtr<XProperty> property;
    if (CreateProperty(&property, kPropTextStyle)) {
        if (auto* format = RecordOf<CTextStyle>(property.Get())) {
            format->mask = kParagraphFields;
            m_richEdit->ReadTextStyle(*format, true);
            format->mask &= kParagraphFields;
            // Alignment counts only while the mask still carries its bit after the read. Word wrap
            // is compared as a truth value, so 1 and 2 are equal.
            const bool alignDiffers = (format->mask & CTextStyle::kMaskAlign) != 0 &&
                                      format->align != m_charFormat.align;
            const bool wrapDiffers = (format->wordWrap != 0) != (m_charFormat.wordWrap != 0);
            if (alignDiffers || wrapDiffers) {
                m_site->ApplyProperty(property.Get(), target);
            }
        }
    }
    QString rtf;
    m_richEdit->GetRtf(rtf);
    if (rtf != m_text) {
        XVariant value;
        value.SetString(rtf);
        m_site->SetValue(value, target);
    }
    return true;
}

bool CQVTitleEditor::OnKey(uint32_t code)
{
    if (code == kKeyTab) {
        if (m_site != nullptr) {
            m_site->EditNext(true);
        }
        return true;
    }
    return CQVRichEditor::OnKey(code);
}

}  // namespace ywx
