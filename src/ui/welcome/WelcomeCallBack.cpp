/*
 * Sends page commands either to a modal samples dialog or on to the application's callback, which
 * the constructor finds by a cross-cast; without that callback each command is dropped, the
 * samples command included.
 */
#include "ui/welcome/WelcomeCallBack.h"

#include "core/XChartApp.h"
#include "ui/welcome/CWelcomeExamplesDlg.h"

namespace ywx::Utils {

WelcomeCallBack::WelcomeCallBack(QWidget* panel, XChartApp* app)
    : m_panel(panel), m_app(app), m_appCallback(dynamic_cast<IAppMiscCallback*>(app))
{
}

void WelcomeCallBack::OnMiscEvent(int code, const QString& argument)
{
    if (!m_appCallback) {
        return;
    }
    if (code == kCmdSamples) {
        CWelcomeExamplesDlg dialog(m_panel, m_appCallback, m_app);
        dialog.exec();
        return;
    }
    m_appCallback->OnMiscEvent(code, argument);
}

}  // namespace ywx::Utils
