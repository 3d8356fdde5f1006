/*
 * Declares a grid panel with four bases: a panel window, a listener for project changes, a palette
 * the holder drives by command ids, and the owner of a combo bar. Changes come in through OnChange
 * as an XUpdator record. BuildChangeWord takes such a record and returns a 32-bit word, and
 * ApplyChanges takes a word together with its record. The panel holds its project through an XPtr
 * and looks at the chart through an IDirectoryViewSource, which may be a fixed one set from
 * outside. The object is made in two steps, the constructor and then Create, which reports
 * success.
 */
#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>

#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "panels/common/CQVPalette.h"
#include "ui/panels/CComboBarDlg.h"
#include "ui/panels/CQVPanelBaseWnd.h"

class QAction;
class QMenu;

namespace nmQVUI {
class CDirComboDlg;
}

namespace ywx {

class CIdxCtlNew;
class CPanelLink;
class CProject;
class CQVPanelToolBar;
class IDirectoryViewSource;
class XChIndex;
class XChPerson;
class XObj;

// The Directory panel: a directory chosen from the project's list shows the people of the
// active chart in the index grid, by one of five display modes, following the chart view.
class CPersonsPalette : public CQVPanelBaseWnd,
                        public INotifyElement,
                        public CQVPalette,
                        public nmQVUI::IComboBarOwner {
public:
    // Commands.
    enum ECommand : int {
        kCmdHelp = 140,
        kCmdPrint = 12172,
        kCmdCopy = 12173,
        kCmdSendToExcel = 12174,
        kCmdManageDirectories = 12178,
        kCmdDeletePerson = 12503,
        kCmdNavigate = 12504,
        kCmdNewPerson = 12508,
        kCmdDeleteOrphans = 12507,
        kCmdSort = 12509,
        kCmdPrintPreview = 12513,
        kCmdSendToIE = 12702,
        // The five mode ids do not form a run of their own: 12712, between 12711 and 12713, is the
        // sub-chart limit, and 12708 is not defined here. Test for a mode by its ids, not by the
        // range 12707 to 12713.
        kCmdModeDynamic = 12707,
        kCmdModeOrphans = 12709,
        kCmdModeEntireChart = 12710,
        kCmdModeAllRecords = 12711,
        kCmdLimitToSubChart = 12712,
        kCmdModeSelectionOnly = 12713,
        kCmdEditCell = 12716,
        kCmdSelectAll = 12809,
        kCmdEditHyperlink = 12811,
        kCmdGoToUrl = 12814,
        kCmdEditDirectory = 12879,
        kCmdCreateDirectory = 13234,
    };
    // Bits of the pending-update word.
    enum EUpdate : uint32_t {
        // Each value is one separate bit, so several updates fit in one word: rows and cells
        // together are 0x4 | 0x80 = 0x84. A new kind has to take a free bit, the next being 0x100.
        kUpdateProject = 0x1,
        kUpdateDirectories = 0x2,
        kUpdateRows = 0x4,
        kUpdateDeleted = 0x8,
        kUpdateCreated = 0x10,
        kUpdateChanged = 0x20,
        kUpdateEdited = 0x40,
        kUpdateCells = 0x80,
    };
    static constexpr int kIconId = 12652;
    static constexpr int kStrCaption = 12195;
    static constexpr int kStrNoDirectories = 12395;
    static constexpr int kStrMultipleSelection = 12225;
    static constexpr int kHelpTopic = 54;
    static constexpr int kGridId = 103;
    static constexpr int kMargin = 4;
    static constexpr COLORREF kBackground = 0xFFFFFF;
    static constexpr COLORREF kFrameColor = 0xD9D9D9;
    // A COLORREF keeps red in its lowest byte, so this is red 0xB5, green 0xB9, blue 0xBE. The two
    // colours above have equal bytes and read the same in either order.
    static constexpr COLORREF kSideColor = 0xBEB9B5;
    static constexpr int32_t kGridLinesColor = 0xCFCAC0;
    static constexpr int kDefaultColumnWidth = 24;

    explicit CPersonsPalette(IPaletteManager* owner);
    // Has to be defined where IDirectoryViewSource is a complete type, because destroying the
    // unique_ptr m_viewSource deletes through it and this header only forward declares it.
    ~CPersonsPalette() override;

    bool Create(XChartApp* app, QWidget* parent);

    // A fixed source in place of the application's active chart view; null goes back to it.
    void SetViewSource(IDirectoryViewSource* source) { m_fixedSource = source; }

    // The grid, like the other child windows below, starts as null, so callers must expect null
    // until it has been made.
    CIdxCtlNew* GetGrid() const { return m_grid; }
    nmQVUI::CDirComboDlg* GetComboBar() const { return m_comboBar; }
    CQVPanelToolBar* GetToolBar() const { return m_toolBar; }
    CPanelLink* GetLink() const { return m_link; }
    CProject* GetProject() const { return m_project.Get(); }
    uint32_t GetPendingUpdates() const { return m_pendingUpdates; }
    uint32_t GetCreatedAt() const { return m_createdAt; }
    bool GetLimitToSubChart() const { return m_limitToSubChart; }
    // 0 unchecked, 1 checked, 2 indeterminate (disabled).
    int GetLimitCheckState() const;
    QString GetDisplayModeCaption() const;

    void SetProject(CProject* project);
    void RebuildDirectoryList();
    void SelectDirectoryIndex(int index);
    void ApplySelectedDirectory(bool fromUser);
    void RefreshRows();
    void SetDisplayMode(int command);
    // Resolves a drag payload of this panel: false for another panel's tag or without a project.
    bool ResolveDragPayload(const QByteArray& payload, XPtr<XObj>& out) const;

    // ---- CQVPalette ----
    int GetPaletteId() const override { return kDirectory; }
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
    void OnChange(XUpdator& record) override;
    void OnNotify(int32_t first, int32_t second) override;
    // Opening a project changes nothing here by itself; SetProject is the entry that takes one.
    void OnProjectOpened(XObj*) override {}
    void OnProjectClosing(XObj* project) override;

    // ---- IComboBarOwner ----
    QWidget* GetMenuFocusWindow() override;
    int ShowDisplayModeMenu() override;
    void OnComboSelected(int index) override;

    // The context menu as it would open: its command ids, 0 for a separator.
    std::vector<int> ContextMenuCommands() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void PaintBackground(QPainter& painter) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Compares with kShown exactly, so every other state counts as not shown.
    bool IsShown() const { return GetShownState() == kShown; }
    IDirectoryViewSource* ViewSource();
    void LayOut();
    void ShowDirectory(XChIndex* index);
    void ShowNoDirectory();
    void PostLinkVisibility(bool show);
    void UpdateLinkVisibility();
    void EnableComboBar();
    bool EndEdit();
    bool HasRows() const;
    bool HasDirectory() const;
    void Navigate();
    void CopySelection();
    void SendToExcel();
    void PrintGrid(bool preview);
    void AddToolButton(int command);
    void RemoveToolButton(int command);
    uint32_t BuildChangeWord(XUpdator& record);
    void ApplyChanges(uint32_t word, XUpdator& record);
    void ReplayPending();
    void Detach();

    XChartApp* m_app = nullptr;
    CIdxCtlNew* m_grid = nullptr;
    nmQVUI::CDirComboDlg* m_comboBar = nullptr;
    CQVPanelToolBar* m_toolBar = nullptr;
    CPanelLink* m_link = nullptr;
    uint32_t m_createdAt = 0;
    // Holds EUpdate bits; zero, the starting value, means that nothing waits.
    uint32_t m_pendingUpdates = 0;
    XPtr<CProject> m_project;
    bool m_limitToSubChart = false;
    bool m_programmatic = false;
    bool m_sendingCommand = false;
    bool m_linkWanted = false;
    bool m_linkPosted = false;
    bool m_released = false;
    // Borrowed, unlike m_viewSource below, which the panel owns and deletes.
    IDirectoryViewSource* m_fixedSource = nullptr;
    std::unique_ptr<IDirectoryViewSource> m_viewSource;
};

// Makes the panel under its holder bar; null when the window cannot be made.
CQVPalette* CreatePersonsPalette(IPaletteManager* owner, QWidget* parent, XChartApp* app);

}  // namespace ywx
