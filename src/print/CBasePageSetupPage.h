#pragma once

#include <QPointer>
#include <QString>

#include "ui/dialogs/CHelpDlg.h"

namespace ywx {

class IPageSetupPagesOwner;

// A tab of the page setup dialog. A tab validates before it is left; a failed value keeps the
// tab, and its edit gets the focus with its text selected once the message has closed.
class CBasePageSetupPage : public CHelpDlg {
public:
    CBasePageSetupPage(const QString& caption, int templateId, QWidget* parent = nullptr);

    const QString& Caption() const { return m_caption; }
    int TemplateId() const { return m_templateId; }
    void SetOwner(IPageSetupPagesOwner* owner) { m_owner = owner; }
    IPageSetupPagesOwner* Owner() const { return m_owner; }

    // Validates the controls and writes them into the working settings; on a failure records
    // the control to focus, shows the message and answers false.
    virtual bool SaveSettings() = 0;
    // Puts the working settings into the controls; without all only what another tab or a
    // printer change can alter.
    virtual void LoadSettings(bool all) = 0;

    bool CanLeavePage();
    // Builds the page's controls as a child of the dialog.
    bool CreatePage(QWidget* dialog);

protected:
    void SetFailedControl(QWidget* control) { m_failedControl = control; }
    // Selects the failed edit's text and gives it the focus; queued so that it runs after the
    // message box has closed.
    void FocusFailedControl();

private:
    QString m_caption;
    int m_templateId;
    IPageSetupPagesOwner* m_owner = nullptr;
    QPointer<QWidget> m_failedControl;
};

}  // namespace ywx
