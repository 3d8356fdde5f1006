// The document's side of saving: the Save As flow, its dialog, the writer choice and the
// storing side of the archive.
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QWidget>
#include <algorithm>

#include "app/CQVDocManager.h"
#include "app/CQuorvinDocBase.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/SaveChart.h"
#include "app/SaveTypeMgr.h"
#include "app/SaveUi.h"
#include "app/TrackChangesBackup.h"
#include "app/XSaveHelper.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/XChartApp.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "storage/templates/TemplateBuilding.h"
#include "styles/CTrackingStyle.h"
#include "undo/CTracking.h"
#include "util/PathUtils.h"
#include "util/StringTable.h"
#include "util/ui/FileDialogRunner.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

constexpr int kStrSaveAs = 61441;
constexpr int kStrSaveCopyAs = 61444;
constexpr int kStrSameName = 6726;
constexpr int kStrPictureFailed = 126;
constexpr int kStrXmlQuestion = 127;
constexpr int kStrClearChangeList = 116;
constexpr int kStrSaveFailed = 61714;

// The Save As request.
constexpr uint32_t kSaveDialogFlags = kOfnOverwritePrompt | kOfnHideReadOnly | kOfnPathMustExist;
constexpr uint32_t kSaveRequestFlags = 0x81;  // save choices, folder memory of kind 1
constexpr int kSaveBufferLength = 260;
constexpr int kSaveHelpId = 353;
// Stands in for a filter index when a save has no dialog behind it.
constexpr int kNoEntry = -1;

// The project information asked for the data-source reference, and the half of an empty one.
constexpr uint32_t kInfoAskDataSource = CChartFileInfo::kMaskHierarchy;
constexpr int32_t kInfoNoSourceHalf = -1;

// The archive's store modes.
constexpr int32_t kStoreModePlain = 0;
constexpr int32_t kStoreModeObjectStream = 1;
constexpr int32_t kStoreModeOwnFile = 2;

// The project types that keep their data-source reference.
constexpr int32_t kTypesKeepingDataSource[] = {kFileTypeProject, kFileTypeProjectOld17,
                                               kFileTypeProjectOld13, kFileTypeProjectOld9};
// The older project types that keep the document's name and path.
constexpr int32_t kTypesKeepingName[] = {kFileTypeProjectOld9, kFileTypeProjectOld13,
                                         kFileTypeProjectOld17, kFileTypeProject9};

const QLatin1String kTemporarySuffix(".tmp");

bool IsListed(int32_t type, const int32_t* first, const int32_t* last)
{
    return std::find(first, last, type) != last;
}

// A reference counts as present when either half differs from -1: the pair -1 and 7 is one, the
// pair -1 and -1 is not.
bool HasDataSource(CProject* project)
{
    if (project == nullptr) {
        return false;
    }
    CChartFileInfo info;
    project->GetProjectInfo(info, kInfoAskDataSource);
    return info.hierarchyId != kInfoNoSourceHalf || info.hierarchyTypeCode != kInfoNoSourceHalf;
}

bool HasFormulaField(CProject& project)
{
    XPtr<XIterator> fields;
    project.GetFieldDefs(&fields);
    // Objects that are not field definitions fail the cast and are skipped; the search ends at the
    // first formula field.
    for (const XPtr<XObj>& object : ItemsOf(fields.Get())) {
        XPtr<XChFieldDef> field = XPtr<XChFieldDef>::Cast(object.Get());
        if (field && field->GetKind() == kFieldDefKindFormula) {
            return true;
        }
    }
    return false;
}

// A name for a document that has none: its title up to the first ":", "/" or "\".
QString TitleAsFileName(const QString& title)
{
    // "Q1/Q2 plan" gives "Q1". A title that begins with one of these characters gives an empty
    // name.
    const qsizetype cut = title.indexOf(QRegularExpression(QStringLiteral("[:/\\\\]")));
    return cut < 0 ? title : title.left(cut);
}

QString WithoutExtension(const QString& path)
{
    const QString name = GetFileTitleOfPath(path, true);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot is looked for in the file name only, so one in a folder name does no harm. For
    // "/a.b/chart.x" the name has 7 characters with the dot at 5, so 2 are cut from the path,
    // leaving "/a.b/chart".
    return dot < 0 ? path : path.left(path.size() - (name.size() - dot));
}

// The position of the scene's top box: the root's own, else that of the first box under it.
XObj* TopBoxObject(CQVChart& scene)
{
    if (XChPosition* root = scene.GetRootModelObject()) {
        return root;
    }
    // Follows only the first child at each level and gives up where that chain ends, even if a
    // sibling further along has a position.
    for (CQVGroupBox* box = scene.GetRootGroupBox(); box != nullptr;
         box = box->GetChildren().empty() ? nullptr : box->GetChildren().front()) {
        if (XObj* position = box->GetData()) {
            return position;
        }
    }
    return nullptr;
}

// The save state of a Save As lives for that one save.
class CSaveStateReset {
public:
    explicit CSaveStateReset(CQuorvinDocBase& document) : m_document(document) {}
    ~CSaveStateReset()
    {
        m_document.SetSaveFlags(0);
        m_document.SetRememberedSaveType(kFileTypeNone);
        m_document.SetSaveScope(CQuorvinDocBase::kScopeProject);
    }
    CSaveStateReset(const CSaveStateReset&) = delete;
    CSaveStateReset& operator=(const CSaveStateReset&) = delete;

private:
    CQuorvinDocBase& m_document;
};

}  // namespace

// ---- The document base ----

XChartApp* CQuorvinDocBase::GetChartApp() const
{
    // A document without a manager has no application, and so no main window either; callers must
    // be ready for null.
    return m_manager != nullptr ? m_manager->GetApp() : nullptr;
}

QWidget* CQuorvinDocBase::GetMainWindow() const
{
    XChartApp* app = GetChartApp();
    return app != nullptr ? app->GetMainAppWindow() : nullptr;
}

// Proposes a name, runs the save dialog and leaves the user's choices in two places: path and
// request for the caller, the save flags on the document. The path is overwritten with the
// proposal before the dialog opens, so after false it holds no confirmed choice.
bool CQuorvinDocBase::ShowSaveChartDialog(bool replace, bool selectionAllowed, QString& path,
                                          FileDialogRequest& request, int token)
{
    path = GetPathName();
    // Only Save As falls back on the title. Saving a copy of an unnamed document starts from its
    // empty path.
    if (replace && path.isEmpty()) {
        path = TitleAsFileName(GetTitle());
    } else {
        path = WithoutExtension(path);
    }
    CProject* project = GetProject();
    TSaveTypeMgr manager(selectionAllowed, HasDataSource(project));

    request = FileDialogRequest();
    request.owner = GetMainWindow();
    request.dialogFlags = kSaveDialogFlags;
    request.requestFlags = kSaveRequestFlags;
    request.title = LoadResString(replace ? kStrSaveAs : kStrSaveCopyAs);
    request.filter = SaveTypeListFilter();
    request.fileBuffer = path;
    request.defaultExtension = SaveDefaultExtensionOfToken(token);
    // The request counts its filters one higher than the type list does: entry 0 is preselected as
    // 1.
    request.filterIndex = SaveTypeEntryOfToken(token) + 1;
    request.bufferLength = kSaveBufferLength;
    request.helpId = kSaveHelpId;
    request.saveTypeSource = &manager;
    const bool confirmed = RunSaveFileDialog(request);
    // The manager lives on this stack only.
    request.saveTypeSource = nullptr;
    if (!confirmed) {
        return false;
    }
    uint32_t flags = manager.GetFlags();
    if (manager.HasDataSource()) {
        const EFileType chosen = FileTypeFromFilterIndex(request.chosenFilter);
        // XML loses the data-source reference whatever was set. For types ordered before
        // kFileTypeProject it is dropped only when the user never opened the settings, so a choice
        // made there is respected.
        if (chosen == kFileTypeXml ||
            (!manager.WereSettingsOpened() && chosen < kFileTypeProject)) {
            flags |= kSaveRemoveDataSource;
        }
    }
    // DoSave reads these back and adds to them. A cancelled dialog returns earlier and leaves the
    // document's flags as they were.
    SetSaveFlags(flags);
    path = request.fileBuffer;
    return true;
}

// Keeps two open documents from sharing one file. The clash is reported here, so callers simply
// stop; an empty path or a missing manager also gives false, but without a message.
bool CQuorvinDocBase::CheckUniqueProjectName(const QString& path)
{
    if (path.isEmpty() || m_manager == nullptr) {
        return false;
    }
    const QString wanted = ComparablePath(path);
    for (CQuorvinReaderDoc* other : m_manager->GetDocuments()) {
        // The document may be saved over its own file, and unnamed documents have no path to clash
        // with.
        if (other == this || other->GetPathName().isEmpty()) {
            continue;
        }
        if (ComparablePath(other->GetPathName()) == wanted) {
            ShowSaveMessage(GetMainWindow(), LoadResString(kStrSameName), ESaveMessageIcon::kError);
            return false;
        }
    }
    return true;
}

// Picks the writer by file type and reports failure once, at the end. The early returns for a
// missing path, project or box, or for a name clash, bypass that message.
bool CQuorvinDocBase::OnSaveDocument(const QString& path)
{
    // Without a path there is nothing to write to: the embedded save has no place here.
    if (path.isEmpty()) {
        return false;
    }
    CProject* project = GetProject();
    if (!CheckUniqueProjectName(path) || project == nullptr) {
        return false;
    }
    EFileType type = GetSaveFileType(path, kNoEntry);
    if (type == kFileTypeNone) {
        // Reached only when no type could be told. The project's own format is asked first, so an
        // object-stream project keeps its format even under a ".tmp" path; any other project going
        // to such a path is written as a normal project file.
        if (IsObjectStreamFormat(project->GetFormatId())) {
            type = kFileTypeObjectStream;
        } else if (path.endsWith(kTemporarySuffix, Qt::CaseInsensitive)) {
            type = kFileTypeProject;
        }
    }

    int32_t result = kFileOk;
    if (type == kFileTypeProject) {
        // The mode makes the reader document's Serialize store as a file of its own. The previous
        // value is put back whether or not the write succeeds, so other uses of Serialize are
        // unaffected.
        const bool wasFileSave = SetFileSaveMode(true);
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save
        // leaves the existing file untouched.
        QSaveFile file(path);
        bool written = file.open(QIODevice::WriteOnly) && Serialize(file);
        // The comma expression discards the temporary file and yields false. The commit can fail
        // too, and then counts as a failed write.
        written = written ? file.commit() : (file.cancelWriting(), false);
        SetFileSaveMode(wasFileSave);
        if (written) {
            // A chart, sub-chart or selection went into a project of its own: the open project
            // stays where it was.
            if (GetSaveScope() == kScopeProject) {
                project->SetFilePath(&path);
            }
            SetModifiedFlag(false);
            return true;
        }
        result = kFileWriteFailed;
    } else if (type == kFileTypeObjectStream || type == kFileTypeXmlNewest) {
        XSaveHelper helper(this);
        result = SaveProjectToFile(&helper, &path, type, true);
        if (result == kFileOk) {
            SetModifiedFlag(false);
            return true;
        }
    } else if (IsPositiveRemainder2(type)) {
        // This branch saves a template made from a single box: the view's current box when there
        // is one, otherwise the top box of the scene.
        CQVView* view = GetChartApp() != nullptr ? GetChartApp()->GetActiveChartView() : nullptr;
        CQVChart* scene = view != nullptr ? view->GetChart() : nullptr;
        XObj* box = nullptr;
        if (CQVBox* current = view != nullptr ? view->GetCurrentBox() : nullptr) {
            box = current->GetData();
        } else if (scene != nullptr) {
            box = TopBoxObject(*scene);
        }
        if (box == nullptr) {
            return false;
        }
        XPtr<CProject> made;
        result = CreateTemplateFromBox(box, GetFolderOfPath(path), &made);
        // A result of kFileOk without a project does not count as saved; it falls through to the
        // failure message. The counted pointer keeps the new project alive while it is written.
        if (result == kFileOk && made) {
            XSaveChoice* choice = made.Get();
            result = SaveProjectToFile(choice, &path, type, true);
            if (result == kFileOk) {
                SetModifiedFlag(false);
                return true;
            }
        }
    } else {
        XSaveHelper helper(this);
        result = SaveProjectToFile(&helper, &path, type, true);
        // Success here leaves the modified flag alone, unlike the branches above, so the document
        // still counts as changed after such a save.
        if (result == kFileOk) {
            return true;
        }
    }
    // A save the user stopped on the way has been answered already.
    if (result != kFileStopped) {
        ShowSaveMessage(GetMainWindow(), LoadResString(kStrSaveFailed), ESaveMessageIcon::kError);
    }
    return false;
}

// The document takes on the new path only after the file has been written, so a failed save keeps
// the old name. With replace false it stays tied to its former file.
bool CQuorvinDocBase::SaveToPath(const QString& path, bool replace)
{
    if (!OnSaveDocument(path)) {
        return false;
    }
    if (replace) {
        SetPathName(path, true);
    }
    return true;
}

// ---- The reader document ----

bool CQuorvinReaderDoc::Serialize(QIODevice& device)
{
    if (!m_project) {
        return false;
    }
    Zd5Writer sink(&device);
    XSaveHelper helper(this);
    int32_t type = kFileTypeProject;
    int32_t mode = kStoreModePlain;
    // The object stream is tested first, so such a document keeps its format even while the
    // file-save mode is on. Plain mode remains for a Serialize call made outside OnSaveDocument's
    // file save.
    if (IsObjectStream()) {
        type = kFileTypeObjectStream;
        mode = kStoreModeObjectStream;
    } else if (m_fileSaveMode) {
        mode = kStoreModeOwnFile;
    }
    const QString noExtension;
    return SaveProjectToSink(&helper, &sink, true, type, mode, &noExtension) == kFileOk;
}

bool CQuorvinReaderDoc::SaveAsOrCopy()
{
    // The menu is gone before the dialog opens.
    if (QWidget* main = GetMainWindow(); main != nullptr && main->isVisible()) {
        // A repaint draws at once, whereas update would wait for the event loop and could leave
        // the menu's image behind the dialog.
        main->repaint();
    }
    // An embedded document would save a copy; the reader has none.
    return DoSave(QString(), true);
}

// With a path it saves straight away; without one it asks for name and type and then branches.
// Pictures and HTML go to writers of their own, while templates and chart types end in SaveToPath.
// Replace says whether the document moves to the new file, and may be switched off on the way.
bool CQuorvinReaderDoc::DoSave(const QString& path, bool replace)
{
    if (!m_project || dynamic_cast<CQuorvinReaderApp*>(m_app) == nullptr) {
        return false;
    }
    CProject& project = *m_project;
    CQVView* active = m_app->GetActiveChartView();
    // The active view can belong to another document, whose chart must not be set as current in
    // this project.
    if (active != nullptr && std::find(m_views.begin(), m_views.end(), active) != m_views.end()) {
        if (CQVChart* scene = active->GetChart(); scene != nullptr && scene->GetModelChart()) {
            // The chart on screen becomes the project's current chart.
            CCommitScope step(&project);
            project.ExecuteCommand(XCommand::XCommandWithObject(
                kCmdSetLinkedObject, scene->GetModelChart(), static_cast<XProject*>(&project)));
        }
    }
    if (!path.isEmpty()) {
        return SaveToPath(path, replace);
    }

    // Set up before the dialog stores anything on the document, so every later return clears
    // flags, type and scope, and the next save does not inherit them.
    const CSaveStateReset reset(*this);
    // The chart, sub-chart and selection scopes are those of the view the user works in, unless
    // a view's own command named itself.
    const bool ownsSavingView = GetSavingView() == nullptr && active != nullptr &&
                                std::find(m_views.begin(), m_views.end(), active) != m_views.end();
    if (ownsSavingView) {
        SetSavingView(active);
    }
    const auto releaseView = qScopeGuard([this, ownsSavingView] {
        if (ownsSavingView) {
            SetSavingView(nullptr);
        }
    });
    CQVSelection* selection = active != nullptr ? active->GetSelection() : nullptr;
    const bool selectionAllowed =
        selection != nullptr && (selection->ContainsBox() || selection->ContainsDrawing());
    QString chosenPath;
    FileDialogRequest request;
    if (!ShowSaveChartDialog(replace, selectionAllowed, chosenPath, request,
                             m_saveAsPreselection)) {
        return false;
    }
    const EFileType type = GetSaveFileType(chosenPath, request.chosenFilter);
    // Relies on the picture types being numbered in one run between these two. This route does not
    // go through SaveToPath, so the document's path is not changed here.
    if (type >= kFileTypeJpeg && type <= kFileTypeEnhancedMetafile) {
        const bool saved = SaveChartAsPicture(chosenPath, active, false, type);
        if (!saved) {
            ShowSaveMessage(GetMainWindow(), LoadResString(kStrPictureFailed),
                            ESaveMessageIcon::kError);
        }
        return saved;
    }
    if (type == kFileTypeHtml) {
        return SaveChartAsHtml(chosenPath, active, false);
    }
    if (type == kFileTypeTemplate) {
        return SaveToPath(chosenPath, false);
    }
    // Anything that is not a chart type, or is numbered above the newest XML type, ends here
    // without a message.
    if (!IsChartFileType(type) || type > kFileTypeXmlNewest) {
        return false;
    }

    SetRememberedSaveType(type);
    // OnSaveDocument reads the scope again after writing: only with kScopeProject does the project
    // take over the new file path.
    SetSaveScope(request.chosenOption);
    // A file holding just a chart, sub-chart or selection must not become the document's own file,
    // or the next save would write the whole project over it. The listed types leave the document
    // where it was as well.
    if (request.chosenOption != kScopeProject ||
        IsListed(type, std::begin(kTypesKeepingName), std::end(kTypesKeepingName))) {
        replace = false;
    }
    if (IsXmlFileType(type) && type < kFileTypeXmlNewest) {
        const QString question =
            LoadResString(kStrXmlQuestion).replace(QLatin1String("%s"), GetTitle());
        // No ends the save as Cancel does: the user means to save as a project instead.
        if (AskSaveQuestion(GetMainWindow(), question) != ESaveAnswer::kYes) {
            return false;
        }
    }
    // Starts from what the dialog stored, so the user's own choices are kept and only further
    // flags are added.
    uint32_t flags = GetSaveFlags();
    if (IsProjectFileType(type) && type < kFileTypeProject) {
        flags |= kSaveOlderGeneration;
    }
    // Types outside the list lose the reference even if the dialog left it in place.
    if (!IsListed(type, std::begin(kTypesKeepingDataSource), std::end(kTypesKeepingDataSource))) {
        flags |= kSaveRemoveDataSource;
    }
    SetSaveFlags(flags);

    if ((flags & kSaveFormulasToValues) != 0) {
        auto* tracking = dynamic_cast<CTracking*>(project.GetTrackingObject());
        // Tracking has to end only when it is on and there really are formulas to turn into
        // values; otherwise the change list is left alone.
        if (tracking != nullptr && tracking->IsTrackingOn() && HasFormulaField(project)) {
            // An empty change list has nothing to lose, so tracking is then switched off without
            // asking.
            if (!tracking->IsEmpty()) {
                STrackChangesWarningParams warning;
                warning.text = LoadResString(kStrClearChangeList);
                warning.showBackupBox = true;
                warning.backupTicked = false;
                warning.owner = GetMainWindow();
                bool backup = false;
                if (!RunTrackChangesWarning(warning, backup)) {
                    // Cancelling leaves both the change list and the tracking state as they were,
                    // and no file is written.
                    return false;
                }
                // The backup has to come before tracking is switched off below, while the change
                // list is still there to be kept.
                if (backup) {
                    CTrackChangesBackuper(&project).Backup();
                }
            }
            // Every tracked change stays in the chart as accepted, and tracking ends.
            CCommitScope step(&project);
            tracking->SetTracking(CTrackingStyle::kTrackingSwitchedOff);
        }
    }
    return SaveToPath(chosenPath, replace);
}

}  // namespace ywx
