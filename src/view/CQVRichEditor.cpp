/*
 * Runs a rich edit control over a chart element and keeps the control, the element's rectangle and
 * the view in step. Create builds the control and SetUpControl fills it from m_text and
 * m_charFormat, which Recreate refreshes from the live control before setting it up again. Size
 * requests end in OnRequestResize, which moves the control and passes larger changes on to the
 * element in chart units. Clipboard and undo commands go to the control or, for most of them, to a
 * validator when one is set.
 */
#include "view/CQVRichEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QRegion>
#include <QTextDocument>
#include <cmath>
#include <cstdlib>

#include "scene/CQVElement.h"
#include "text/ui/CXRichEdit.h"
#include "util/CDSize.h"
#include "view/CQVView.h"
#include "view/EditValidators.h"
#include "view/EditorRepaintTarget.h"
#include "view/IEditorSite.h"

namespace ywx {

namespace {

// The side the next odd pixel of a centred growth goes to.
bool g_oddPixelLeft = true;

// Built from a size because QRect's right() lies one below left plus width: a RECT from 10 to 30
// gives width 20 and right() 29.
QRect RectOf(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

CXRichEdit* AsRichEdit(QWidget* control)
{
    return dynamic_cast<CXRichEdit*>(control);
}

int RoundToPixel(double value)
{
    return static_cast<int>(std::lround(value));
}

}  // namespace

// Schedules a repaint of the viewport area that the chart rectangle covers now; without a view
// nothing happens.
void CEditorRepaintTarget::InvalidateChartRect(const CDRect& chartRect)
{
    if (m_view == nullptr) {
        return;
    }
    const RECT device = ChartRectToDeviceRect(m_view, chartRect);
    m_view->viewport()->update(RectOf(device));
}

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor ColourOfWord(COLORREF colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Heights are compared without their sign, so -12 and 12 count as the same size. The masks are not
// compared, so both styles need their fields filled in beforehand.
bool TextFormatDiffers(const CTextStyle& a, const CTextStyle& b)
{
    const LOGFONTW& fa = a.logFont;
    const LOGFONTW& fb = b.logFont;
    return a.FaceNameView() != b.FaceNameView() || std::abs(fa.lfHeight) != std::abs(fb.lfHeight) ||
           fa.lfWeight != fb.lfWeight || fa.lfItalic != fb.lfItalic ||
           fa.lfUnderline != fb.lfUnderline || fa.lfStrikeOut != fb.lfStrikeOut ||
           fa.lfCharSet != fb.lfCharSet || a.color != b.color || a.align != b.align ||
           a.wordWrap != b.wordWrap;
}

bool CQVRichEditor::OddPixelGoesLeft()
{
    return g_oddPixelLeft;
}

// The side is shared by all editors, so after a reset the next odd pixel goes left whichever
// editor grows.
void CQVRichEditor::ResetOddPixelSide()
{
    g_oddPixelLeft = true;
}

CQVRichEditor::CQVRichEditor(CQVElement* element, CQVView* view) : CQVEditor(element, view)
{
    // Recentre needs a centre even if the control never grows, so it starts as the middle of the
    // element's rectangle.
    m_savedCentre = m_chartRect.Center();
}

CQVRichEditor::CQVRichEditor(CQVElement* element, const QString& text, const RECT& deviceRect)
    : CQVEditor(element, text, deviceRect)
{
    m_savedCentre = m_chartRect.Center();
}

CQVRichEditor::~CQVRichEditor()
{
    CQVRichEditor::DestroyControl();
}

void CQVRichEditor::DestroyControl()
{
    // m_richEdit is a second pointer to the control in m_control; it is cleared first so that no
    // method reaches the control through it during the teardown.
    m_richEdit = nullptr;
    CQVEditor::DestroyControl();
}

CEditorRepaintTarget* CQVRichEditor::RepaintTarget()
{
    if (!m_repaintTarget) {
        m_repaintTarget = std::make_unique<CEditorRepaintTarget>(m_view);
    }
    return m_repaintTarget.get();
}

// Qt reports Shift+Tab as Key_Backtab, so the last key is checked first; otherwise a held Ctrl or
// Shift also means going back.
bool CQVRichEditor::TabAsksPrevious() const
{
    if (m_richEdit != nullptr && m_richEdit->GetLastKeyDown() == Qt::Key_Backtab) {
        return true;
    }
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    return (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) != 0;
}

void CQVRichEditor::SetBackgroundOn(QWidget* control) const
{
    auto* edit = qobject_cast<QAbstractScrollArea*>(control);
    if (edit == nullptr) {
        return;
    }
    QPalette palette = edit->palette();
    if (m_hasBackground) {
        palette.setColor(QPalette::Base, ColourOfWord(m_background));
        edit->setPalette(palette);
        edit->viewport()->setAutoFillBackground(true);
    } else {
        // What the view draws under the control shows through.
        palette.setColor(QPalette::Base, Qt::transparent);
        edit->setPalette(palette);
        edit->viewport()->setAutoFillBackground(false);
    }
}

// m_control and m_richEdit name the same object. When SetUpControl fails it has already deleted
// the control and cleared both, so null is returned without further cleanup.
QWidget* CQVRichEditor::Create(QWidget* parent, bool fullSetup)
{
    CreatePlaceholder();
    m_richEdit = new CXRichEdit(this, m_rich);
    m_control = m_richEdit;
    if (!SetUpControl(parent, fullSetup)) {
        return nullptr;
    }
    ShowInitial();
    return m_control;
}

// Used for a new control and again by Recreate on the existing one. The order matters: window,
// format, text, then geometry, and only in a full setup caret, events and the natural size. On
// failure the control is deleted, so callers must not use an earlier pointer to it.
bool CQVRichEditor::SetUpControl(QWidget* parent, bool fullSetup)
{
    CXRichEdit* control = m_richEdit;
    // During a recreation m_wordWrap already holds the wanted mode and must not be derived from
    // the format again.
    if (!m_recreating) {
        m_wordWrap = (m_charFormat.mask & CTextStyle::kMaskWordWrap) != 0 && m_charFormat.wordWrap;
    }
    uint32_t style = GetNoWrapStyle();
    if (m_wordWrap) {
        // A fixed-width editor keeps the no-wrap window style even when it wraps words;
        // SetStyleWrapsWords alone carries the wrapping then.
        style = m_fixedWidth ? GetNoWrapStyle() : GetWrapStyle();
        control->SetStyleWrapsWords(true);
    }
    if (m_charFormat.mask & CTextStyle::kMaskAlign) {
        control->SetVerticalAlignment(m_charFormat.align & 0x18);
    }
    if (m_readOnly) {
        style |= ES_READONLY;
        // This replaces the caret mode chosen earlier, so read-only text opens fully selected.
        m_caretMode = kCaretSelectAll;
    }
    control->SetSuppressResize(true);
    if (!control->CreateEditWindow(WS_EX_LEFT, style, QRect(), parent, kNoControlId)) {
        delete control;
        m_richEdit = nullptr;
        m_control = nullptr;
        return false;
    }
    control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control->setReadOnly((style & ES_READONLY) != 0);
    QTextDocument* doc = control->document();
    // No undo history while the control is filled.
    doc->setUndoRedoEnabled(false);
    control->SetNavKeyMask(m_keyMask);
    // Only the alignment is applied here, ahead of the text; the remaining format follows with the
    // whole style below.
    CTextStyle paragraph(0);
    paragraph.CopyFrom(m_charFormat);
    paragraph.mask = m_charFormat.mask & CTextStyle::kMaskAlign;
    if (paragraph.mask != 0) {
        control->ApplyTextStyle(paragraph, true);
    }

    CTextStyle whole(0);
    whole.CopyFrom(m_charFormat);
    whole.mask = m_charFormat.mask;
    // When plain text is set up again, the wrap mode was already chosen through m_wordWrap, so the
    // style must not carry it a second time.
    if (m_recreating && m_textKind != kTextRich) {
        whole.mask &= ~CTextStyle::kMaskWordWrap;
    }
    control->SetDefaultFormatFromStyle(whole);
    if (!m_text.isEmpty()) {
        // RTF brings its own formatting, so the whole style serves only as the default there;
        // applying it over the text would flatten mixed formats.
        if (m_textKind == kTextRich) {
            control->SetRtf(m_text);
        } else {
            control->SetText(m_text);
            control->ApplyTextStyle(whole, true);
        }
    } else {
        // An empty control gets the style too, so that the first typed character has the right
        // format.
        control->ApplyTextStyle(whole, true);
    }

    m_recreating = false;
    SetBackgroundOn(control);
    control->SetZoom(m_scale);
    if (fullSetup) {
        doc->setDocumentMargin(0);
    }
    // Undo is switched on and the modified flag cleared only after filling, so that loading the
    // text does not count as a user's change when Commit asks isModified.
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    // Resize handling is let through just for this move to the element's rectangle, then held back
    // until the caret is placed. Without a full setup it stays suppressed.
    control->SetSuppressResize(false);
    control->setGeometry(RectOf(m_deviceRect));
    control->SetSuppressResize(true);

    if (fullSetup) {
        BeforeCaretPlacement(*control);
        PlaceCaret(control);
        control->SetEventMaskGuarded(kEditEventMask);
        control->SetSuppressResize(false);
        control->AttachValidator(m_validator.get());
        // The pending character is typed as a key press carrying only text. The low 16 bits of the
        // key data give the repeat count, at least 1: 0 becomes 1 and 3 stays 3. In kCaretRange
        // mode the same two fields hold a selection's start and length, so nothing is typed.
        if (m_pendingChar != 0 && m_caretMode != kCaretRange) {
            m_pendingCharSent = true;
            const QString text(QChar(static_cast<char16_t>(m_pendingChar)));
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text, false,
                          static_cast<ushort>(std::max(1, m_pendingKeyData & 0xFFFF)));
            QCoreApplication::sendEvent(control, &key);
        }
        RequestNaturalSize();
        if (m_element != nullptr) {
            m_element->SetSelected(true);
        }
        // Queued, so it runs from the event loop after this setup has finished; with the control
        // as context, the call is dropped if the control is destroyed before then.
        QMetaObject::invokeMethod(
            control, [control] { control->OnPrivateCall(CXRichEdit::kCallEnsureCaretVisible); },
            Qt::QueuedConnection);
        if (m_showOnCreate) {
            control->show();
        }
        if (m_hasBackground) {
            control->repaint();
        }
    }
    return true;
}

// Sizes round up so that no part of a line is cut off: a height of 20.3 asks for 21. Without
// wrapping the width follows the longest line; with wrapping the current width is kept and only
// the height changes.
void CQVRichEditor::RequestNaturalSize()
{
    CXRichEdit* control = m_richEdit;
    if (control == nullptr) {
        return;
    }
    QTextDocument* doc = control->document();
    doc->adjustSize();
    const int height = static_cast<int>(std::ceil(doc->size().height()));
    const int width = control->lineWrapMode() == QTextEdit::NoWrap
                          ? static_cast<int>(std::ceil(doc->idealWidth()))
                          : control->width();
    OnRequestResize(QRect(0, 0, width, height), control);
}

// Saves text, format, selection and visibility, empties the control and runs SetUpControl on it
// again. Returns null when there is no control or the setup fails, in which case the control is
// gone.
QWidget* CQVRichEditor::Recreate()
{
    CXRichEdit* control = m_richEdit;
    if (control == nullptr) {
        return nullptr;
    }
    UpdatePlaceholderBackground();
    QWidget* parent = control->parentWidget();
    const bool visible = control->isVisible();
    int start = 0;
    int end = 0;
    control->GetSel(start, end);
    control->hide();
    if (m_rich) {
        control->GetRtf(m_text);
        m_textKind = kTextRich;
        CTextStyle alignment(CTextStyle::kMaskAlign);
        control->ReadTextStyle(alignment, true);
        if (alignment.mask & CTextStyle::kMaskAlign) {
            m_charFormat.align = alignment.align;
            m_charFormat.mask |= CTextStyle::kMaskAlign;
        }
    } else {
        control->GetText(m_text, false);
        CTextStyle format(CTextStyle::kAllFieldsMask);
        control->ReadTextStyle(format, true);
        // CopyFrom overwrites the wrap setting with what the control reports, so the requested
        // mode and its mask bit are kept aside and put back.
        const uint32_t lineMode = m_charFormat.mask & CTextStyle::kMaskWordWrap;
        const uint8_t wrap = m_charFormat.wordWrap;
        m_charFormat.CopyFrom(format);
        m_charFormat.mask = (format.mask & ~CTextStyle::kMaskWordWrap) | lineMode;
        m_charFormat.wordWrap = wrap;
    }
    // The same control is set up again from its text.
    const uint32_t mask = control->SetEventMaskGuarded(ENM_NONE);
    (void)mask;
    control->ResetState();
    control->clear();
    // With no click position, PlaceCaret goes to the start instead of repeating the click that
    // opened the editor; the saved selection is restored at the end.
    m_clickX = 0;
    m_clickY = 0;
    m_recreating = true;
    if (!SetUpControl(parent, true)) {
        return nullptr;
    }
    control->setVisible(visible);
    control->setFocus();
    control->SetSel(start, end);
    return control;
}

// Returns whether the text differs from m_text, not whether reading worked. RTF is produced only
// when a rich editor holds mixed formatting; uniform text comes back plain with isRich false.
bool CQVRichEditor::GetText(QString& out, bool& isRich)
{
    out.clear();
    isRich = false;
    if (m_richEdit == nullptr) {
        return false;
    }
    if (m_rich && m_richEdit->HasMixedFormatting()) {
        m_richEdit->GetRtf(out);
        isRich = true;
    } else {
        m_richEdit->GetText(out, false);
    }
    return out != m_text;
}

void CQVRichEditor::ApplyCharFormat(const CTextStyle& format, bool selection)
{
    if (m_richEdit == nullptr) {
        return;
    }
    CTextStyle chars(0);
    chars.CopyFrom(format);
    // Word wrap is a property of the control, not of characters, so it is left out here and
    // handled separately below. A plain editor formats its whole text even when a selection was
    // asked for.
    chars.mask = format.mask & ~CTextStyle::kMaskWordWrap;
    m_richEdit->ApplyTextStyle(chars, !(m_rich && selection));
    const bool wrap = format.wordWrap != 0;
    if ((format.mask & CTextStyle::kMaskWordWrap) != 0 && wrap != m_wordWrap) {
        const bool old = m_wordWrap;
        m_wordWrap = wrap;
        m_charFormat.wordWrap = format.wordWrap;
        m_charFormat.mask |= CTextStyle::kMaskWordWrap;
        if ((old && wrap) || m_fixedWidth) {
            m_richEdit->SetStyleWrapsWords(wrap);
        } else {
            m_recreating = true;
            Recreate();
        }
        // Setting the control up again clears the modified flag, so it is raised here or Commit
        // would miss the change. The pointer is tested again because a failed Recreate deletes the
        // control.
        if (m_richEdit != nullptr) {
            m_richEdit->document()->setModified(true);
        }
        return;
    }
    RequestNaturalSize();
    m_richEdit->setFocus();
}

void CQVRichEditor::GetCharFormat(CTextStyle& format, bool selection)
{
    if (m_richEdit != nullptr) {
        m_richEdit->ReadTextStyle(format, !m_rich || !selection);
    }
}

bool CQVRichEditor::OnKey(uint32_t code)
{
    if (code != kKeyEscape) {
        return false;
    }
    if (m_site != nullptr) {
        m_site->CancelEdit(this);
    }
    // Escape counts as handled even without a site to cancel the edit.
    return true;
}

// A set validator takes over Cut, Paste, Clear, Undo, Redo and the matching queries, so that it
// decides what may change. Copy and SelectAll change no text and go straight to the control.
void CQVRichEditor::Cut()
{
    if (m_validator) {
        m_validator->Cut();
    } else if (m_richEdit != nullptr) {
        m_richEdit->Cut();
    }
}

void CQVRichEditor::Copy()
{
    if (m_richEdit != nullptr) {
        m_richEdit->Copy();
    }
}

void CQVRichEditor::Paste()
{
    if (m_validator) {
        m_validator->Paste();
    } else if (m_richEdit != nullptr && m_richEdit->CanPaste(CXRichEdit::kClipAnyFormat)) {
        m_richEdit->Paste();
    }
}

void CQVRichEditor::Clear()
{
    if (m_validator) {
        m_validator->Clear();
    } else if (m_richEdit != nullptr) {
        m_richEdit->Clear();
    }
}

bool CQVRichEditor::CanPaste()
{
    if (m_validator) {
        return m_validator->CanPaste();
    }
    if (m_readOnly || m_richEdit == nullptr) {
        return false;
    }
    return m_richEdit->CanPaste(CXRichEdit::kClipAnyFormat);
}

bool CQVRichEditor::CanCut()
{
    if (m_validator) {
        return m_validator->CanCut();
    }
    if (m_readOnly) {
        return false;
    }
    // Cutting needs the same as copying, a selection that is not empty, and in addition a control
    // that is not read-only.
    return CanCopy();
}

bool CQVRichEditor::CanCopy()
{
    if (m_validator) {
        return m_validator->CanCopy();
    }
    if (m_richEdit == nullptr || m_richEdit->GetTextLength() == 0) {
        return false;
    }
    int start = 0;
    int end = 0;
    m_richEdit->GetSel(start, end);
    return start != end;
}

void CQVRichEditor::RefreshFieldCode()
{
    if (m_richEdit != nullptr && CanRefreshFieldCode()) {
        m_richEdit->CodesToTags();
    }
}

// The selection has to be protected text, so with the caret in ordinary text there is nothing to
// refresh.
bool CQVRichEditor::CanRefreshFieldCode()
{
    return m_richEdit != nullptr && SupportsFieldCodes() && m_richEdit->IsSelectionProtected();
}

void CQVRichEditor::InsertFieldCode(int32_t code)
{
    if (SupportsFieldCodes() && m_view != nullptr && m_richEdit != nullptr) {
        m_richEdit->InsertTag(code);
    }
}

bool CQVRichEditor::CanUndo()
{
    if (m_validator) {
        return m_validator->CanUndo();
    }
    if (m_readOnly || m_richEdit == nullptr) {
        return false;
    }
    return m_richEdit->document()->isUndoAvailable();
}

bool CQVRichEditor::CanRedo()
{
    if (m_validator) {
        return m_validator->CanRedo();
    }
    if (m_readOnly || m_richEdit == nullptr) {
        return false;
    }
    return m_richEdit->document()->isRedoAvailable();
}

void CQVRichEditor::Undo()
{
    // This check also covers read-only text and a missing control, and it asks the validator first
    // when one is set.
    if (!CanUndo()) {
        return;
    }
    if (m_validator) {
        m_validator->Undo();
    } else if (m_richEdit != nullptr) {
        m_richEdit->Undo();
    }
}

void CQVRichEditor::Redo()
{
    if (!CanRedo()) {
        return;
    }
    if (m_validator) {
        m_validator->Redo();
    } else if (m_richEdit != nullptr) {
        m_richEdit->Redo();
    }
}

void CQVRichEditor::SelectAll()
{
    if (m_richEdit != nullptr) {
        m_richEdit->SetSel(0, m_richEdit->GetTextLength());
    }
}

void CQVRichEditor::PlaceCaret(QWidget* widget)
{
    CXRichEdit* control = AsRichEdit(widget);
    if (control == nullptr) {
        return;
    }
    const auto toStart = [control] {
        // Through position 1, so that the control scrolls to the start.
        control->SetSel(1, 1);
        control->SetSel(0, 0);
    };
    switch (m_caretMode) {
        case kCaretClick: {
            // A click position of 0, 0 stands for no click at all.
            if (m_clickX == 0 && m_clickY == 0) {
                toStart();
                break;
            }
            // The click is in the view's device pixels and becomes relative to the control: x 130
            // with a left edge of 100 gives 30. Sending a press and a release lets the control's
            // own hit testing place the caret.
            const QPoint point(m_clickX - m_deviceRect.left, m_clickY - m_deviceRect.top);
            control->SetSel(0, 0);
            control->SetSyntheticClick(true);
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(point),
                              QPointF(control->viewport()->mapToGlobal(point)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(control->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point),
                                QPointF(control->viewport()->mapToGlobal(point)), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(control->viewport(), &release);
            int start = 0;
            int end = 0;
            control->GetSel(start, end);
            // If the click selected something, the selection collapses to the position under the
            // point, leaving a plain caret.
            if (start != end) {
                const int pos = control->cursorForPosition(point).position();
                control->SetSel(pos, pos);
            }
            control->SetSyntheticClick(false);
            break;
        }
        case kCaretEnd: {
            const int end = control->GetTextLength();
            control->SetSel(end, end);
            break;
        }
        case kCaretSelectAll:
            if (m_text.isEmpty()) {
                toStart();
            } else {
                control->SetSel(0, control->GetTextLength());
            }
            break;
        case kCaretRange:
            // Here the pending fields are a start and a length: 4 and 3 select from 4 to 7.
            control->SetSel(m_pendingChar, m_pendingChar + m_pendingKeyData);
            break;
        default:
            toStart();
            break;
    }
}

// Returns the previous event mask, which must be handed to ResumeEvents once the control has been
// moved.
uint32_t CQVRichEditor::SuspendEvents()
{
    return m_richEdit != nullptr ? m_richEdit->SetEventMaskGuarded(ENM_NONE) : 0;
}

void CQVRichEditor::ResumeEvents(uint32_t mask)
{
    if (m_richEdit != nullptr) {
        m_richEdit->SetEventMaskGuarded(mask);
    }
}

void CQVRichEditor::MoveGrown(QWidget* control, const QRect& rect)
{
    control->setGeometry(rect);
}

// Fits the control to the requested size but never below the element's own device rectangle, then
// passes the new bounds to the element. Events are off throughout, so that moving the control does
// not bring another request in here.
void CQVRichEditor::OnRequestResize(const QRect& requested, QWidget* control)
{
    if (control == nullptr) {
        return;
    }
    const uint32_t mask = SuspendEvents();
    const QRect old = control->geometry();
    int left = old.left();
    int top = old.top();
    // Right and bottom are exclusive edges, computed from the size because QRect's own right() and
    // bottom() are one less.
    int right = old.left() + old.width();
    int bottom = old.top() + old.height();
    m_grown = false;

    const int requestedWidth = requested.width();
    if (requestedWidth != old.width()) {
        if (m_deviceRect.right - m_deviceRect.left < requestedWidth) {
            if (m_growthAnchor == kGrowLeftward) {
                left = right - requestedWidth;
            } else if (m_growthAnchor == kGrowRightward) {
                right = left + requestedWidth;
            } else {
                const int difference = requestedWidth - old.width();
                // Centred growth from 100 to 125 has a difference of 25: each side gets 12 and the
                // odd pixel goes to one of them. The side alternates, so repeated one-pixel growth
                // does not creep in one direction.
                const int half = difference / 2;
                const int odd = difference - 2 * half;
                int leftExtra = 0;
                int rightExtra = 0;
                if (odd != 0) {
                    (g_oddPixelLeft ? leftExtra : rightExtra) = odd;
                    g_oddPixelLeft = !g_oddPixelLeft;
                }
                left -= half + leftExtra;
                right += half + rightExtra;
            }
            m_grown = true;
        } else if (left != m_deviceRect.left || right != m_deviceRect.right) {
            // The text fits the element again, so the control returns to the element's rectangle,
            // recomputed first because the view may have moved or been zoomed since.
            m_deviceRect = ChartRectToDeviceRect(m_view, m_chartRect);
            if (left != m_deviceRect.left || right != m_deviceRect.right) {
                left = m_deviceRect.left;
                right = m_deviceRect.right;
                m_grown = true;
            }
        }
    }
    const int requestedHeight = requested.height();
    if (requestedHeight != old.height()) {
        if (m_deviceRect.bottom - m_deviceRect.top < requestedHeight) {
            // Height grows downward only, whatever the growth anchor; the top edge stays.
            bottom = top + requestedHeight;
            m_grown = true;
        } else if (top != m_deviceRect.top || bottom != m_deviceRect.bottom) {
            m_deviceRect = ChartRectToDeviceRect(m_view, m_chartRect);
            if (top != m_deviceRect.top || bottom != m_deviceRect.bottom) {
                top = m_deviceRect.top;
                bottom = m_deviceRect.bottom;
                m_grown = true;
            }
        }
    }

    const QRect grown(QPoint(left, top), QSize(right - left, bottom - top));
    if (m_grown) {
        MoveGrown(control, grown);
        if ((grown.width() < old.width() || grown.height() < old.height()) && m_view != nullptr) {
            // Only the strip the smaller control has uncovered is repainted, since the view draws
            // there again.
            m_view->viewport()->update(QRegion(old).subtracted(QRegion(grown)));
        }
    }

    // Changes within the slack move the control but leave the element's rectangle alone.
    if (m_element != nullptr && (std::abs(grown.width() - old.width()) > kElementSlackPixels ||
                                 std::abs(grown.height() - old.height()) > kElementSlackPixels)) {
        if (m_firstResize) {
            // Before the first change reaches the element, its own rectangle serves as the saved
            // one, so that edges that have not moved have a chart value to keep.
            m_savedChartRect = m_chartRect;
            m_firstResize = false;
        }
        CDRect chart(left, top, right, bottom);
        if (m_view != nullptr) {
            m_view->DeviceRectToChart(chart);
        }
        // Edges that stay keep their chart values, and edges back on the element's own
        // rectangle take the element's: rounding to pixels never makes the element drift.
        const auto keep = [](double& edge, int now, int before, double saved, int own,
                             double ownChart) {
            if (now == before) {
                edge = saved;
            } else if (now == own) {
                edge = ownChart;
            }
        };
        keep(chart.left, left, old.left(), m_savedChartRect.left, m_deviceRect.left,
             m_chartRect.left);
        keep(chart.top, top, old.top(), m_savedChartRect.top, m_deviceRect.top, m_chartRect.top);
        keep(chart.right, right, old.left() + old.width(), m_savedChartRect.right,
             m_deviceRect.right, m_chartRect.right);
        keep(chart.bottom, bottom, old.top() + old.height(), m_savedChartRect.bottom,
             m_deviceRect.bottom, m_chartRect.bottom);
        // Kept for the next resize, whose unmoved edges take their values from here, and for
        // Recentre, which aims at this centre.
        m_savedChartRect = chart;
        m_savedCentre = chart.Center();
        ApplyElementRect(chart);
    }
    ResumeEvents(mask);
}

void CQVRichEditor::ApplyElementRect(const CDRect& rect)
{
    if (m_element != nullptr) {
        m_element->ApplyEditRect(RepaintTarget(), rect, 0);
    }
}

void CQVRichEditor::NotifyFormatChanged()
{
    if (m_site != nullptr) {
        m_site->FormatChanged();
    }
}

// Moves the control so that its middle lies on the saved chart centre again, keeping its size. The
// offset is worked out in chart units and converted back to pixels, where halves round away from
// zero: 2.5 becomes 3 and -2.5 becomes -3.
void CQVRichEditor::Recentre()
{
    QWidget* control = m_control;
    if (control == nullptr || m_view == nullptr) {
        return;
    }
    const QRect rect = control->geometry();
    CDPoint centre(rect.left() + rect.width() / 2.0, rect.top() + rect.height() / 2.0);
    m_view->DevicePointToChart(centre);
    CDSize offset(m_savedCentre.x - centre.x, m_savedCentre.y - centre.y);
    m_view->ChartSizeToDevice(offset);
    const uint32_t mask = SuspendEvents();
    MoveGrown(control, rect.translated(RoundToPixel(offset.cx), RoundToPixel(offset.cy)));
    ResumeEvents(mask);
}

}  // namespace ywx
