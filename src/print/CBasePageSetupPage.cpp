/*
 * Handles the steps common to the page setup tabs: CreatePage puts the page into its dialog and
 * initializes it, and CanLeavePage saves it or keeps the user on it.
 */
#include "print/CBasePageSetupPage.h"

#include <QLineEdit>
#include <QMetaObject>

namespace ywx {

CBasePageSetupPage::CBasePageSetupPage(const QString& caption, int templateId, QWidget* parent)
    : CHelpDlg(parent), m_caption(caption), m_templateId(templateId)
{
    setWindowFlags(Qt::Widget);
}

bool CBasePageSetupPage::CanLeavePage()
{
    if (SaveSettings()) {
        return true;
    }
    QMetaObject::invokeMethod(
        this, [this] { FocusFailedControl(); }, Qt::QueuedConnection);
    return false;
}

void CBasePageSetupPage::FocusFailedControl()
{
    // The control may be destroyed before the queued call runs; the QPointer is then null and
    // nothing is focused.
    if (!m_failedControl) {
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(m_failedControl.data())) {
        edit->selectAll();
    }
    m_failedControl->setFocus(Qt::OtherFocusReason);
}

bool CBasePageSetupPage::CreatePage(QWidget* dialog)
{
    if (dialog == nullptr) {
        return false;
    }
    if (parentWidget() != dialog) {
        setParent(dialog, Qt::Widget);
    }
    EnsureInitialized();
    return true;
}

}  // namespace ywx
