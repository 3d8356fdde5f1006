#pragma once

#include "text/CAuxRichEdit.h"
#include "text/ui/CXRichTextDocumentBase.h"

namespace ywx {

class IFieldPlaceholderHost;

// Stands in for the edit of a field that has no value: a read-only view of its hidden edit's
// document showing "<field name>", selected, in the field's style. It ignores typing, clicks and
// drops, hands right clicks and double clicks to its editor, and passes its size requests on
// while the editor shows it. It never attaches a text document, so freezing and suspending undo
// do nothing.
class CXEmptyFieldRichEdit final : public CXRichTextDocumentBase, public CAuxRichEdit {
public:
    explicit CXEmptyFieldRichEdit(IFieldPlaceholderHost* fieldEditor);
    ~CXEmptyFieldRichEdit() override;

    // Creates the hidden edit's document and shows it in this control, a child of the parent.
    bool CreateChild(uint32_t exStyle, uint32_t style, const RECT& rect, QWidget* parent, int id);

    // Selects in the hidden edit and shows the selection.
    void SetSel(int start, int end);

    // A size request of the document: passed on while the editor shows the placeholder.
    void OnRequestResize(const RECT& requested);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void DocumentSizeChanged();

    IFieldPlaceholderHost* m_fieldEditor;  // not owned
};

}  // namespace ywx
