/*
 * Shows the document of a hidden edit in a read-only view, so that the two base classes work on
 * one text. Creating the child builds the hidden edit first, then attaches its document and
 * listens for size changes. Those are turned into a rectangle, remembered, and passed to the host
 * while it shows the placeholder. Keys and mouse events are swallowed, apart from right clicks and
 * left double clicks, which go to the host and its validator.
 */
#include "text/ui/CXEmptyFieldRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "text/ui/IFieldPlaceholderHost.h"
#include "view/EditValidators.h"

namespace ywx {

CXEmptyFieldRichEdit::CXEmptyFieldRichEdit(IFieldPlaceholderHost* fieldEditor)
    : m_fieldEditor(fieldEditor)
{
    setReadOnly(true);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

CXEmptyFieldRichEdit::~CXEmptyFieldRichEdit()
{
    // The hidden edit owns the document and goes first: the view lets go of it before.
    QTextEdit::setDocument(nullptr);
}

bool CXEmptyFieldRichEdit::CreateChild(uint32_t exStyle, uint32_t style, const RECT& rect,
                                       QWidget* parent, int id)
{
    // The view lets go of the old document before the hidden edit is set up again, so it never
    // points at one that has been replaced.
    QTextEdit::setDocument(nullptr);
    if (!CAuxRichEdit::CreateChild(exStyle, style, rect, parent, id)) {
        return false;
    }
    QTextDocument* doc = CAuxRichEdit::Document();
    QTextEdit::setDocument(doc);
    setParent(parent);
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    setLineWrapMode(WrapsWords() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    setReadOnly(true);
    QObject::connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                     [this](const QSizeF&) { DocumentSizeChanged(); });
    return true;
}

void CXEmptyFieldRichEdit::SetSel(int start, int end)
{
    CAuxRichEdit::SetSel(start, end);
    if (!CAuxRichEdit::Document()) {
        return;
    }
    // The range is read back so that the view shows the positions the hidden edit settled on, not
    // the raw arguments.
    int s = 0;
    int e = 0;
    CAuxRichEdit::GetSel(s, e);
    QTextCursor cursor(CAuxRichEdit::Document());
    cursor.setPosition(s);
    cursor.setPosition(e, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void CXEmptyFieldRichEdit::DocumentSizeChanged()
{
    QTextDocument* doc = CAuxRichEdit::Document();
    if (!doc) {
        return;
    }
    const int height = static_cast<int>(std::ceil(doc->size().height()));
    // Wrapped text keeps the control's width and grows in height, while unwrapped text asks for
    // its own width. Fractions are rounded up so that nothing is clipped: 40.2 x 15.5 becomes 41 x
    // 16.
    const int width =
        WrapsWords() ? QTextEdit::width() : static_cast<int>(std::ceil(doc->idealWidth()));
    OnRequestResize(RECT{0, 0, width, height});
}

void CXEmptyFieldRichEdit::OnRequestResize(const RECT& requested)
{
    // Remembered even while the placeholder is not shown, when the host hears nothing.
    requestedRect = requested;
    if (m_fieldEditor && m_fieldEditor->IsPlaceholderShown()) {
        // A RECT excludes its right and bottom edges but QRect's corner points are inclusive,
        // hence the minus one: 0, 0, 41, 16 gives the corner (40, 15) and a width of 41.
        m_fieldEditor->OnRequestResize(QRect(QPoint(requested.left, requested.top),
                                             QPoint(requested.right - 1, requested.bottom - 1)),
                                       this);
    }
}

void CXEmptyFieldRichEdit::keyPressEvent(QKeyEvent* event)
{
    // Accepting the event without acting on it keeps Qt from passing the key on to the parent
    // widget.
    event->accept();
}

void CXEmptyFieldRichEdit::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

void CXEmptyFieldRichEdit::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept();
}

void CXEmptyFieldRichEdit::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::RightButton && m_fieldEditor) {
        m_fieldEditor->ShowContextMenu(event->globalPosition().toPoint());
    }
}

void CXEmptyFieldRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CXEmptyFieldRichEdit::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void CXEmptyFieldRichEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_fieldEditor) {
        return;
    }
    if (CQVEditValidator* validator = m_fieldEditor->GetValidator()) {
        validator->OnDoubleClick();
    }
}

void CXEmptyFieldRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

void CXEmptyFieldRichEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // An ignored drag is offered to the parent widgets, which may still take it.
    event->ignore();
}

void CXEmptyFieldRichEdit::dropEvent(QDropEvent* event)
{
    event->ignore();
}

}  // namespace ywx
