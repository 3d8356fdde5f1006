/*
 * Gives a document its shared behaviour apart from the project: clipboard format ids, name and
 * save type, chart links, byte adaptors over a device and stored search settings. Format ids and
 * the link parameter handler are shared by the whole process, and constructing the first document
 * assigns the ids. A link is resolved in OpenChartLink, which opens another document through the
 * manager when needed. It then ends in ApplyLinkHere on the document that was named, where the
 * registered handler receives that document's project.
 */
#include "app/CQuorvinDocBase.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <array>

#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderDoc.h"
#include "storage/ProjectEntries.h"

namespace ywx {

namespace {

// One row of the format table. Rows are found by EClipboardFormat value, so their order must
// follow that enum.
struct SClipboardFormat {
    const char* name;
    const char* mimeType;
};

// Every private format travels under a MIME type of its own, as drag and drop names them.
constexpr std::array<SClipboardFormat, CQuorvinDocBase::kClipFormatCount> kClipboardFormats{{
    {"CF_Quorvin5.Person", "application/x-quorvin-person"},
    {"CF_Quorvin5.chart", "application/x-quorvin-chart"},
    {"CF_Quorvin5.Selection", "application/x-quorvin-selection"},
    {"CF_Quorvin5.Content", "application/x-quorvin-content"},
    {"CF_Quorvin5.Setup", "application/x-quorvin-setup"},
}};

// Private formats count up from where a system's private range begins.
constexpr uint16_t kFirstPrivateFormat = 0xC000;

// Zero marks a format that has no id yet, which is why real ids must start above it.
std::array<uint16_t, CQuorvinDocBase::kClipFormatCount> g_clipboardIds{};
int g_clipboardRegistrations = 0;
uint16_t g_nextPrivateFormat = kFirstPrivateFormat;

// A static inside the function exists from its first use, so a handler can be registered even
// while other globals are still being built.
CQuorvinDocBase::LinkParameterHandler& LinkParameters()
{
    static CQuorvinDocBase::LinkParameterHandler handler;
    return handler;
}

const QLatin1String kLinkPrefix("quorvin:");

}  // namespace

CQuorvinDocBase::CQuorvinDocBase()
{
    RegisterClipboardFormats();
    m_rememberedSaveType = kFileTypeNone;
}

CQuorvinDocBase::~CQuorvinDocBase() = default;

// Runs for each new document, but only slots still at 0 get an id. The first run hands out 0xC000
// to 0xC004 in enum order; later runs change nothing.
void CQuorvinDocBase::RegisterClipboardFormats()
{
    for (size_t i = 0; i < g_clipboardIds.size(); ++i) {
        if (g_clipboardIds[i] == 0) {
            g_clipboardIds[i] = g_nextPrivateFormat++;
            ++g_clipboardRegistrations;
        }
    }
}

QString CQuorvinDocBase::ClipboardFormatName(int format)
{
    // The range test must come before the cast: a negative format would turn into a huge index.
    return format >= 0 && format < kClipFormatCount
               ? QString::fromLatin1(kClipboardFormats[size_t(format)].name)
               : QString();
}

QString CQuorvinDocBase::ClipboardMimeType(int format)
{
    return format >= 0 && format < kClipFormatCount
               ? QString::fromLatin1(kClipboardFormats[size_t(format)].mimeType)
               : QString();
}

uint16_t CQuorvinDocBase::ClipboardFormatId(int format)
{
    return format >= 0 && format < kClipFormatCount ? g_clipboardIds[size_t(format)] : 0;
}

int CQuorvinDocBase::ClipboardRegistrationCount()
{
    return g_clipboardRegistrations;
}

void CQuorvinDocBase::SetLinkParameterHandler(LinkParameterHandler handler)
{
    LinkParameters() = std::move(handler);
}

void CQuorvinDocBase::SetPathName(const QString& path, bool addToMru)
{
    m_pathName = path;
    // For "/charts/a.qvx" the title becomes "a.qvx"; an empty path also empties the title.
    m_title = QFileInfo(path).fileName();
    if (addToMru && !path.isEmpty()) {
        OnPathAddedToRecentFiles(path);
    }
}

EFileType CQuorvinDocBase::GetSaveFileType(const QString& path, int filterIndex) const
{
    // An entry picked in the list wins even over a path whose extension says otherwise.
    if (const EFileType listed = FileTypeFromFilterIndex(filterIndex); listed != kFileTypeNone) {
        return listed;
    }
    if (m_rememberedSaveType != kFileTypeNone) {
        return m_rememberedSaveType;
    }
    return FileTypeFromExtension(path);
}

bool CQuorvinDocBase::OpenChartLink(const QString& link, IChartLinkOpener* opener)
{
    const QString text = link.trimmed();
    if (opener == nullptr || !text.startsWith(kLinkPrefix, Qt::CaseInsensitive)) {
        return false;
    }
    const QString rest = text.mid(kLinkPrefix.size());
    // Only the first "?" splits the link. "quorvin:sub\a.qvx?x=1" gives the path "sub/a.qvx" and
    // the parameters "x=1".
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    QString path = question < 0 ? rest : rest.left(question);
    const QString parameters = question < 0 ? QString() : rest.mid(question + 1);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) {
        return ApplyLinkHere(parameters, question >= 0, opener);
    }
    QString full = path;
    if (QDir::isRelativePath(path)) {
        // A relative link is read from this document's folder; without one it names nothing.
        if (m_pathName.isEmpty()) {
            return false;
        }
        // With this document at "/charts/main.qvx", "sub/a.qvx" becomes "/charts/sub/a.qvx".
        full = QFileInfo(m_pathName).dir().filePath(path);
    }
    // Both paths take the same comparable form, so a link to this very document is applied here
    // and is not opened again.
    const QString target = ComparablePath(full);
    if (!m_pathName.isEmpty() && target == ComparablePath(m_pathName)) {
        return ApplyLinkHere(parameters, question >= 0, opener);
    }
    // A link is outside input: it opens only an existing regular chart file.
    const QFileInfo info(target);
    if (!info.exists() || !info.isFile() ||
        !IsChartFileExtensionType(FileTypeFromExtension(target)) || m_manager == nullptr) {
        return false;
    }
    CQuorvinReaderDoc* opened = m_manager->OpenDocumentFile(target);
    if (opened == nullptr) {
        return false;
    }
    // The opener must know the new document before the parameters are applied, because the handler
    // is given that same opener.
    opener->SetLinkedDocument(opened);
    return opened->ApplyLinkHere(parameters, question >= 0, opener);
}

bool CQuorvinDocBase::ApplyLinkHere(const QString& parameters, bool hadQuestionMark,
                                    IChartLinkOpener* opener)
{
    if (parameters.isEmpty()) {
        return !hadQuestionMark;
    }
    CProject* project = GetProject();
    const LinkParameterHandler& handler = LinkParameters();
    // An unset handler has to be tested first, since calling an empty std::function throws.
    return project != nullptr && handler && handler(*project, parameters, opener);
}

// Answers the bytes actually read, which may be fewer than asked. End of data, a device error and
// unusable arguments all answer 0.
int CQuorvinDocBase::Zd5Reader::Read(int size, void* buffer)
{
    if (buffer == nullptr || size <= 0 || m_device == nullptr) {
        return 0;
    }
    const qint64 read = m_device->read(static_cast<char*>(buffer), size);
    return read > 0 ? int(read) : 0;
}

// Leaves the device open, as it is only borrowed.
bool CQuorvinDocBase::Zd5Reader::Close(int /*status*/)
{
    return true;
}

bool CQuorvinDocBase::Zd5Reader::Rewind()
{
    return m_device != nullptr && !m_device->isSequential() && m_device->seek(0);
}

bool CQuorvinDocBase::Zd5Writer::Write(int size, const void* data)
{
    if (data == nullptr || size < 1 || m_device == nullptr) {
        return false;
    }
    // A partial write counts as a failure, and so does the device's -1.
    return m_device->write(static_cast<const char*>(data), size) == size;
}

bool CQuorvinDocBase::Zd5Writer::Close(int /*status*/)
{
    if (auto* file = qobject_cast<QFileDevice*>(m_device)) {
        file->flush();
    }
    return true;
}

// ---- The Search panel's settings ----

bool CQuorvinDocBase::GetSearchData(SearchSettings& out) const
{
    if (m_searchSettings.valid == 0) {
        return false;
    }
    out = m_searchSettings;
    return true;
}

// The whole structure is copied first, so the mark and the valid flag must be set after it.
// Without force, resultsShown keeps the caller's value.
void CQuorvinDocBase::SetSearchData(const SearchSettings& settings, uint8_t mark, bool force)
{
    m_searchSettings = settings;
    m_searchSettings.showResultsAreaOnRestore = mark;
    m_searchSettings.valid = 1;
    if (force) {
        m_searchSettings.resultsShown = 1;
    }
}

}  // namespace ywx
