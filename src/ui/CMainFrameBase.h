#pragma once

#include <QMainWindow>
#include <functional>

namespace ywx {

class XChartApp;

// The program's main window as every frame has it: its remembered place and size, the colour
// scheme, and what it saves when it closes. Once destroyed, the application tells no sink of
// projects closing: the documents go with the window during shut-down.
class CMainFrameBase : public QMainWindow {
public:
    // The profile value that keeps the window's place and size.
    static const QString& PlacementKey();

    explicit CMainFrameBase(XChartApp* app, QWidget* parent = nullptr);
    ~CMainFrameBase() override;

    // Gives the window the place and size it had when it last closed; false when none was kept
    // or the kept one does not fit a screen of this machine.
    bool ApplyWindowPlacement();
    void SaveWindowPlacement() const;
    // Installs the colour scheme when it is not the one installed.
    void ReapplyUiStyle(int style);
    // Run when the window closes, after the placement was saved.
    void SetCloseHook(std::function<void()> hook) { m_closeHook = std::move(hook); }

protected:
    void closeEvent(QCloseEvent* event) override;

    XChartApp* m_app;

private:
    std::function<void()> m_closeHook;
};

}  // namespace ywx
