/*
 * Edits the text of a drawing in place, for free text boxes and for comments. Construction copies
 * the drawing's rich text, character format, shadow and background into the editor and registers
 * the element with the view; destruction clears that registration. On commit the shadow goes
 * first, then paragraph format and text go through the site, but only if the control's document
 * was modified. The comment editor reuses this path and adds the current user's name as author.
 */
#include "view/CQVFreeTextEditor.h"

#include "core/CProject.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "scene/CQVComment.h"
#include "scene/CQVFreeObjBox.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"
#include "text/ui/CXRichEdit.h"
#include "util/XLocaleInfo.h"
#include "view/CQVCommentEditor.h"
#include "view/CQVView.h"
#include "view/DrawingEditorSupport.h"
#include "view/IEditorSite.h"

namespace ywx {

namespace {

constexpr uint32_t kParagraphFields = CTextStyle::kMaskAlign | CTextStyle::kMaskWordWrap;

}  // namespace

CQVFreeTextEditor::CQVFreeTextEditor(CQVView* view, CQVFreeObjBox& element)
    : CQVFreeTextEditor(view, element, kMarkFreeText)
{
    m_keyMask = kKeyEscape | kKeyTab;
    m_growthAnchor = kGrowRightward;
    // The delegated constructor has already loaded m_text, so the emptiness test sees the
    // drawing's stored text.
    m_fixedWidth = DrawingKeepsWidth(m_drawing) ||
                   (m_text.isEmpty() && element.GetKind() == ekLineLabel);
}

CQVFreeTextEditor::CQVFreeTextEditor(CQVView* view, CQVElement& element, int mark)
    : CQVRichEditor(&element, view)
{
    m_drawing = dynamic_cast<XChDrawing*>(element.GetData());
    if (m_drawing != nullptr) {
        XVariant value;
        if (m_drawing->GetRichText(value, 0)) {
            value.GetString(m_text);
        }
        m_charFormat.mask = CTextStyle::kAllFieldsMask;
        // The mask goes in as the set of fields wanted; on failure it is zeroed so that no field
        // of the format counts as set.
        if (!m_drawing->GetTextStyle(m_charFormat)) {
            m_charFormat.mask = 0;
        }
        m_shadow.mask = CShadowStyle::kAllFieldsMask;
        if (!m_drawing->GetTextShadowStyle(m_shadow)) {
            m_shadow.mask = 0;
        }
    }
    m_textKind = kTextRich;
    m_rich = true;
    const SDrawingBackground background =
        ReadDrawingBackground(element.GetData(), element.GetChart(), false);
    m_hasBackground = background.set;
    m_background = background.colour;
    if (view != nullptr) {
        // The mark is passed only when the drawing has no background of its own and its fillKind
        // is not 0; otherwise the view gets 0.
        const bool plain = background.set || background.fillKind == 0;
        view->SetEditedElement(&element, plain ? 0 : mark);
    }
}

CQVFreeTextEditor::~CQVFreeTextEditor()
{
    if (m_view != nullptr) {
        m_view->SetEditedElement(nullptr, 0);
    }
}

bool CQVFreeTextEditor::IsEditedClass() const
{
    return dynamic_cast<CQVFreeObjBox*>(m_element) != nullptr;
}

// Returns true only when the text was handed to the site. Otherwise an element rectangle written
// during the edit is put back, and the drawing's text stays untouched.
bool CQVFreeTextEditor::CommitDrawingText()
{
    const bool modified = m_richEdit != nullptr && m_richEdit->document()->isModified();
    if (!modified || m_site == nullptr || m_drawing == nullptr || !IsEditedClass()) {
        if (ElementRectWritten()) {
            RestoreElementRect(*this);
        }
        return false;
    }
    QString rtf;
    m_richEdit->GetRtf(rtf);
    XPtr<XProperty> property;
    if (CreateProperty(&property, kPropTextStyle)) {
        if (auto* format = RecordOf<CTextStyle>(property.Get())) {
            format->mask = kParagraphFields;
            m_richEdit->ReadTextStyle(*format, true);
            // Drops any bits beyond alignment and word wrap, so the property cannot carry
            // character formats along.
            format->mask &= kParagraphFields;
            CTextStyle current(kParagraphFields);
            if (!m_drawing->GetTextStyle(current)) {
                current.mask = 0;
            }
            // A field differs when the control reports it and the drawing either lacks it or holds
            // another value: align 2 against a stored 1 differs, and so does align 2 against a
            // cleared mask bit.
            const bool alignDiffers = (format->mask & CTextStyle::kMaskAlign) != 0 &&
                                      ((current.mask & CTextStyle::kMaskAlign) == 0 ||
                                       current.align != format->align);
            // Wrap is compared as on or off, so stored 1 and new 2 count as equal.
            const bool wrapDiffers = (format->mask & CTextStyle::kMaskWordWrap) != 0 &&
                                     ((current.mask & CTextStyle::kMaskWordWrap) == 0 ||
                                      (current.wordWrap != 0) != (format->wordWrap != 0));
            if (alignDiffers || wrapDiffers) {
                m_site->ApplyProperty(property.Get(), m_element->GetData());
            }
        }
    }
    XVariant value;
    value.SetString(rtf);
    m_site->SetValue(value, m_element->GetData());
    return true;
}

bool CQVFreeTextEditor::Commit()
{
    // Kept in a local so that both commits run; with the shadow call first in the || expression, a
    // changed shadow would skip the text.
    const bool shadow = CommitShadow();
    return CommitDrawingText() || shadow;
}

bool CQVFreeTextEditor::OnKey(uint32_t code)
{
    if (code == kKeyTab) {
        if (m_site != nullptr) {
            m_site->EditNext(true);
        }
        // Tab counts as handled even without a site, so it does not reach the base class.
        return true;
    }
    return CQVRichEditor::OnKey(code);
}

// ---- Comments ----

CQVCommentEditor::CQVCommentEditor(CQVView* view, CQVComment& element)
    : CQVFreeTextEditor(view, element, kMarkComment)
{
    m_keyMask = kKeyEscape;
    m_growthAnchor = kGrowLeftward;
    m_fixedWidth = DrawingKeepsWidth(m_drawing);
}

bool CQVCommentEditor::IsEditedClass() const
{
    return dynamic_cast<CQVComment*>(m_element) != nullptr;
}

bool CQVCommentEditor::Commit()
{
    const bool shadow = CommitShadow();
    if (!CommitDrawingText()) {
        // A change of shadow alone leaves the author as it was.
        return shadow;
    }
    CProject* project = m_view != nullptr ? m_view->GetChartProject() : nullptr;
    XIFHolder* services = project != nullptr ? project->GetApplicationServices() : nullptr;
    XUserInfo* user = services != nullptr ? services->GetUserInfoIf() : nullptr;
    if (user != nullptr) {
        QString name;
        user->GetUserName(name);
        QString author;
        // m_drawing needs no check here, since CommitDrawingText returns true only when it is set.
        m_drawing->GetExtraText3(author);
        if (author != name) {
            m_drawing->SetExtraText3(name);
        }
    }
    return true;
}

}  // namespace ywx
