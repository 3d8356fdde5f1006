#pragma once

#include <QDialog>

namespace ywx {

class CHelpKey;

// The base of the program's dialogs: F1 opens the help topic of the dialog's context, and
// derived dialogs finish their set-up in OnInitControls, once, just before the first showing.
class CHelpDlg : public QDialog {
public:
    explicit CHelpDlg(QWidget* parent = nullptr);

    // The dialog's help context id; -1 for none, which opens the default topic.
    virtual int GetHelpContextId() const;

    // Runs the one-time set-up when it has not run yet; showing the dialog does it too.
    void EnsureInitialized();
    bool IsInitialized() const { return m_initialized; }

    // Opens the help topic as F1 does.
    void ShowHelp() const;

    void setVisible(bool visible) override;

protected:
    // Once, before the dialog first shows; the base calls OnInitControls.
    virtual void OnInitDialog();
    virtual void OnInitControls() {}

private:
    CHelpKey* m_helpKey;
    bool m_initialized = false;
};

}  // namespace ywx
