#pragma once

#include "ui/welcome/IAppMiscCallback.h"

class QWidget;

namespace ywx {

class XChartApp;

namespace Utils {

// The Welcome panel's callback: the "Sample Charts" command opens the dialog over the panel,
// every other command goes to the application.
class WelcomeCallBack : public IAppMiscCallback {
public:
    // The application's own callback is found on the application; null when it has none.
    WelcomeCallBack(QWidget* panel, XChartApp* app);

    void OnMiscEvent(int code, const QString& argument) override;
    IAppMiscCallback* GetAppCallback() const { return m_appCallback; }

private:
    QWidget* m_panel;
    XChartApp* m_app;
    IAppMiscCallback* m_appCallback;
};

}  // namespace Utils
}  // namespace ywx
