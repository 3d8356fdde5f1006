/*
 * Shows a field's choices in a drop-down list drawn in the field's text format, and lets the
 * editor act on navigation keys before the list does. The constructor copies the format and builds
 * one scaled font, used by the widget and by the delegate, so that entries are measured and
 * painted alike. Tab keys come in through event() and the others through keyPressEvent(); both go
 * to OfferKey, which turns the Qt key into a navigation code for the editor's OnKey. A key the
 * editor declines goes on to QComboBox.
 */
#include "view/CQVExtComboBox.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cmath>

#include "boxes/content/CQVField.h"
#include "view/CQVComboEditor.h"

namespace ywx {

namespace {

// Centre sets both bits of the mask and right only the lower one, so the masked value is compared
// as a whole. Testing bit 0x02 alone would take centre for right.
constexpr uint8_t kAlignHorizontalMask = 0x06;
constexpr uint8_t kAlignRight = 0x02;
constexpr uint8_t kAlignCentre = 0x06;

// Draws the list's entries in the field's font: highlighted when selected, with a focus frame.
class CChoiceDelegate final : public QStyledItemDelegate {
public:
    explicit CChoiceDelegate(CQVExtComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const override
    {
        const QString text = index.isValid() ? index.data().toString() : QStringLiteral("|");
        const QFontMetrics metrics(m_combo->ListFont());
        const QRect bounds = metrics.boundingRect(QRect(), Qt::TextSingleLine, text);
        // An entry with empty text still gets the height of one line of the font.
        return QSize(bounds.width(), std::max(bounds.height(), metrics.height()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette& palette = option.palette;
        painter->save();
        painter->fillRect(option.rect, selected ? palette.color(QPalette::Highlight)
                                                : palette.color(QPalette::Base));
        if (index.isValid()) {
            painter->setFont(m_combo->ListFont());
            painter->setPen(selected ? palette.color(QPalette::HighlightedText)
                                     : palette.color(QPalette::ButtonText));
            painter->drawText(option.rect,
                              static_cast<int>(Qt::TextSingleLine | Qt::AlignVCenter |
                                               m_combo->EntryAlignment()),
                              index.data().toString());
        }
        if (selected) {
            QPen pen(palette.color(QPalette::HighlightedText), 1, Qt::DotLine);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // A one-pixel outline is drawn one pixel past the rectangle's right and bottom, so the
            // frame is drawn that much smaller to stay inside the entry.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

private:
    CQVExtComboBox* m_combo;
};

}  // namespace

CQVExtComboBox::CQVExtComboBox(CQVComboEditor* editor, CQVField* field, const CTextStyle& format,
                               double scale)
    : m_editor(editor), m_field(field), m_format(0)
{
    m_format.CopyFrom(format);
    m_format.mask = format.mask;
    // The font is made at the editor's scale; the format keeps its own height.
    const int height = std::abs(format.logFont.lfHeight);
    m_font = font();
    if (format.mask & CTextStyle::kMaskFaceName) {
        m_font.setFamily(format.FaceName());
    }
    if ((format.mask & CTextStyle::kMaskHeight) != 0 && height > 0) {
        // A height of -12 at scale 1.5 gives 18. The lower limit of 1.0 keeps the size positive,
        // as setPointSizeF requires.
        m_font.setPointSizeF(std::max(1.0, height * scale));
    }
    if (format.mask & CTextStyle::kMaskWeight) {
        m_font.setBold(format.logFont.lfWeight >= 600);
    }
    if (format.mask & CTextStyle::kMaskItalic) {
        m_font.setItalic(format.logFont.lfItalic != 0);
    }
    setFont(m_font);
    // The view does not own its delegate; passing the combo box as parent gets it deleted together
    // with the list.
    setItemDelegate(new CChoiceDelegate(this));
    setFocusPolicy(Qt::StrongFocus);
}

Qt::Alignment CQVExtComboBox::EntryAlignment() const
{
    const uint8_t align = m_format.align & kAlignHorizontalMask;
    if (align == kAlignCentre) {
        return Qt::AlignHCenter;
    }
    if (align == kAlignRight) {
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

bool CQVExtComboBox::OfferKey(int key, bool backtab)
{
    if (m_editor == nullptr) {
        return false;
    }
    uint32_t code = 0;
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            code = CQVEditor::kKeyTab;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            code = CQVEditor::kKeyEnter;
            break;
        case Qt::Key_Escape:
            code = CQVEditor::kKeyEscape;
            break;
        case Qt::Key_Up:
            code = CQVEditor::kKeyUp;
            break;
        case Qt::Key_Down:
            code = CQVEditor::kKeyDown;
            break;
        default:
            return false;
    }
    // While the list is open the arrows move through its entries, so they are left to QComboBox.
    // With the list closed they go to the editor as navigation.
    const bool listOpen = view() != nullptr && view()->isVisible();
    if ((code == CQVEditor::kKeyUp || code == CQVEditor::kKeyDown) && listOpen) {
        return false;
    }
    m_editor->SetBacktab(backtab);
    const bool handled = m_editor->OnKey(code);
    // The mark holds for this one key; left on, it would make the next plain Tab look like
    // Shift+Tab.
    m_editor->SetBacktab(false);
    return handled;
}

bool CQVExtComboBox::event(QEvent* event)
{
    // Tab would move the focus before the key reaches the list.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (OfferKey(key->key(), key->key() == Qt::Key_Backtab)) {
                event->accept();
                return true;
            }
        }
    }
    return QComboBox::event(event);
}

void CQVExtComboBox::keyPressEvent(QKeyEvent* event)
{
    // A Tab declined in event() can still arrive here through QComboBox::event, and this test
    // keeps it from being offered twice.
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab &&
        OfferKey(event->key(), false)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

}  // namespace ywx
