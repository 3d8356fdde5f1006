/*
 * Edits a field by letting the user pick one of m_choices from a combo box. Create selects the
 * entry that matches the field's present value and remembers its index in m_startIndex; Commit
 * compares against that index and m_charFormat to decide what to hand to the site. Format changes
 * gather in m_listFormat until then, whereas Paste and Clear send their value to the site at once.
 * Without a site nothing is written.
 */
#include "view/CQVComboEditor.h"

#include <QAbstractItemView>

#include "boxes/content/CQVField.h"
#include "core/XVariant.h"
#include "entities/XChField.h"
#include "styles/CFieldValStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"
#include "view/CQVExtComboBox.h"
#include "view/FieldValueCompare.h"
#include "view/IEditorSite.h"

namespace ywx {

CQVComboEditor::CQVComboEditor(CQVView* view, CQVField& element)
    : CQVFieldRichEditor(view, element)
{
}

QWidget* CQVComboEditor::Create(QWidget* parent, bool show)
{
    m_listFormat.CopyFrom(m_charFormat);
    // The mask has to match as well, because it decides below whether wordWrap is looked at.
    m_listFormat.mask = m_charFormat.mask;
    m_combo = new CQVExtComboBox(this, static_cast<CQVField*>(m_element), m_listFormat, m_scale);
    m_control = m_combo;
    m_combo->setParent(parent);
    // The device rectangle's right and bottom lie just outside it, while this QRect constructor
    // includes both points: 10 to 110 becomes 10 to 109, a width of 100.
    m_combo->setGeometry(QRect(QPoint(m_deviceRect.left, m_deviceRect.top),
                               QPoint(m_deviceRect.right - 1, m_deviceRect.bottom - 1)));
    if (QAbstractItemView* list = m_combo->view()) {
        list->setMaximumHeight(CQVExtComboBox::kListHeightPixels);
    }
    m_combo->addItems(m_choices);

    XVariant value;
    QString current;
    if (ReadFieldValue(m_field.Get(), value)) {
        // The choices are compared with the formatted text unless word wrap is both given in the
        // mask and switched on; then the plain value is used.
        const bool formatted = (m_listFormat.mask & CTextStyle::kMaskWordWrap) == 0 ||
                               m_listFormat.wordWrap == 0;
        if (formatted) {
            current = FieldDisplayText(m_field.Get(), value);
        } else {
            value.GetString(current);
        }
    }
    // A value that is not among the choices gives -1, which shows no selection. Commit then writes
    // a choice only if the user picks one.
    m_startIndex = static_cast<int>(m_choices.indexOf(current));
    m_combo->setCurrentIndex(m_startIndex);
    if (show) {
        // setParent hides a widget, so it has to be shown explicitly, and before its list can drop
        // down.
        m_combo->show();
        m_combo->setFocus();
        m_combo->showPopup();
    }
    return m_combo;
}

void CQVComboEditor::Hide()
{
    if (m_combo != nullptr) {
        m_combo->hidePopup();
        m_combo->hide();
    }
}

void CQVComboEditor::Show()
{
    if (m_combo != nullptr) {
        // Only the box comes back; the list that Hide closed stays closed.
        m_combo->show();
    }
}

void CQVComboEditor::ApplyChoice(const QString& text)
{
    if (m_site == nullptr || !m_field) {
        return;
    }
    XVariant value;
    value.SetString(text);
    m_site->SetValue(value, m_field.Get());
    QString link;
    // When the link can be read and is empty, the value is also stored in the field's value style.
    // With a link, or when reading it fails, the site's SetValue is all that happens.
    if (ReadLink(link) && link.isEmpty()) {
        XPtr<XProperty> property;
        if (CreateProperty(&property, kPropFieldValStyle)) {
            if (auto* style = RecordOf<CFieldValStyle>(property.Get())) {
                // Limits the applied style to its value, so its other fields are not marked as
                // given.
                style->mask = CFieldValStyle::kMaskValue;
                style->value = value;
                m_site->ApplyProperty(property.Get(), m_field.Get());
            }
        }
    }
}

bool CQVComboEditor::Commit()
{
    // Runs before the site is tested, so the shadow's part is committed in either case.
    const bool shadow = CommitShadow();
    if (m_site == nullptr) {
        return false;
    }
    bool changed = shadow;
    if (TextFormatDiffers(m_listFormat, m_charFormat) && m_field) {
        XPtr<XProperty> property;
        if (CreateProperty(&property, kPropTextStyle)) {
            if (auto* format = RecordOf<CTextStyle>(property.Get())) {
                format->CopyFrom(m_listFormat);
                // Marks every field as given, so the whole format is applied and not just the
                // fields that differ.
                format->mask = CTextStyle::kAllFieldsMask;
                m_site->ApplyProperty(property.Get(), m_field.Get());
                changed = true;
            }
        }
    }
    // Without a combo box the index equals m_startIndex, so the branch below is skipped and
    // m_combo is not null inside it.
    const int index = m_combo != nullptr ? m_combo->currentIndex() : m_startIndex;
    if (index != m_startIndex) {
        ApplyChoice(index >= 0 ? m_combo->itemText(index) : QString());
        changed = true;
    }
    return changed;
}

bool CQVComboEditor::OnKey(uint32_t code)
{
    if (m_site == nullptr) {
        // Escape counts as handled even without a site; other keys are passed back to the caller.
        return code == kKeyEscape;
    }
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
            // Tab moves backwards when either m_backtab is set or TabAsksPrevious says so.
            if (m_backtab || TabAsksPrevious()) {
                m_site->EditPrevious();
            } else {
                m_site->EditNext(true);
            }
            return true;
        default:
            return false;
    }
}

void CQVComboEditor::ApplyCharFormat(const CTextStyle& format, bool /*selection*/)
{
    // The fields given replace the list's; the others stay.
    CTextStyle merged(0);
    // The given format goes in first and the list's format then fills the gaps; the reverse order
    // would let old fields win. The field itself changes on Commit.
    merged.CopyFrom(format);
    merged.FillFrom(m_listFormat);
    m_listFormat.CopyFrom(merged);
}

void CQVComboEditor::GetCharFormat(CTextStyle& format, bool /*selection*/)
{
    format.CopyFrom(m_listFormat);
    format.mask = m_listFormat.mask;
}

void CQVComboEditor::Copy()
{
    if (m_site != nullptr && m_combo != nullptr) {
        // With nothing selected, an empty text is copied.
        m_site->CopyText(m_combo->currentIndex() >= 0 ? m_combo->currentText() : QString());
    }
}

void CQVComboEditor::Cut()
{
    // Copying comes first, while the choice is still there to be read.
    Copy();
    Clear();
}

void CQVComboEditor::Clear()
{
    if (m_site == nullptr || !m_field) {
        return;
    }
    XVariant value;
    value.SetString(QString());
    // The box's index and m_startIndex stay as they are, so a later Commit does not write the old
    // choice back unless the selection has been changed.
    m_site->SetValue(value, m_field.Get());
}

bool CQVComboEditor::CanPaste()
{
    QString text;
    // The clipboard text must equal one of the choices exactly, including case.
    return m_site != nullptr && m_site->GetClipboardText(text) && m_choices.contains(text);
}

void CQVComboEditor::Paste()
{
    QString text;
    // Repeats the test of CanPaste, since the clipboard may have changed since that was asked.
    if (m_site == nullptr || !m_site->GetClipboardText(text) || !m_choices.contains(text)) {
        return;
    }
    // The pasted choice is handed over now, not again on commit.
    m_startIndex = static_cast<int>(m_choices.indexOf(text));
    if (m_combo != nullptr) {
        m_combo->setCurrentIndex(m_startIndex);
    }
    ApplyChoice(text);
}

}  // namespace ywx
