#pragma once

#include "ui/dialogs/CQVDialog.h"

namespace ywx {

class CWelcomeHtmlView;
class IAppMiscCallback;
class XChartApp;

// "Sample Charts": a second page of the Welcome panel, built from "WelcomeExamples.html". Its
// commands go straight to the application, so a chart opens while the dialog stays.
class CWelcomeExamplesDlg : public CQVDialog {
public:
    static constexpr int kHelpContext = 410;
    static constexpr const char* kPageFile = "WelcomeExamples.html";

    CWelcomeExamplesDlg(QWidget* parent, IAppMiscCallback* callback, XChartApp* app = nullptr);

    int GetHelpContextId() const override { return kHelpContext; }
    // Null until the dialog is set up.
    CWelcomeHtmlView* GetView() const { return m_view; }

protected:
    void OnInitDialog() override;

private:
    CWelcomeHtmlView* m_view = nullptr;
    IAppMiscCallback* m_callback;
    XChartApp* m_app;
};

}  // namespace ywx
