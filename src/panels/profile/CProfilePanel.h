#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "panels/common/CQVPalette.h"
#include "panels/info/IProfileViewHost.h"
#include "panels/profile/CProfileViewSet.h"
#include "ui/panels/CQVPanelBaseWnd.h"

class QAction;
class QComboBox;

namespace ywx {

class CPanelLink;
class CProject;
class CQVPanelToolBar;
class IProfileControl;
class ISelectionChange;
class XChProfile;
class XCommand;
class XObj;

// The Profile panel: the project's profiles in a list, and the profile the active chart names
// shown for the selected box in the view its kind asks for (grid, HTML page or composite).
// Choosing a profile makes it the chart's profile; Left and Right walk the chart's boxes. The
// reader has no profile editor: the panel only reads.
class CProfilePanel : public CQVPanelBaseWnd,
                      public CQVPalette,
                      public INotifyElement,
                      public IProfileViewHost {
public:
    enum ECommand : int {
        kCmdHelp = 140,
        kCmdPrint = 12153,
        kCmdCopy = 12154,
        kCmdSendToExcel = 12155,
        kCmdManageProfiles = 12158,
        kCmdPrintPreview = 12514,
        kCmdEditProfile = 12883,
        kCmdRefresh = 12886,
        kCmdPrevious = 13024,
        kCmdNext = 13026,
        kCmdEditLink = 13046,
        kCmdEditCell = 13047,
        kCmdGoToUrl = 13048,
        kCmdLink = 13127,
    };
    static constexpr int kComboId = 100;
    static constexpr int kStrCaption = 12196;
    static constexpr int kStrNoProfiles = 12396;
    static constexpr int kHelpTopic = 156;
    static constexpr int kComboHeight = 24;
    static constexpr COLORREF kBackground = 0xFFFFFF;

    // Runs a project command in place of the project, for those who watch what is sent.
    using CommandRunner = std::function<void(const XCommand&)>;

    explicit CProfilePanel(IPaletteManager* owner);
    ~CProfilePanel() override;

    bool Create(XChartApp* app, QWidget* parent);

    void SetProject(CProject* project);
    void SetProfileShown(XChProfile* profile);
    void SetElement(XObj* element, bool force);
    void RefillCombo();
    void SelectComboEntry(XChProfile* profile);
    void SelectComboIndex(int index);
    bool GetDefaultProfileId(int32_t& id);
    // The user chose the combo's current entry.
    void OnProfileChosen();
    void OnViewNotify(ISelectionChange* source);
    void OnProjectChanged(XUpdator& record);
    void SetCommandRunner(CommandRunner runner) { m_runCommand = std::move(runner); }

    CProject* GetProject() const { return m_project.Get(); }
    XChProfile* GetProfileShown() const { return m_profile.Get(); }
    XObj* GetElement() const { return m_element.Get(); }
    IProfileControl* GetCurrentView() const { return m_currentView; }
    const CProfileViewSet& GetViews() const { return m_views; }
    QComboBox* GetCombo() const { return m_combo; }
    CQVPanelToolBar* GetToolBar() const { return m_toolBar; }
    CPanelLink* GetEmptyLink() const { return m_emptyLink; }
    bool IsElementPicked() const { return m_elementPicked; }
    QAction* FindAction(int command) const;
    // The toolbar's commands in order, 0 for a separator; hidden buttons left out.
    std::vector<int> ToolBarCommands() const;
    std::vector<int> ContextMenuCommands() const;

    // ---- CQVPalette ----
    int GetPaletteId() const override { return kProfile; }
    QIcon GetIcon() const override;
    void GetCaption(QString& out) const override;
    QWidget* GetWnd() override { return this; }
    bool IsSelfDeleting() const override { return true; }
    void OnShowChanged(bool shown) override;
    void HideExportCommand() override;
    void HidePrintCommands() override;
    bool OnPaletteCommand(int commandId) override;
    bool OnUpdatePaletteCommand(int commandId, SCommandState& state) override;

    // ---- INotifyElement ----
    void OnChange(XUpdator& record) override { OnProjectChanged(record); }
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(XObj*) override {}
    void OnProjectClosing(XObj* project) override;

    // ---- IProfileViewHost ----
    IProfileControl* GetActiveChildView() override { return m_activeChildView; }
    void SetActiveChildView(IProfileControl* view) override { m_activeChildView = view; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CRedrawSuspension;

    bool IsShown() const { return GetShownState() == kShown; }
    void LayOut();
    QRect GetViewRect() const;
    void ShowView(bool show);
    void PostLinkVisibility(bool show);
    void ApplyLinkVisibility();
    void MoveFocusToView();
    void AddToolButton(int command);
    void SetToolButtonVisible(int command, bool visible);
    bool IsProfileShown() const;
    bool IsSelectable();
    bool CanStepBox();
    void StepBox(bool next);
    bool CanEndActiveEditor();
    void SuspendRedraw();
    void ResumeRedraw();
    void Detach();

    XChartApp* m_app = nullptr;
    CProfileViewSet m_views;
    XPtr<XChProfile> m_profile;
    XPtr<CProject> m_project;
    XPtr<XObj> m_element;
    IProfileControl* m_currentView = nullptr;
    QComboBox* m_combo = nullptr;
    CPanelLink* m_emptyLink = nullptr;
    CQVPanelToolBar* m_toolBar = nullptr;
    bool m_selectingCombo = false;
    bool m_elementPicked = false;
    int m_redrawLock = 0;
    IProfileControl* m_activeChildView = nullptr;
    bool m_linkWanted = false;
    bool m_linkPosted = false;
    CommandRunner m_runCommand;
};

// Makes the panel under its holder bar; null when the window cannot be made.
CQVPalette* CreateProfilePanel(IPaletteManager* owner, QWidget* parent, XChartApp* app);

}  // namespace ywx
