#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class QLabel;
class QLocalServer;
class QLocalSocket;
class QMdiArea;
class QMenu;

namespace ywx {

class XChartApp;
class XChart;

// The program's main window as every frame has it: the document windows in one area, the
// status bar, its remembered place, size and bar layout, the colour scheme, the dynamic menu
// lists, what it saves when it closes, and the receiving end of the single-instance hand-over.
// Once destroyed, the application tells no sink of projects closing: the documents go with the
// window during shut-down.
class CMainFrameBase : public QMainWindow {
public:
    // The command profile the bar and window state is kept under.
    static const QString& CommandProfile();
    // The profile value that keeps the window's place and size.
    static const QString& PlacementKey();
    // The status bar's control id and the ids of its panes.
    static constexpr int kStatusBarId = 59393;
    static constexpr int kPaneMessage = 0;
    // Kinds of the dynamic menu lists; a missing kind reads as -1.
    enum EDynamicKind : int {
        kKindLevelPlaceholder = 0,
        kKindGroupPlaceholder = 1,
        kKindChartPlaceholder = 2,
        kKindToolbarPlaceholder = 3,
        kKindFirstLevel = 4,
        kKindFirstChart = 5,
        kKindFirstGroup = 6,
    };
    // The most items a level list shows before the rest of its menu.
    static constexpr int kMaxListedLevels = 16;
    // The forced close: every document closes without a save prompt.
    static constexpr int kMsgForcedClose = 0x983;
    // Switches the Search/Sub-charts arrangement.
    static constexpr int kMsgPanelLayout = 0x972;
    // The most bytes a handed-over command line may have.
    static constexpr qint64 kMaxHandOverBytes = 64 * 1024;

    explicit CMainFrameBase(XChartApp* app, QWidget* parent = nullptr);
    ~CMainFrameBase() override;

    // Gives the window the place and size it had when it last closed; false when none was kept
    // or the kept one does not fit a screen of this machine.
    bool ApplyWindowPlacement();
    void SaveWindowPlacement() const;
    // Saves the window and bar state, then the active document's path through the close hook.
    void SaveFrameState();
    // Lays the saved bar state; false when none was kept or it was refused.
    bool LoadFrameState();
    // Installs the colour scheme when it is not the one installed.
    void ReapplyUiStyle(int style);
    // Run when the window closes, after the state was saved.
    void SetCloseHook(std::function<void()> hook) { m_closeHook = std::move(hook); }

    // ---- Status bar ----
    // The pane indicators, in order; the message pane first.
    virtual std::vector<int> GetStatusIndicators() const { return {}; }
    // False for a null text or an unknown pane.
    bool SetStatusPaneText(int indicatorId, const QString* text, bool update);
    void SetStatusMessage(const QString& text, bool update);
    QString GetStatusPaneText(int indicatorId) const;
    QLabel* GetStatusPane(int indicatorId) const;

    // ---- Documents ----
    QMdiArea* GetMdiArea() const { return m_mdiArea; }
    // The active chart view of the active document window; null without one.
    virtual class CQVView* GetActiveChartView() const;

    // ---- Closing ----
    // Asks to save modified documents (unless told not to), saves the state, closes every
    // document and the window. False when the user refused.
    virtual bool CloseFrame(bool noSavePrompt);
    // The documents as the frame closes them; the derived frame knows them.
    virtual bool SaveAllModified() { return true; }
    virtual void CloseAllDocuments() {}
    // The forced close: as CloseFrame without a prompt.
    void OnForcedClose();
    bool IsInPreviewMode() const { return m_previewMode; }
    void SetPreviewMode(bool on) { m_previewMode = on; }

    // ---- Dynamic menu lists ----
    int GetDynamicId(int kind) const;
    void SetDynamicId(int kind, int commandId) { m_dynamicIds[kind] = commandId; }
    void AddDynamicPopupId(int commandId) { m_dynamicPopupIds.push_back(commandId); }
    // Fills the popup's dynamic list as it is about to show.
    virtual void OnToolkitMenuMessage(QMenu* popup);
    // Makes the popup keep its current items as the ones it starts from each time it opens.
    void RegisterDynamicPopup(QMenu* popup);
    const std::map<int, XChart*>& GetChartCommands() const { return m_chartCommands; }
    const std::map<int, int>& GetGroupCommands() const { return m_groupCommands; }

    // ---- Single-instance hand-over, receiving side ----
    // Listens on the per-user socket for the command lines of later copies; false when the
    // name is taken by a copy that answers or the socket cannot be made.
    bool StartHandOverServer(const QString& serverName);
    // Acts on a command line handed over by another copy: 1 when acted on, 0 when dropped.
    virtual int ProcessForeignCommandLine(const QStringList& arguments);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Removes the popup's previous list and restores its starting items.
    void RestoreDynamicPopup(QMenu* popup);
    // Items whose sub-menu holds a dynamic list are disabled while no chart view is active.
    void MarkDynamicPopups(QMenu* popup, bool hasView);
    QAction* FindCommand(QMenu* popup, int commandId) const;

    XChartApp* m_app;
    QMdiArea* m_mdiArea;
    std::map<int, int> m_dynamicIds;
    std::vector<int> m_dynamicPopupIds;
    std::map<int, XChart*> m_chartCommands;
    std::map<int, int> m_groupCommands;

    // Sets up the status bar from GetStatusIndicators; the derived frame calls it once.
    void CreateStatusBar();

private:
    void OnHandOverConnection();

    struct SMenuItem {
        int id;
        QString text;
        QMenu* subMenu;
    };
    std::map<QMenu*, std::vector<SMenuItem>> m_popupTemplates;
    std::map<int, QLabel*> m_panes;
    QLocalServer* m_handOverServer = nullptr;
    std::function<void()> m_closeHook;
    bool m_previewMode = false;
    bool m_closing = false;
};

}  // namespace ywx
