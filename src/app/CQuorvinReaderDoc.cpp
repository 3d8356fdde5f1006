#include "app/CQuorvinReaderDoc.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>

#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderView.h"
#include "app/IDocumentPrompts.h"
#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "core/DefaultProject.h"
#include "core/XChartApp.h"
#include "core/XUpdator.h"
#include "model/XChart.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "styles/CProjectStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "ui/CQVRChildFrame.h"
#include "ui/tabs/CReaderTabPageContainer.h"
#include "util/SharedUtils.h"

namespace ywx {

namespace {

constexpr int32_t kNoTemplate = -1;
// Versions above 11.0 are read with a warning.
constexpr uint32_t kWarnAboveMajor = 11;

struct SShowCommand {
    int id;
    const char* text;
    const char* statusText;
    uint32_t mask;
};

constexpr SShowCommand kShowCommands[] = {
    {CQuorvinReaderDoc::kCmdShowHiddenBoxes, "Hidden &Boxes", "Show hidden boxes",
     CProjectStyle::kMaskShowHiddenBoxes},
    {CQuorvinReaderDoc::kCmdShowHiddenLines, "Hidden &Lines", "Show hidden connecting lines",
     CProjectStyle::kMaskShowHiddenLines},
    {CQuorvinReaderDoc::kCmdShowSymbols, "&Symbols", "Show symbols",
     CProjectStyle::kMaskShowSymbols},
    {CQuorvinReaderDoc::kCmdShowHiddenFields, "Hidden &Fields", "Show hidden fields",
     CProjectStyle::kMaskShowHiddenFields},
    {CQuorvinReaderDoc::kCmdShowComments, "&Comments", "Show Comments",
     CProjectStyle::kMaskShowComments},
};

const SShowCommand* FindShowCommand(int id)
{
    for (const SShowCommand& command : kShowCommands) {
        if (command.id == id) {
            return &command;
        }
    }
    return nullptr;
}

uint8_t& StyleField(CProjectStyle& style, uint32_t mask)
{
    switch (mask) {
        case CProjectStyle::kMaskShowHiddenBoxes:
            return style.showHiddenBoxes;
        case CProjectStyle::kMaskShowHiddenLines:
            return style.showHiddenLines;
        case CProjectStyle::kMaskShowHiddenFields:
            return style.showHiddenFields;
        case CProjectStyle::kMaskShowComments:
            return style.showComments;
        default:
            return style.showSymbols;
    }
}

XObj* ProjectObject(CProject* project)
{
    if (project == nullptr) {
        return nullptr;
    }
    XProject* asProject = project;
    return asProject;
}

// The version a file names, as the user reads it.
QString VersionText(const CChartFileInfo& info)
{
    if (!info.producerName.isEmpty()) {
        return info.producerName;
    }
    const uint32_t major = (info.version >> 16) & 0xFF;
    const uint32_t minor = (info.version >> 12) & 0xF;
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

}  // namespace

CQuorvinReaderDoc::CQuorvinReaderDoc(XChartApp* app) : m_app(app)
{
    if (app != nullptr) {
        Attach(app, false);
    }
}

CQuorvinReaderDoc::~CQuorvinReaderDoc()
{
    // Views still bound to the document let go of their scenes before the scenes go.
    for (CQVView* view : std::vector<CQVView*>(m_views)) {
        view->ReleaseScene();
    }
    m_views.clear();
    m_sceneIndex.clear();
    m_scenes.clear();
    m_project = nullptr;
    Detach(nullptr);
}

bool CQuorvinReaderDoc::SetFileSaveMode(bool on)
{
    return std::exchange(m_fileSaveMode, on);
}

void CQuorvinReaderDoc::SetProject(XPtr<CProject> project)
{
    m_project = std::move(project);
}

void CQuorvinReaderDoc::OnPathAddedToRecentFiles(const QString& path)
{
    if (CQVDocManager* manager = GetDocManager()) {
        manager->AddToRecentFileList(path);
    }
}

// ---- Opening and closing ----

bool CQuorvinReaderDoc::CheckChartFileBeforeOpen(const QString& path, bool showMessages)
{
    IDocumentPrompts* prompts = GetDocManager() ? GetDocManager()->GetPrompts() : nullptr;
    CChartFileInfo info;
    const int32_t result = ReadProjectFileInfo(&info, &path, CChartFileInfo::kMaskVersion);
    if (!IsFileSuccess(result)) {
        if (showMessages && prompts != nullptr) {
            if (!QFileInfo::exists(path)) {
                prompts->ShowOpenError(
                    QStringLiteral("%1 %2").arg(path, QStringLiteral("was not found.")), result);
            } else {
                prompts->ShowOpenError(QStringLiteral("This file is not Quorvin file"), result);
            }
        }
        return false;
    }
    const bool hasVersion = (info.flags & ProjectFileInfo::kFlagReadable) != 0 &&
                            ProjectFileInfo::GetStatus(uint32_t(info.kind)) > 0;
    if (hasVersion && IsKnownFormatVersion(info.version)) {
        const uint32_t major = (info.version >> 16) & 0xFF;
        const uint32_t minor = (info.version >> 12) & 0xF;
        if (showMessages && prompts != nullptr &&
            (major > kWarnAboveMajor || (major == kWarnAboveMajor && minor > 0))) {
            prompts->ShowFormatWarning(path);
        }
        return true;
    }
    if (showMessages && prompts != nullptr) {
        prompts->ShowLostFormat(path, VersionText(info));
    }
    return false;
}

void CQuorvinReaderDoc::Serialize(QIODevice& device, const QString& path)
{
    m_project = nullptr;
    m_builtOnTemplate = false;
    Zd5Reader source(&device);
    const QString suffix = QFileInfo(path).suffix();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    XPtr<CProject> loaded;
    m_loadResult = LoadProjectFromSource(&loaded, m_app, &source, kFormatAny, &extension);
    if (m_loadResult == kLoadProtected) {
        SetModifiedFlag(false);
        throw CProtectedException();
    }
    if (!IsFileSuccess(m_loadResult) || !loaded) {
        return;
    }
    if (loaded->GetTemplateKind() != kNoTemplate) {
        // A template opens as a new chart built on it.
        XPtr<CProject> made;
        const int32_t code = CreateDefaultProject(&made, m_app, true, loaded.Get());
        if (code < 0 || !made) {
            m_loadResult = kFileNoReaderOrWriter;
            return;
        }
        loaded = std::move(made);
        m_builtOnTemplate = true;
    }
    m_project = std::move(loaded);
}

bool CQuorvinReaderDoc::OnOpenDocument(const QString& path)
{
    if (!path.isEmpty() && !CheckChartFileBeforeOpen(path, true)) {
        return false;
    }
    XPtr<CProject> old = m_project;
    bool opened = false;
    try {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            Serialize(file, path);
            opened = m_project != nullptr;
        } else {
            m_loadResult = kFileNoData;
        }
    } catch (const CProtectedException&) {
        opened = false;
    }
    if (opened) {
        if (old && old != m_project) {
            if (CQVRChildFrame* frame = GetFirstFrame()) {
                frame->SyncPages(this);
            }
        }
        if (m_app != nullptr) {
            m_app->BroadcastProjectOpened(ProjectObject(m_project.Get()));
        }
        return true;
    }
    if (m_loadResult != kLoadProtected) {
        if (QWidget* main = m_app ? m_app->GetMainAppWindow() : nullptr) {
            main->raise();
            main->activateWindow();
        }
        if (IDocumentPrompts* prompts = GetDocManager() ? GetDocManager()->GetPrompts() : nullptr) {
            prompts->ShowOpenError(QStringLiteral("Can't open file: %1").arg(path), m_loadResult);
        }
    }
    return false;
}

void CQuorvinReaderDoc::OnCloseDocument()
{
    if (m_project) {
        if (!m_noClosingBroadcast && m_app != nullptr) {
            m_app->BroadcastProjectClosing(ProjectObject(m_project.Get()));
        }
    }
    if (CQVDocManager* manager = GetDocManager()) {
        manager->RemoveDocument(this);
    } else {
        deleteLater();
    }
}

// ---- Scenes ----

void CQuorvinReaderDoc::AddScene(CQVREditChart* scene)
{
    if (scene == nullptr) {
        return;
    }
    m_scenes.emplace_back(scene);
    m_sceneIndex.emplace(scene->GetModelChart(), scene);
}

CQVREditChart* CQuorvinReaderDoc::FindScene(XChart* chart) const
{
    const auto it = m_sceneIndex.find(chart);
    return it != m_sceneIndex.end() ? it->second : nullptr;
}

void CQuorvinReaderDoc::RemoveScene(CQVREditChart* scene)
{
    const auto it = std::find_if(m_scenes.begin(), m_scenes.end(),
                                 [scene](const auto& held) { return held.get() == scene; });
    if (it == m_scenes.end()) {
        return;
    }
    XChart* const chart = scene->GetModelChart();
    std::unique_ptr<CQVREditChart> gone = std::move(*it);
    m_scenes.erase(it);
    if (const auto found = m_sceneIndex.find(chart);
        found != m_sceneIndex.end() && found->second == scene) {
        m_sceneIndex.erase(found);
        // A later scene of the same chart takes its place in the index.
        for (const auto& held : m_scenes) {
            if (held->GetModelChart() == chart) {
                m_sceneIndex.emplace(chart, held.get());
                break;
            }
        }
    }
}

// ---- Views and frames ----

void CQuorvinReaderDoc::AddView(CQVView* view)
{
    if (view != nullptr && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) {
        m_views.push_back(view);
    }
}

void CQuorvinReaderDoc::RemoveView(CQVView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CQuorvinReaderDoc::CollectReaderFrames(std::vector<CQVRChildFrame*>& frames) const
{
    for (CQVView* view : m_views) {
        if (dynamic_cast<CQuorvinReaderView*>(view) == nullptr) {
            continue;
        }
        CQVRChildFrame* frame = CQVRChildFrame::FrameOf(view);
        if (frame != nullptr && std::find(frames.begin(), frames.end(), frame) == frames.end()) {
            frames.push_back(frame);
        }
    }
}

CQVRChildFrame* CQuorvinReaderDoc::GetFirstFrame() const
{
    if (CQVDocManager* manager = GetDocManager()) {
        if (CQVRChildFrame* frame = manager->FindFrame(this)) {
            return frame;
        }
    }
    for (CQVView* view : m_views) {
        if (CQVRChildFrame* frame = CQVRChildFrame::FrameOf(view)) {
            return frame;
        }
    }
    return nullptr;
}

void CQuorvinReaderDoc::ShowProjectInFrame(CQVRChildFrame* frame)
{
    if (!m_project || frame == nullptr) {
        return;
    }
    XPtr<XChart> current;
    GetCurrentChart(*m_project, &current);
    nmQVUI::View::CReaderTabPageContainer* pages = frame->GetPageContainer();
    pages->SyncRatioFromProject(m_project.Get());
    frame->SyncPages(this);
    int index = pages->FindReaderChartPage(current.Get());
    if (index < 0) {
        index = 0;
    }
    if (pages->GetPageCount() > 0) {
        pages->SelectPage(index);
    }
    // The strip lays its tabs out once the project is shown.
    pages->RecalcLayout();
    pages->FinishUpdate();
    pages->update();
}

// ---- Commands ----

bool CQuorvinReaderDoc::ExecuteProjectCommand(XCommand command)
{
    if (!m_project) {
        return false;
    }
    CCommitScope scope(m_project.Get());
    m_project->ExecuteCommand(command);
    return true;
}

void CQuorvinReaderDoc::MakeShowActions() const
{
    // Actions need the window system; a run without one has the commands but no actions.
    if (!m_showActions.empty() ||
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    auto* self = const_cast<CQuorvinReaderDoc*>(this);
    for (const SShowCommand& command : kShowCommands) {
        auto* action = new QAction(QString::fromLatin1(command.text), self);
        action->setData(command.id);
        action->setStatusTip(QString::fromLatin1(command.statusText));
        action->setCheckable(true);
        action->setObjectName(QStringLiteral("show%1").arg(command.id));
        const int id = command.id;
        connect(action, &QAction::triggered, self, [self, id] { self->OnShowCommand(id); });
        m_showActions.push_back(action);
    }
}

QAction* CQuorvinReaderDoc::GetShowAction(int commandId) const
{
    MakeShowActions();
    for (QAction* action : m_showActions) {
        if (action->data().toInt() == commandId) {
            return action;
        }
    }
    return nullptr;
}

std::vector<QAction*> CQuorvinReaderDoc::GetShowActions() const
{
    MakeShowActions();
    return m_showActions;
}

bool CQuorvinReaderDoc::ReadStyleFlag(uint32_t mask) const
{
    if (!m_project) {
        return false;
    }
    CProjectStyle style(mask);
    return m_project->GetProjectStyle(style) && StyleField(style, mask) != 0;
}

void CQuorvinReaderDoc::WriteStyleFlag(uint32_t mask, bool on)
{
    XPropAuto<CPropT<CProjectStyle, kPropProjectStyle>> flag(mask);
    StyleField(flag, mask) = on ? 1 : 0;
    ExecuteProjectCommand(XCommand::InitKind6WithObject(&flag, ProjectObject(m_project.Get())));
}

bool CQuorvinReaderDoc::IsShowSymbols() const
{
    return ReadStyleFlag(CProjectStyle::kMaskShowSymbols);
}

bool CQuorvinReaderDoc::IsShowHiddenBoxes() const
{
    return ReadStyleFlag(CProjectStyle::kMaskShowHiddenBoxes);
}

bool CQuorvinReaderDoc::IsShowHiddenLines() const
{
    return ReadStyleFlag(CProjectStyle::kMaskShowHiddenLines);
}

bool CQuorvinReaderDoc::IsShowHiddenFields() const
{
    return ReadStyleFlag(CProjectStyle::kMaskShowHiddenFields);
}

bool CQuorvinReaderDoc::IsCommentsHidden() const
{
    return ReadStyleFlag(CProjectStyle::kMaskShowComments);
}

void CQuorvinReaderDoc::OnShowCommand(int commandId)
{
    const SShowCommand* command = FindShowCommand(commandId);
    if (command == nullptr || !m_project) {
        return;
    }
    if (commandId != kCmdShowComments) {
        // The menu goes and the windows repaint before the change redraws them again.
        QCoreApplication::processEvents();
    }
    WriteStyleFlag(command->mask, !ReadStyleFlag(command->mask));
    UpdateShowActions();
}

void CQuorvinReaderDoc::UpdateShowCommand(QAction* action) const
{
    if (action == nullptr) {
        return;
    }
    const SShowCommand* command = FindShowCommand(action->data().toInt());
    if (command == nullptr || !m_project) {
        action->setChecked(false);
        return;
    }
    const bool flag = ReadStyleFlag(command->mask);
    // The comments flag hides them: the item is checked while comments show.
    action->setChecked(command->id == kCmdShowComments ? !flag : flag);
}

void CQuorvinReaderDoc::UpdateShowActions() const
{
    for (QAction* action : m_showActions) {
        UpdateShowCommand(action);
    }
}

// ---- INotifyElement ----

void CQuorvinReaderDoc::OnChange(XUpdator& record)
{
    // Only the scenes and views of the change's project hear of it.
    if (!m_project || record.GetProject() != ProjectObject(m_project.Get())) {
        return;
    }
    {
        // A scene may go while the walk runs (its last view closing): walk a copy.
        std::vector<CQVREditChart*> scenes;
        scenes.reserve(m_scenes.size());
        for (const auto& scene : m_scenes) {
            scenes.push_back(scene.get());
        }
        for (CQVREditChart* scene : scenes) {
            scene->OnModelChange(&record);
        }
    }
    for (CQVView* view : std::vector<CQVView*>(m_views)) {
        view->OnModelChange(&record);
    }
}

void CQuorvinReaderDoc::OnNotify(int32_t first, int32_t second)
{
    for (CQVView* view : std::vector<CQVView*>(m_views)) {
        view->OnSelectionNotify(first, second);
    }
    for (const auto& scene : m_scenes) {
        scene->OnSelectionNotify(first, second);
    }
}

void CQuorvinReaderDoc::OnProjectOpened(XObj* /*project*/) {}

void CQuorvinReaderDoc::OnProjectClosing(XObj* project)
{
    for (CQVView* view : std::vector<CQVView*>(m_views)) {
        if (dynamic_cast<CQuorvinReaderView*>(view) != nullptr) {
            view->OnProjectNotify(project);
        }
    }
}

}  // namespace ywx
