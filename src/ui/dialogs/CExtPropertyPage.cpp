/*
 * Creates a page's controls once, on demand, and answers the sheet's question about which control
 * to focus.
 */
#include "ui/dialogs/CExtPropertyPage.h"

#include <QPointer>
#include <QTimer>

namespace ywx {

CExtPropertyPage::CExtPropertyPage(const QSize& templateUnits, const QString& templateCaption,
                                   const QString& title)
    : m_templateUnits(templateUnits), m_templateCaption(templateCaption), m_title(title)
{
}

void CExtPropertyPage::CreatePage()
{
    if (m_created) {
        return;
    }
    // Set before the controls are made, so a nested call during OnInitDialog returns at once.
    m_created = true;
    OnInitDialog();
}

int CExtPropertyPage::OnNotify(CPageNotify& notify)
{
    if (notify.code == kPsnQueryInitialFocus) {
        QWidget* focus = nullptr;
        if (GetInitialFocus(focus) && focus) {
            notify.focus = focus;
            return 1;
        }
    }
    return 0;
}

void CExtPropertyPage::DeferFocus(QWidget* focus)
{
    // With the page as context the call is dropped if the page is destroyed first, and the
    // QPointer covers a control deleted in the meantime.
    QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(focus)] {
        raise();
        if (target) {
            target->setFocus(Qt::OtherFocusReason);
        }
    });
}

bool CExtPropertyPage::GetInitialFocus(QWidget*& /*focus*/)
{
    return false;
}

void CExtPropertyPage::OnInitDialog()
{
    OnInitControls();
}

}  // namespace ywx
