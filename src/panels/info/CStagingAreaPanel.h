#pragma once

#include <QRect>
#include <QString>

#include "panels/tree/CTreeFrame.h"

class QAction;
class QPainter;

namespace ywx {

class CStagingAreaView;
class IStagingAreaService;
class XUpdator;

// The staging-area panel (114): the Tree panel's frame over the staging grid, with Print,
// Print Preview and Send to Excel, and Insert New Person and Delete Person while an editing
// service is given. While the shown chart's staging area is empty it hides the grid and paints
// a hint in its place. Nothing in this reader creates the panel.
class CStagingAreaPanel : public CTreeFrame {
public:
    static constexpr int kToolBarId = 13117;
    static constexpr int kHelpContext = 400;
    static constexpr int kCaptionStringId = 13259;
    static constexpr int kHintStringId = 12185;

    explicit CStagingAreaPanel(IPaletteManager* owner);
    ~CStagingAreaPanel() override;

    // Makes the toolbar and the staging grid and joins the application's sinks; false when the
    // panel could not be made. The grid gets the application's editing service, which this
    // reader does not have.
    bool CreatePanel(XChartApp* app, QWidget* parent);
    CStagingAreaView* GetStagingView() const;
    // Gives the grid an editing service (null: none) and shows or hides the editing commands.
    void SetService(IStagingAreaService* service);

    // ---- CQVPalette ----
    int GetPaletteId() const override { return kStagingArea; }
    void GetCaption(QString& out) const override;
    bool OnPaletteCommand(int commandId) override;
    bool OnUpdatePaletteCommand(int commandId, SCommandState& state) override;

    // ---- CTreeFrame ----
    bool IsStagingArea() const override { return true; }
    bool OnAddHook() override;
    bool OnDeleteHook() override;
    int GetHelpContextId() const override { return kHelpContext; }
    bool SelectLevel(int /*index*/) override { return true; }
    void FillLevels(int /*deepestLevel*/) override {}
    void UpdateViewVisibility() override;
    bool IsOwnChange(XUpdator& record) override;

    bool IsStagingCommandEnabled(int commandId) const;
    // Whether the hint stands in for the grid: a chart is shown and its staging area is empty.
    bool IsHintShown() const;
    QString HintText() const;
    // Fills the area white and writes the hint centred, wrapped at the area's width.
    void PaintHint(QPainter& painter, const QRect& area) const;
    // The area below the toolbar where the grid stands.
    QRect GridArea() const;

protected:
    CTreeView* CreateTreeView() override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void UpdateEditingActions();

    XChartApp* m_app = nullptr;
    QAction* m_insertAction = nullptr;
    QAction* m_deleteAction = nullptr;
};

// The panel with its grid; null when it could not be made.
CQVPalette* CreateStagingAreaPanel(IPaletteManager* owner, QWidget* parent, XChartApp* app);

}  // namespace ywx
