#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/FileTypes.h"
#include "core/XVariant.h"
#include "panels/search/SearchSettings.h"
#include "storage/XReadBytes.h"
#include "storage/XSaveBytes.h"

class QIODevice;
class QWidget;

namespace ywx {

class CProject;
class CQVDocManager;
class CQVView;
class CQuorvinDocBase;
class XChart;
class XChartApp;
struct FileDialogRequest;
class XObj;

// The caller's side of a chart link: told which document the link opened, and handed on to the
// service that applies the link's parameters there.
class IChartLinkOpener {
public:
    virtual ~IChartLinkOpener() = default;
    virtual void SetLinkedDocument(CQuorvinDocBase* document) = 0;
    // Goes to the box a link's parameters name, in the chart given; true when it went there.
    virtual bool NavigateToItem(XObj* /*item*/, XChart* /*chart*/) { return false; }
};

// What every document of the family has beside its project: the private clipboard formats, the
// state of a save in progress, the chosen levels, the file's name and title, the opening of
// "quorvin:" links and the byte adaptors over the document's file; and the Search panel's
// settings for this document.
class CQuorvinDocBase : public QObject, public ISearchDataHolder {
public:
    // The family's private clipboard and drag formats.
    enum EClipboardFormat : int {
        kClipPerson = 0,
        kClipChart,
        kClipSelection,
        kClipContent,
        kClipSetup,
        kClipFormatCount
    };
    // What a Save As writes.
    enum ESaveScope : int {
        kScopeProject = 0,
        kScopeChart = 1,
        kScopeSubChart = 2,
        kScopeSelection = 3
    };
    // Options of the current save.
    enum ESaveFlag : uint32_t {
        kSaveRemoveDataSource = 0x1,
        kSaveFormulasToValues = 0x2,
        kSaveExcludeUnusedFields = 0x4,
        kSaveEmbedLinkedPictures = 0x8,
        kSaveExcludeComments = 0x10,
        kSaveOlderGeneration = 0x100,
    };
    // Applies a link's parameters ("name=value" pairs joined by "&") to a project; the answer
    // is the link's. Registered by the find service; without one a link with parameters fails.
    using LinkParameterHandler =
        std::function<bool(CProject& project, const QString& parameters, IChartLinkOpener* opener)>;

    CQuorvinDocBase();
    ~CQuorvinDocBase() override;

    // The format's name as the family knows it, and the MIME type it travels under.
    static QString ClipboardFormatName(int format);
    static QString ClipboardMimeType(int format);
    // The process-wide id of a format; 0 until the first document registered it.
    static uint16_t ClipboardFormatId(int format);
    // How many registrations the process made; each format is registered once.
    static int ClipboardRegistrationCount();

    static void SetLinkParameterHandler(LinkParameterHandler handler);

    // The document's project; null without one. No reference is added.
    virtual CProject* GetProject() const = 0;
    virtual bool IsFileSaveMode() const = 0;
    // Answers the previous mode.
    virtual bool SetFileSaveMode(bool on) = 0;

    // ---- Name, title and state ----
    const QString& GetPathName() const { return m_pathName; }
    // Sets the path and, as title, its file name; with addToMru the path joins the recent files.
    void SetPathName(const QString& path, bool addToMru);
    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    CQVDocManager* GetDocManager() const { return m_manager; }
    void SetDocManager(CQVDocManager* manager) { m_manager = manager; }

    // ---- File types and the save in progress ----
    // The list entry's type; else the remembered type; else the type of the path's extension.
    EFileType GetSaveFileType(const QString& path, int filterIndex) const;
    EFileType GetRememberedSaveType() const { return m_rememberedSaveType; }
    void SetRememberedSaveType(EFileType type) { m_rememberedSaveType = type; }
    int GetSaveScope() const { return m_saveScope; }
    void SetSaveScope(int scope) { m_saveScope = scope; }
    uint32_t GetSaveFlags() const { return m_saveFlags; }
    void SetSaveFlags(uint32_t flags) { m_saveFlags = flags; }
    CQVView* GetSavingView() const { return m_savingView; }
    void SetSavingView(CQVView* view) { m_savingView = view; }
    bool IsObjectStream() const { return m_objectStream; }
    void SetObjectStream(bool on) { m_objectStream = on; }
    // Levels chosen in the last Select Levels dialog of one of the document's views.
    std::vector<int32_t>& GetChosenLevels() { return m_chosenLevels; }

    // ---- The Search panel's settings ----
    bool GetSearchData(SearchSettings& out) const override;
    void SetSearchData(const SearchSettings& settings, uint8_t mark, bool force) override;

    // ---- Chart links ----
    // Opens a "quorvin:" link: one naming another chart file opens it (or brings it forward)
    // and applies the parameters there; one naming this document only applies them. A linked
    // path must name an existing regular chart file. False without an opener or when anything
    // fails; no message of its own.
    bool OpenChartLink(const QString& link, IChartLinkOpener* opener);

    // The document's file as the storage layer's byte source: it cannot go back and offers no
    // compound storage.
    class Zd5Reader : public XReadBytes {
    public:
        explicit Zd5Reader(QIODevice* device) : m_device(device) {}
        int Read(int size, void* buffer) override;
        bool Close(int status) override;
        // A file can go back to its start; a stream cannot.
        bool Rewind() override;

    private:
        QIODevice* m_device;
    };
    // The document's file as the storage layer's byte sink.
    class Zd5Writer : public XSaveBytes {
    public:
        explicit Zd5Writer(QIODevice* device) : m_device(device) {}
        bool Write(int size, const void* data) override;
        bool Close(int status) override;

    private:
        QIODevice* m_device;
    };

    // ---- Saving ----
    // The application the document belongs to; null without one.
    virtual XChartApp* GetChartApp() const;
    // The main window, owner of the save flow's dialogs; null without one.
    QWidget* GetMainWindow() const;
    // The Save As dialog: proposes the document's path without extension (with replace and no
    // path, its title cut at the first ":", "/" or "\"), preselects the entry of the token and
    // offers the Save what choice and the settings. On OK the request holds the chosen path,
    // entry and scope, the document's save flags hold the chosen options, and the answer is
    // true.
    bool ShowSaveChartDialog(bool replace, bool selectionAllowed, QString& path,
                             FileDialogRequest& request, int token);
    // False, after saying so, when another open document has the path; false without a path or
    // a document manager.
    bool CheckUniqueProjectName(const QString& path);
    // Writes the document to the path with the writer of the save type: the remembered type,
    // else the path's. True when the file was written.
    virtual bool OnSaveDocument(const QString& path);
    // The save of a known path: writes it and, with replace, the document takes the path.
    bool SaveToPath(const QString& path, bool replace);
    // Writes the document into the device through the storage layer; false when nothing was
    // written.
    virtual bool Serialize(QIODevice& /*device*/) { return false; }

    // The link's part after the path when it names this document: no "?" answers true, a "?"
    // with nothing after it false, parameters go to this document's project.
    bool ApplyLinkHere(const QString& parameters, bool hadQuestionMark, IChartLinkOpener* opener);

protected:
    // Where the recent-file list is told of a path the document took.
    virtual void OnPathAddedToRecentFiles(const QString& /*path*/) {}

private:
    static void RegisterClipboardFormats();

    QString m_pathName;
    QString m_title;
    bool m_modified = false;
    CQVDocManager* m_manager = nullptr;
    std::vector<int32_t> m_chosenLevels;
    CQVView* m_savingView = nullptr;
    EFileType m_rememberedSaveType = kFileTypeNone;
    int m_saveScope = kScopeProject;
    uint32_t m_saveFlags = 0;
    bool m_objectStream = false;
    int m_protectionMode = 0;
    QString m_protectionText;
    XVariant m_protectionData;
    SearchSettings m_searchSettings;
};

}  // namespace ywx
