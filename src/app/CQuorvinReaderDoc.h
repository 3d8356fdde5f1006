#pragma once

#include <QAction>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/CQVREditChart.h"
#include "app/CQuorvinDocBase.h"
#include "core/INotifyElement.h"
#include "core/XCommand.h"
#include "core/XPtr.h"

class QIODevice;

namespace ywx {

class CQVView;
class CQuorvinReaderView;
class CQVRChildFrame;
class XChartApp;

// Thrown by the load when a protected file cannot be opened; the open catches it and, since the
// password dialogs have spoken, says nothing more.
class CProtectedException {};

// The reader's document: one per open chart file. It owns the file's project and the chart
// scenes its views share, opens the file, carries the Show commands and hands the
// application's notifications on to its scenes and views.
class CQuorvinReaderDoc : public CQuorvinDocBase, public INotifyElement, public IEditChartOwner {
public:
    // The Show commands.
    enum EShowCommand : int {
        kCmdShowHiddenBoxes = 32855,
        kCmdShowHiddenLines = 32856,
        kCmdShowSymbols = 32857,
        kCmdShowHiddenFields = 32858,
        kCmdShowComments = 32911,
    };
    // The load result of a protected file that cannot be opened.
    static constexpr int32_t kLoadProtected = 200;

    explicit CQuorvinReaderDoc(XChartApp* app);
    ~CQuorvinReaderDoc() override;

    // CQuorvinDocBase
    CProject* GetProject() const override { return m_project.Get(); }
    bool IsFileSaveMode() const override { return m_fileSaveMode; }
    bool SetFileSaveMode(bool on) override;

    // A project made elsewhere becomes the document's.
    void SetProject(XPtr<CProject> project);
    int32_t GetLoadResult() const { return m_loadResult; }
    // True when the file opened was a template and the document holds a new chart built on it.
    bool IsBuiltOnTemplate() const { return m_builtOnTemplate; }
    XChartApp* GetApp() const { return m_app; }

    // ---- Opening and closing ----
    // Only an embedded document can be new; the reader has none.
    bool OnNewDocument() { return false; }
    // Checks the file, loads it and tells the application; false after the document's own
    // message.
    bool OnOpenDocument(const QString& path);
    // Loads the project from the device; the path names the file for its extension. Throws
    // CProtectedException for a protected file that cannot be opened.
    void Serialize(QIODevice& device, const QString& path);
    // Reads the file's information first: false, with a message when asked, for a file that
    // is missing, no chart file or of a version the reader does not read.
    bool CheckChartFileBeforeOpen(const QString& path, bool showMessages);
    // Tells the application that the project closes (unless prepared as a copy), then lets
    // the manager close the windows and delete the document.
    void OnCloseDocument();
    bool IsNoClosingBroadcast() const { return m_noClosingBroadcast; }
    void SetNoClosingBroadcast(bool on) { m_noClosingBroadcast = on; }
    // Whether the first frame update waits until the document is shown.
    bool DefersFirstFrameUpdate() const { return m_defersFirstFrameUpdate; }
    void SetDefersFirstFrameUpdate(bool on) { m_defersFirstFrameUpdate = on; }
    int GetSaveAsPreselection() const { return m_saveAsPreselection; }
    void SetSaveAsPreselection(int token) { m_saveAsPreselection = token; }

    // ---- Saving ----
    XChartApp* GetChartApp() const override { return m_app; }
    // Save (a known path) or Save As and Save Copy As (an empty path): the dialog, then the
    // picture, page or chart file of the chosen type and scope. replace is false for Save Copy
    // As: the document keeps its name. The save state is cleared again at the end.
    bool DoSave(const QString& path, bool replace);
    // The view's Save As commands: the Save As flow with the document's own name to follow.
    bool SaveAsOrCopy();
    // The storing side of the archive: the project in the current format, or as an object
    // stream for an embedded copy.
    bool Serialize(QIODevice& device) override;

    // ---- Scenes ----
    void AddScene(CQVREditChart* scene);
    // The first scene, in list order, of the model chart; null when none.
    CQVREditChart* FindScene(XChart* chart) const;
    // Removes and deletes a scene of the list; any other is left alone.
    void RemoveScene(CQVREditChart* scene) override;
    const std::vector<std::unique_ptr<CQVREditChart>>& GetScenes() const { return m_scenes; }

    // ---- Views and frames ----
    void AddView(CQVView* view);
    void RemoveView(CQVView* view);
    const std::vector<CQVView*>& GetViews() const { return m_views; }
    // The child frames of the document's reader views, each once.
    void CollectReaderFrames(std::vector<CQVRChildFrame*>& frames) const;
    CQVRChildFrame* GetFirstFrame() const;
    // Fills the frame's pages from the project and selects the page of the current chart.
    void ShowProjectInFrame(CQVRChildFrame* frame);

    // ---- Commands ----
    // One undoable step: the command runs inside a commit scope, whose end broadcasts it.
    bool ExecuteProjectCommand(XCommand command);
    // The Show commands as checkable actions (text, id in data()), owned by the document.
    QAction* GetShowAction(int commandId) const;
    std::vector<QAction*> GetShowActions() const;
    // Toggles the command's flag as one undoable step; nothing without a project.
    void OnShowCommand(int commandId);
    // Sets the action's check mark from the project.
    void UpdateShowCommand(QAction* action) const;
    void UpdateShowActions() const;

    bool IsShowSymbols() const;
    bool IsShowHiddenBoxes() const;
    bool IsShowHiddenLines() const;
    bool IsShowHiddenFields() const;
    bool IsCommentsHidden() const;

    // ---- INotifyElement ----
    void OnChange(XUpdator& record) override;
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(XObj* project) override;
    void OnProjectClosing(XObj* project) override;

protected:
    void OnPathAddedToRecentFiles(const QString& path) override;

private:
    bool ReadStyleFlag(uint32_t mask) const;
    void WriteStyleFlag(uint32_t mask, bool on);
    void MakeShowActions() const;

    XChartApp* m_app;
    int32_t m_loadResult = 0;
    bool m_builtOnTemplate = false;
    XPtr<CProject> m_project;
    std::vector<std::unique_ptr<CQVREditChart>> m_scenes;
    std::unordered_map<XChart*, CQVREditChart*> m_sceneIndex;
    std::vector<CQVView*> m_views;
    mutable std::vector<QAction*> m_showActions;
    bool m_fileSaveMode = false;
    bool m_noClosingBroadcast = false;
    bool m_defersFirstFrameUpdate = false;
    int m_saveAsPreselection = -1;
};

}  // namespace ywx
