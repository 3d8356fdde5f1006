#pragma once

#include <QString>

namespace ywx {

class CQVEditor;
class XObj;
class XProperty;
class XVariant;

// The owner of an in-place edit as its editor sees it. The editor never writes the model: it
// hands every change here, and the site decides how it is recorded and undone.
class IEditorSite {
public:
    // The character format at the caret changed.
    virtual void FormatChanged() = 0;
    // Sets the property on the target as one undoable change.
    virtual void ApplyProperty(XProperty* property, XObj* target) = 0;
    // Sets the target's value as one undoable change.
    virtual void SetValue(const XVariant& value, XObj* target) = 0;
    // Commits this edit and edits the next element; byTab: reached by the Tab key.
    virtual void EditNext(bool byTab) = 0;
    virtual void EditPrevious() = 0;
    virtual void ShowContextMenu() = 0;
    // Lets the user change a link's display text and address; true when accepted.
    virtual bool EditLinkDialog(QString& text, QString& address, bool flag) = 0;
    virtual void ApplyLink(XObj* fieldValue, const QString& text, const QString& address) = 0;
    // Ends the edit without committing it.
    virtual void CancelEdit(CQVEditor* editor) = 0;
    virtual void CopyText(const QString& text) = 0;
    // True when the clipboard holds text.
    virtual bool GetClipboardText(QString& out) = 0;

protected:
    ~IEditorSite() = default;
};

}  // namespace ywx
