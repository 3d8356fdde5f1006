#pragma once

#include <QPointer>

#include "panels/common/CQVPalette.h"
#include "ui/panels/CPaletteBaseFrame.h"

namespace ywx {

class CQVPanelToolBar;
class CSearchPanel;
class XChartApp;

// The docking frame of the Search panel: its toolbar at the top, the criteria controls, the
// Search button and the mode link in the band below it, the results form in the middle and the
// "Search What:" box with its links in the band at the bottom. There is at most one.
class CSearchFrameWnd : public CPaletteBaseFrame, public CQVPalette {
public:
    static constexpr int kToolBarHeight = 31;
    static constexpr int kMargin = 10;
    static constexpr QSize kMinSize{375, 400};
    static constexpr int kMinCriteriaWidth = 300;
    // The F1 command and the panel's help topic.
    static constexpr int kCmdHelp = 140;
    static constexpr int kHelpContext = 275;

    CSearchFrameWnd(IPaletteManager* owner, QWidget* parent = nullptr);
    ~CSearchFrameWnd() override;

    // Makes the form and the toolbar; false when the form could not be made.
    bool CreatePanel(XChartApp* app);
    CSearchPanel* GetPanel() const { return m_panel; }
    // The area the frame lays its controls out in, the toolbar at its top.
    QWidget* GetClient() const { return m_client; }
    CQVPanelToolBar* GetToolBar() const { return m_toolBar; }
    int GetToolBarHeight() const { return kToolBarHeight; }
    int GetTopBandHeight() const { return m_topBand; }
    int GetBottomBandHeight() const { return m_bottomBand; }
    // Whether the toolbar still has the command's button.
    bool HasToolBarCommand(int commandId) const;

    void Relayout();
    // The Tab key between the criteria, the Search button and the area box; true when moved.
    bool HandleTab(QWidget* focus, bool shift);

    // CQVPalette
    int GetPaletteId() const override { return kSearch; }
    QIcon GetIcon() const override { return {}; }
    void GetCaption(QString& out) const override;
    QWidget* GetWnd() override { return this; }
    bool IsSelfDeleting() const override { return true; }
    QSize GetMinSize() const override { return kMinSize; }
    void HideExportCommand() override;
    void HidePrintCommands() override;
    bool OnPaletteCommand(int commandId) override;
    bool OnUpdatePaletteCommand(int commandId, SCommandState& state) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RemoveToolBarCommand(int commandId);
    void MeasureTopBand();
    void MeasureBottomBand();
    void PlaceTopBand();
    void PlaceBottomBand();
    void PlaceForm();
    void OnClientSize();
    // The current mode's placeholder in client coordinates, below the toolbar.
    QRect CurrentPlaceholder() const;

    QWidget* m_client;
    CQVPanelToolBar* m_toolBar;
    CSearchPanel* m_panel = nullptr;
    int m_topBand = kToolBarHeight;
    int m_bottomBand = 0;
    int m_bottomRight = 0;
};

// The Search panel's frame: the one that exists, or a new one made in the parent. Null when
// its form could not be made.
CSearchFrameWnd* ShowSearchPanel(IPaletteManager* owner, XChartApp* app, QWidget* parent,
                                 bool show);

}  // namespace ywx
