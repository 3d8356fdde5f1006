/*
 * Works out where the program keeps its folders, creates some of them, and hands files and web
 * addresses to the desktop. Folder paths grow from a platform location through JoinFolder, with
 * names from the string table or the program version. The Get functions for charts, symbols and
 * reports create no chart folders, while EnsureChartFolder and, through it, GetTemplatesFolder do.
 * Both open functions check their argument first and end in OpenOnDesktop, which uses the shared
 * g_opener when one is set.
 */
#include "util/UserFolders.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

#include "util/PathUtils.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// Texts of the string table that name the chart folders; translations move the folders.
enum : int {
    kChartFolderNameId = 12216,
    kTemplatesFolderNameId = 12217,
    kSymbolsFolderNameId = 12466,
    kReportsFolderNameId = 61259,
};

constexpr int kFirstNamedVersion = 4;
constexpr int kLastDigitVersion = 9;
constexpr int kVersion2012 = 10;

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The documents folder, made when missing; empty when the platform knows none.
QString DocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return QString();
    }
    return folder;
}

DesktopOpener g_opener = nullptr;

bool OpenOnDesktop(const QUrl& url)
{
    return g_opener != nullptr ? g_opener(url) : QDesktopServices::openUrl(url);
}

QString VersionFolderName()
{
    return QStringLiteral("V%1").arg(kProgramVersion);
}

}  // namespace

QString GetProgramFolder()
{
    QString folder = GetModuleFolder();
    // Stops at one character so that a root "/" survives.
    while (folder.size() > 1 && IsSeparator(folder.back())) {
        folder.chop(1);
    }
    return folder;
}

// "docs//" and "/V1/" give "docs/V1/". Separators inside name stay, and the result ends in "/",
// which lets callers append a plain name. An empty path would give "/name/", a path at the root,
// so the callers here test for empty first.
QString JoinFolder(const QString& path, const QString& name)
{
    qsizetype end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) {
        --end;
    }
    qsizetype first = 0;
    qsizetype last = name.size();
    while (first < last && IsSeparator(name[first])) {
        ++first;
    }
    while (last > first && IsSeparator(name[last - 1])) {
        --last;
    }
    return path.left(end) + QLatin1Char('/') + name.mid(first, last - first) + QLatin1Char('/');
}

QString GetChartFolder()
{
    const QString documents = DocumentsFolder();
    if (documents.isEmpty()) {
        return QString();
    }
    return JoinFolder(JoinFolder(documents, LoadResString(kChartFolderNameId)),
                      VersionFolderName());
}

bool EnsureChartFolder(QString& out)
{
    out.clear();
    const QString documents = DocumentsFolder();
    if (documents.isEmpty()) {
        return false;
    }
    const QString charts = JoinFolder(documents, LoadResString(kChartFolderNameId));
    const QString version = JoinFolder(charts, VersionFolderName());
    QDir dir;
    // mkdir makes one level at a time, so charts has to exist before version.
    if (!dir.exists(charts) && !dir.mkdir(charts)) {
        return false;
    }
    if (!dir.exists(version) && !dir.mkdir(version)) {
        return false;
    }
    // out is filled before the last check, so it can hold a path although the answer is false.
    out = version;
    return QFileInfo(version).isDir();
}

bool GetTemplatesFolder(QString& out, bool create)
{
    QString chartFolder;
    // This makes the chart folders whatever create says; create governs only the templates folder
    // itself.
    if (!EnsureChartFolder(chartFolder)) {
        out.clear();
        return false;
    }
    out = JoinFolder(chartFolder, LoadResString(kTemplatesFolderNameId));
    if (QFileInfo(out).isDir()) {
        return true;
    }
    if (create) {
        return QDir().mkdir(out);
    }
    return false;
}

QString GetSymbolsFolder()
{
    // The chart folder already ends in "/", so plain joining is enough; unlike in the templates
    // path, no separator is added at the end.
    return GetChartFolder() + LoadResString(kSymbolsFolderNameId);
}

QString GetReportsFolder()
{
    return GetChartFolder() + LoadResString(kReportsFolderNameId);
}

bool GetPicturesFolder(QString& out)
{
    out = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (out.isEmpty()) {
        out = GetProgramFolder();
    }
    return true;
}

// The tests run in rising order, each relying on the ones before. 7 reaches the digit branch and
// ends in "7"; anything below 4 or above 10 takes kProgramVersion in place of the argument.
QString VersionDataFolderName(int version)
{
    if (version < kFirstNamedVersion) {
        return QStringLiteral("QuorvinV%1").arg(kProgramVersion);
    }
    if (version == kFirstNamedVersion) {
        return QStringLiteral("Quorvin");
    }
    if (version <= kLastDigitVersion) {
        return QStringLiteral("Quorvin%1").arg(version);
    }
    if (version == kVersion2012) {
        return QStringLiteral("Drovannic Quorvin 2012");
    }
    return QStringLiteral("Drovannic Quorvin V%1").arg(kProgramVersion);
}

bool GetVersionDataFolder(QString& out, int version, bool create)
{
    out.clear();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data)) {
        return false;
    }
    out = JoinFolder(data, VersionDataFolderName(version));
    if (create && !QFileInfo(out).isDir()) {
        // The answer says only that the data folder was found; callers check the folder itself.
        QDir().mkdir(out);
    }
    return true;
}

bool GetDefaultIconOfType(const QString& extension, QIcon& icon)
{
    icon = QIcon();
    if (extension.isEmpty()) {
        return false;
    }
    // A made-up file name is enough, since MatchExtension looks at the name and not at a file.
    // "txt" and ".txt" both become "file.txt".
    const QString name = extension.startsWith(QLatin1Char('.'))
                             ? QStringLiteral("file") + extension
                             : QStringLiteral("file.") + extension;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // The default type is what Qt answers for an extension it does not know.
    if (!type.isValid() || type.isDefault()) {
        return false;
    }
    icon = QIcon::fromTheme(type.iconName());
    // A theme may lack the exact icon but hold the one of the broader kind.
    if (icon.isNull()) {
        icon = QIcon::fromTheme(type.genericIconName());
    }
    return !icon.isNull();
}

// Passing null brings back QDesktopServices for later calls of both open functions.
void SetDesktopOpener(DesktopOpener opener)
{
    g_opener = opener;
}

bool OpenWebAddressOnce(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // Other schemes are refused, file among them, so a local path has to go through
    // OpenFileWithShellOnce and its checks. A web address needs a host and a mailto address a
    // path.
    if (!(web && !url.host().isEmpty()) &&
        !(scheme == QLatin1String("mailto") && !url.path().isEmpty())) {
        return false;
    }
    return OpenOnDesktop(url);
}

bool IsDocumentFile(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        return false;
    }
    // Links are resolved here, so the checks below judge the file a link leads to, not the link.
    const QString canonical = info.canonicalFilePath();
    const QFileInfo target(canonical);
    if (canonical.isEmpty() || !target.isFile()) {
        return false;
    }
    // The desktop runs what it can run: a program, a script or a launcher is never handed over,
    // whatever its name claims.
    constexpr QFile::Permissions kAnyExec =
        QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    if (target.permissions() & kAnyExec) {
        return false;
    }
    static const char* const kProgramTypes[] = {
        "application/x-executable",
        "application/x-pie-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-desktop",
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/x-msi",
        "application/x-java-archive",
        "application/x-perl",
        "application/x-ruby",
        "application/javascript",
        "text/javascript",
        "text/x-python",
        "text/x-python3",
        "application/x-python-code",
        "application/x-csh",
        "text/x-tcl",
    };
    const QMimeDatabase mimes;
    // Name and content are judged separately: a script named as a text file can be caught by its
    // content, and one with plain-looking content by its extension.
    for (const QMimeType& type : {mimes.mimeTypeForFile(canonical, QMimeDatabase::MatchExtension),
                                  mimes.mimeTypeForFile(canonical, QMimeDatabase::MatchContent)}) {
        for (const char* program : kProgramTypes) {
            if (type.inherits(QLatin1String(program))) {
                return false;
            }
        }
    }
    return true;
}

bool OpenFileWithShellOnce(const QString& path)
{
    if (!IsDocumentFile(path)) {
        return false;
    }
    // Hands over the path with links resolved, as IsDocumentFile does for its checks, rather than
    // the path the caller gave.
    return OpenOnDesktop(QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath()));
}

}  // namespace ywx
