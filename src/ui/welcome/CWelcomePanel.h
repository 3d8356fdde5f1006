#pragma once

#include <memory>

#include "panels/common/CQVPalette.h"
#include "ui/panels/CPaletteBaseFrame.h"

namespace ywx {

class CWelcomeHtmlView;
class XChartApp;

namespace Utils {
class WelcomeCallBack;
}

// The Welcome panel: the page built from "Welcome.html" with the sample and recent charts. Its
// page stays blank until the first RefreshPage.
class CWelcomePanel : public CPaletteBaseFrame, public CQVPalette {
public:
    static constexpr int kHelpContext = 255;
    // The Help command, as the frame offers it to the panel that holds the focus.
    static constexpr int kHelpCommand = 140;
    static constexpr const char* kPageFile = "Welcome.html";

    explicit CWelcomePanel(IPaletteManager* owner);
    ~CWelcomePanel() override;

    // Makes the page view under the parent; false when the view could not be made.
    bool Create(XChartApp* app, QWidget* parent);
    // Builds and shows the page again; nothing without a view.
    void RefreshPage();
    CWelcomeHtmlView* GetView() const { return m_view; }

    // CQVPalette
    int GetPaletteId() const override { return kWelcome; }
    QIcon GetIcon() const override { return {}; }
    // "Welcome", then ", " and the user's name when the application knows users.
    void GetCaption(QString& out) const override;
    void GetCaptionString(QString& out) const override;
    QWidget* GetWnd() override { return this; }
    bool IsSelfDeleting() const override { return true; }
    bool OnPaletteCommand(int commandId) override;

    void ShowHelp() const;

private:
    XChartApp* m_app = nullptr;
    CWelcomeHtmlView* m_view = nullptr;
    std::unique_ptr<Utils::WelcomeCallBack> m_callback;
};

// Puts the Welcome panel among the panels the main frame can make.
void RegisterWelcomePanel();
// The main frame's Welcome panel, null when it has none.
CWelcomePanel* GetWelcomePanel(XChartApp* app);

}  // namespace ywx
