#pragma once

#include <QString>

class QWidget;

namespace ywx {

// What a file dialog sees of its preview pane. All calls come from the user-interface thread.
class IPreview {
public:
    // Asks for the preview of the path; an empty path shows the empty pane.
    virtual bool RequestPreview(const QString& path) = 0;
    // Puts the pane in the place of the dialog's placeholder with that control id; false when
    // there is none.
    virtual bool CreateOnPlaceholder(int controlId, QWidget* dialog) = 0;
    virtual QWidget* GetWindow() = 0;
    virtual void EnablePreview(bool on) = 0;
    // Asks a running load to stop.
    virtual void CancelLoad() = 0;
    // The dialog ends: a running load is stopped and waited for, and the pane leaves the dialog
    // (its owner keeps it).
    virtual void ReleaseWindow() = 0;

protected:
    ~IPreview() = default;
};

}  // namespace ywx
