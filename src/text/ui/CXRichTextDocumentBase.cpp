/*
 * Adds display freezing, undo grouping and zoom to a QTextEdit. Freezing and undo suspension are
 * counters that move only between AttachTextDocument and ReleaseTextDocument, and edits opened
 * through BeginEditStep follow the undo counter. Zoom leaves the document and its layout alone:
 * paintEvent scales the drawing, and Unzoomed applies the inverse to mouse positions, so both must
 * keep to one mapping. While the control is unzoomed, painting and mouse events go straight to
 * QTextEdit.
 */
#include "text/ui/CXRichTextDocumentBase.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace ywx {

CXRichTextDocumentBase::CXRichTextDocumentBase(QWidget* parent) : QTextEdit(parent) {}

CXRichTextDocumentBase::~CXRichTextDocumentBase()
{
    ReleaseTextDocument();
}

bool CXRichTextDocumentBase::AttachTextDocument()
{
    m_textDocument = document();
    return m_textDocument != nullptr;
}

void CXRichTextDocumentBase::ReleaseTextDocument()
{
    // A second call changes nothing, so the destructor can release again after an explicit
    // release.
    if (!m_textDocument) {
        return;
    }
    m_textDocument = nullptr;
    // A control that goes away frozen must not keep its viewport from painting.
    if (m_freezeCount > 0) {
        m_freezeCount = 0;
        viewport()->setUpdatesEnabled(true);
    }
    m_undoSuspendCount = 0;
}

void CXRichTextDocumentBase::FreezeDisplay()
{
    if (!m_textDocument) {
        return;
    }
    // Painting changes only on the step from 0 to 1 and back to 0: after two freezes, one unfreeze
    // leaves the viewport still.
    if (m_freezeCount++ == 0) {
        viewport()->setUpdatesEnabled(false);
    }
}

void CXRichTextDocumentBase::UnfreezeDisplay()
{
    if (!m_textDocument || m_freezeCount == 0) {
        return;
    }
    if (--m_freezeCount == 0) {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

void CXRichTextDocumentBase::SuspendUndo()
{
    if (m_textDocument) {
        ++m_undoSuspendCount;
    }
}

void CXRichTextDocumentBase::ResumeUndo()
{
    if (m_textDocument && m_undoSuspendCount > 0) {
        --m_undoSuspendCount;
    }
}

// In both cases the caller must close the block with endEditBlock on the same cursor.
void CXRichTextDocumentBase::BeginEditStep(QTextCursor& cursor) const
{
    if (IsUndoSuspended()) {
        cursor.joinPreviousEditBlock();
    } else {
        cursor.beginEditBlock();
    }
}

// Rounds to thousandths, then limits the result: 1.2346 gives 1234.6, plus 0.5, cut to 1235.
void CXRichTextDocumentBase::SetZoom(double factor)
{
    if (factor == 1.0) {
        return;
    }
    // Negative and huge factors saturate rather than wrap.
    const double scaled = factor * kZoomDenominator + 0.5;
    // A negative factor or NaN passes neither test and keeps 0, which the lower limit then raises.
    uint32_t n = 0;
    if (scaled >= static_cast<double>(UINT32_MAX)) {
        n = UINT32_MAX;
    } else if (scaled > 0) {
        n = static_cast<uint32_t>(scaled);
    }
    // The division is whole: 64999 / 1000 is 64 and stays, 65000 / 1000 is 65 and becomes 63000.
    if (n / kZoomDenominator > kMaxZoomWhole) {
        n = kOverZoomNumerator;
    }
    // 1/64 is 0.015625, so 15 (0.015) is raised to 16 (0.016).
    if (static_cast<double>(n) / kZoomDenominator < 1.0 / kMaxZoomWhole) {
        n = kMinZoomNumerator;
    }
    SetZoomRatio(n, kZoomDenominator);
}

double CXRichTextDocumentBase::GetZoom() const
{
    if (m_zoomDenominator == 0) {
        return 1.0;
    }
    return static_cast<double>(m_zoomNumerator) / m_zoomDenominator;
}

void CXRichTextDocumentBase::GetZoomRatio(uint32_t& numerator, uint32_t& denominator) const
{
    numerator = m_zoomNumerator;
    denominator = m_zoomDenominator;
}

// Takes the pair unchecked, since the limits are applied in SetZoom. A zero denominator reads as
// zoom 1.
void CXRichTextDocumentBase::SetZoomRatio(uint32_t numerator, uint32_t denominator)
{
    m_zoomNumerator = numerator;
    m_zoomDenominator = denominator;
    viewport()->update();
}

void CXRichTextDocumentBase::paintEvent(QPaintEvent* event)
{
    if (!IsZoomed()) {
        QTextEdit::paintEvent(event);
        return;
    }
    const double zoom = GetZoom();
    QPainter painter(viewport());
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The scroll offset is in viewport pixels, so it is applied outside the scale: document point
    // p lands at p * zoom - offset.
    painter.translate(-offset);
    painter.scale(zoom, zoom);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The exposed area mapped back to the document: at zoom 2, scrolled by 100, a strip at y 50 of
    // height 40 becomes y 75, height 20.
    context.clip = QRectF(QRectF(event->rect()).translated(offset).topLeft() / zoom,
                          QRectF(event->rect()).size() / zoom);
    const QTextCursor cursor = textCursor();
    // Position -1 draws no caret.
    context.cursorPosition = hasFocus() && !isReadOnly() ? cursor.position() : -1;
    if (cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    document()->documentLayout()->draw(&painter, context);
}

// QTextEdit adds the scroll offset to a mouse position itself, so it is taken off again after
// scaling. At zoom 2, scrolled by 100, y 50 becomes (50 + 100) / 2 - 100 = -25, which QTextEdit
// reads as document y 75, the point painted there.
QMouseEvent CXRichTextDocumentBase::Unzoomed(const QMouseEvent& event) const
{
    const double zoom = GetZoom();
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QPointF local = (event.position() + offset) / zoom - offset;
    return QMouseEvent(event.type(), local, event.scenePosition(), event.globalPosition(),
                       event.button(), event.buttons(), event.modifiers(), event.pointingDevice());
}

void CXRichTextDocumentBase::mousePressEvent(QMouseEvent* event)
{
    if (!IsZoomed()) {
        QTextEdit::mousePressEvent(event);
        return;
    }
    QMouseEvent scaled = Unzoomed(*event);
    QTextEdit::mousePressEvent(&scaled);
    // QTextEdit marks the copy, so the flag must be carried back for Qt to see whether the press
    // was handled.
    event->setAccepted(scaled.isAccepted());
}

void CXRichTextDocumentBase::mouseMoveEvent(QMouseEvent* event)
{
    if (!IsZoomed()) {
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    QMouseEvent scaled = Unzoomed(*event);
    QTextEdit::mouseMoveEvent(&scaled);
    event->setAccepted(scaled.isAccepted());
}

void CXRichTextDocumentBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (!IsZoomed()) {
        QTextEdit::mouseReleaseEvent(event);
        return;
    }
    QMouseEvent scaled = Unzoomed(*event);
    QTextEdit::mouseReleaseEvent(&scaled);
    event->setAccepted(scaled.isAccepted());
}

void CXRichTextDocumentBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!IsZoomed()) {
        QTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    QMouseEvent scaled = Unzoomed(*event);
    QTextEdit::mouseDoubleClickEvent(&scaled);
    event->setAccepted(scaled.isAccepted());
}

}  // namespace ywx
