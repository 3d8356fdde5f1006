/*
 * Edits the text of one legend entry in place. The constructor copies text, format, shadow and the
 * read-only state from the entry's data into inherited fields, from which the base class later
 * fills its control, and tells the view which element is being edited; the destructor withdraws
 * that. Commit sends changes to the site only if the control's document was modified. OnKey turns
 * the navigation keys into requests to the site to move on, go back or cancel.
 */
#include "view/CQVLegendItemEditor.h"

#include "core/XVariant.h"
#include "entities/XChDrawingLegendItem.h"
#include "scene/CQVLegend.h"
#include "styles/CDrawingLegendItemStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"
#include "text/ui/CXRichEdit.h"
#include "view/CQVView.h"
#include "view/DrawingEditorSupport.h"
#include "view/IEditorSite.h"

namespace ywx {

namespace {

// Gives null when the element's data is of another class, which is why m_item is checked before
// each use.
XChDrawingLegendItem* ItemOf(CQVElement& element)
{
    return dynamic_cast<XChDrawingLegendItem*>(element.GetData());
}

}  // namespace

CQVLegendItemEditor::CQVLegendItemEditor(CQVView* view, CQVLegendItem& element)
    : CQVRichEditor(&element, view), m_item(ItemOf(element))
{
    if (view != nullptr) {
        // Making the entry visible can shift the chart under the viewport, so the device rectangle
        // is then computed again from the chart rectangle.
        view->EnsureRectVisible(QRect(QPoint(m_deviceRect.left, m_deviceRect.top),
                                      QPoint(m_deviceRect.right, m_deviceRect.bottom)),
                                std::nullopt);
        m_deviceRect = ChartRectToDeviceRect(view, m_chartRect);
    }
    if (m_item != nullptr) {
        XVariant value;
        if (m_item->GetRichText(value, 0)) {
            value.GetString(m_text);
        }
        // The mask asks for all fields; after a failed read it is cleared so that no stale field
        // counts as set.
        m_charFormat.mask = CTextStyle::kAllFieldsMask;
        if (!m_item->GetTextStyle(m_charFormat)) {
            m_charFormat.mask = 0;
        }
        m_shadow.mask = CShadowStyle::kAllFieldsMask;
        if (!m_item->GetTextShadowStyle(m_shadow)) {
            m_shadow.mask = 0;
        }
        CDrawingLegendItemStyle style(CDrawingLegendItemStyle::kAllFieldsMask);
        // Read-only needs a successful read, the value's mask bit and the flag itself: an
        // itemValue of 0x4001 locks the text, 0x0001 does not.
        m_readOnly = m_item->GetItemStyle(style) &&
                     (style.mask & CDrawingLegendItemStyle::kMaskItemValue) != 0 &&
                     (style.itemValue & kReadOnlyItemFlag) != 0;
    }
    m_textKind = kTextPlain;
    m_rich = false;
    m_fixedWidth = true;
    m_keyMask = kKeyAll;
    m_growthAnchor = kGrowRightward;
    const SDrawingBackground background =
        ReadDrawingBackground(element.GetData(), element.GetChart(), true);
    m_hasBackground = background.set;
    m_background = background.colour;
    if (view != nullptr) {
        const bool plain = background.set || background.fillKind == 0;
        view->SetEditedElement(&element, plain ? 0 : kMarkLegendItem);
    }
}

CQVLegendItemEditor::~CQVLegendItemEditor()
{
    if (m_view != nullptr) {
        m_view->SetEditedElement(nullptr, 0);
    }
}

bool CQVLegendItemEditor::Commit()
{
    // The shadow is committed whether or not the text changed, and its result is the answer when
    // there is no text to hand over.
    const bool shadow = CommitShadow();
    const bool modified = m_richEdit != nullptr && m_richEdit->document()->isModified();
    if (!modified || m_site == nullptr || m_item == nullptr) {
        // With no text to write, a rectangle already written during editing still has to be
        // undone; this goes through the legend, which replaces the entry as the edited element
        // first.
        if (ElementRectWritten()) {
            auto* item = dynamic_cast<CQVLegendItem*>(m_element);
            if (item != nullptr && item->GetLegend() != nullptr) {
                SetElement(item->GetLegend());
                RestoreElementRect(*this);
            }
        }
        return shadow;
    }
    XObj* target = m_element->GetData();
    XPtr<XProperty> kindProperty;
    if (CreateProperty(&kindProperty, kPropDrawingStyle)) {
        if (auto* style = RecordOf<CDrawingStyle>(kindProperty.Get())) {
            style->mask = CDrawingStyle::kMaskDrawingKind;
            style->drawingKind = kCommittedDrawingKind;
            m_site->ApplyProperty(kindProperty.Get(), target);
        }
    }
    XPtr<XProperty> textProperty;
    if (CreateProperty(&textProperty, kPropTextStyle)) {
        if (auto* format = RecordOf<CTextStyle>(textProperty.Get())) {
            format->mask = CTextStyle::kAllFieldsMask;
            m_richEdit->ReadTextStyle(*format, true);
            // The format is sent only when the entry's own cannot be read or differs from the
            // control's.
            CTextStyle current(CTextStyle::kAllFieldsMask);
            if (!m_item->GetTextStyle(current)) {
                current.mask = 0;
            }
            if (current.mask == 0 || TextFormatDiffers(*format, current)) {
                m_site->ApplyProperty(textProperty.Get(), target);
            }
        }
    }
    QString text;
    m_richEdit->GetText(text, false);
    XVariant value;
    value.SetString(text);
    m_site->SetValue(value, target);
    return true;
}

bool CQVLegendItemEditor::OnKey(uint32_t code)
{
    if (m_site == nullptr) {
        return false;
    }
    // Enter and Down pass false to EditNext while Tab passes true; codes not listed return false,
    // as does any key without a site.
    switch (code) {
        case kKeyEscape:
            m_site->CancelEdit(this);
            return true;
        case kKeyEnter:
        case kKeyDown:
            m_site->EditNext(false);
            return true;
        case kKeyUp:
            m_site->EditPrevious();
            return true;
        case kKeyTab:
            if (TabAsksPrevious()) {
                m_site->EditPrevious();
            } else {
                m_site->EditNext(true);
            }
            return true;
        default:
            return false;
    }
}

void CQVLegendItemEditor::OnEmptyChanged(bool /*empty*/)
{
    RequestNaturalSize();
    if (m_hasBackground && m_control != nullptr) {
        m_control->repaint();
    }
}

}  // namespace ywx
