/*
 * Sorts a link text into a kind by its prefix or ending, then hands it to the matching opener: the
 * desktop for web and mail addresses, the shell for documents, the chart callback for charts.
 * Local links pass through ResolveLocalPath, which turns them into a cleaned path or an empty
 * string that stops the opening. It resolves relative paths against m_folder, which OpenLink swaps
 * in for the length of one call. Whatever is left with a result of 0 is offered to the helper, if
 * that implements ILinkOpenerHelper.
 */
#include "view/CLinkOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "core/XObj.h"
#include "util/UserFolders.h"
#include "view/ILinkOpenerHelper.h"

namespace ywx {

namespace {

bool StartsWith(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool EndsWith(const QString& text, const char* suffix)
{
    return text.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

}  // namespace

int ClassifyLink(const QString& text)
{
    const QString link = text.trimmed();
    if (StartsWith(link, "http:")) {
        return kLinkWeb;
    }
    if (StartsWith(link, "https:")) {
        return kLinkSecureWeb;
    }
    if (StartsWith(link, "ftp:")) {
        return kLinkFtp;
    }
    if (StartsWith(link, "mailto:")) {
        return kLinkMailTo;
    }
    if (StartsWith(link, "www.")) {
        return kLinkWeb;
    }
    if (StartsWith(link, "quorvin:")) {
        return kLinkProgram;
    }
    if (EndsWith(link, ".html") || EndsWith(link, ".htm")) {
        return kLinkHtmlFile;
    }
    if (EndsWith(link, ".zd")) {
        return kLinkZdChart;
    }
    if (EndsWith(link, ".zdx")) {
        return kLinkZdxChart;
    }
    if (EndsWith(link, ".qvml")) {
        return kLinkQvmlChart;
    }
    const int at = link.indexOf(QLatin1Char('@'));
    if (at > 0 && at < link.size() - 1 && link.indexOf(QLatin1Char('@'), at + 1) < 0) {
        return kLinkMailAddress;
    }
    return kLinkOther;
}

CLinkOpener::CLinkOpener(QString name, ChartOpener chartOpener)
    : m_name(std::move(name)), m_chartOpener(std::move(chartOpener))
{
}

bool CLinkOpener::OpenLink(const QString& link, bool useBrowser, bool /*onWorker*/,
                           const QString& folder, bool preferBrowserForHtml, XObj* helper)
{
    // One call, one folder: an earlier link's folder must not resolve this one.
    const QString before = m_folder;
    m_folder = folder;
    const int result = OpenLinkText(link, useBrowser, preferBrowserForHtml, helper);
    // Puts back the folder given to SetWorkingFolder, which direct calls of OpenLinkText and
    // ResolveLocalPath rely on.
    m_folder = before;
    return result != 0;
}

int CLinkOpener::OpenLinkText(const QString& text, bool /*useBrowser*/,
                              bool /*preferBrowserForHtml*/, XObj* helper)
{
    const QString link = text.trimmed();
    // An empty link ends here, before the helper is asked.
    if (link.isEmpty()) {
        return 0;
    }
    const int kind = ClassifyLink(link);
    int result = 0;
    switch (kind) {
        case kLinkWeb:
        case kLinkSecureWeb:
            result = OpenWebAddressOnce(StartsWith(link, "www.") ? QStringLiteral("http://") + link
                                                                 : link)
                         ? 1
                         : 0;
            break;
        case kLinkMailTo:
            // A mail link counts as handed over whatever the mail program answers.
            OpenWebAddressOnce(link);
            result = 1;
            break;
        case kLinkMailAddress:
            OpenWebAddressOnce(QStringLiteral("mailto:") + link);
            // Setting 1 regardless also keeps the helper below from being asked about the same
            // address.
            result = 1;
            break;
        case kLinkHtmlFile:
        case kLinkOther:
            result = OpenDocument(link) ? 1 : 0;
            break;
        case kLinkQvmlChart:
        case kLinkZdChart:
        case kLinkZdxChart:
            result = OpenChart(link) ? 1 : 0;
            break;
        case kLinkFtp:      // no unencrypted file transfer is started from a chart
        case kLinkProgram:  // only the helper knows the program's own links
        default:
            break;
    }
    // Reached by refused kinds and also by web, document and chart links that failed to open. A
    // helper without the ILinkOpenerHelper interface leaves the result at 0.
    if (result == 0 && helper != nullptr) {
        if (auto* programLinks = dynamic_cast<ILinkOpenerHelper*>(helper)) {
            result = programLinks->OpenLink(link, nullptr, kind) ? 1 : 0;
        }
    }
    return result;
}

QString CLinkOpener::ResolveLocalPath(const QString& text) const
{
    QString path = text.trimmed();
    if (StartsWith(path, "file:")) {
        const QUrl url(path);
        // A file address with a host is a network share: never reached from a chart.
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty()) {
            return QString();
        }
        path = url.toLocalFile();
    } else {
        // Any other scheme ("smb:", "javascript:", …) is no local file. A one-letter scheme
        // is a drive letter, which has no meaning here either.
        qsizetype firstSeparator = path.size();
        for (qsizetype i = 0; i < path.size(); ++i) {
            if (IsSeparator(path[i])) {
                firstSeparator = i;
                break;
            }
        }
        const qsizetype colon = path.indexOf(QLatin1Char(':'));
        if (colon >= 0 && colon < firstSeparator) {
            return QString();
        }
        // Chart files written elsewhere use backslashes.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    // Tested after both branches, so it covers the path from a "file:" address as well as a plain
    // "\\\\server\\share", whose backslashes have become slashes by now.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        return QString();  // a network path
    }
    if (path.isEmpty()) {
        return QString();
    }
    if (QDir::isRelativePath(path)) {
        // Without a folder a relative path has no defined base; going on would tie it to the
        // process's current directory.
        if (m_folder.isEmpty()) {
            return QString();
        }
        QString folder = m_folder;
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        path = QDir(folder).filePath(path);
    }
    // Folds "." and ".." by text alone, without looking at the disk: folder "/charts/old" with
    // "../a.zd" gives "/charts/a.zd".
    return QDir::cleanPath(path);
}

bool CLinkOpener::OpenDocument(const QString& text) const
{
    const QString path = ResolveLocalPath(text);
    return !path.isEmpty() && OpenFileWithShellOnce(path);
}

bool CLinkOpener::OpenChart(const QString& text) const
{
    const QString path = ResolveLocalPath(text);
    // The callback is optional, and calling an empty std::function throws.
    if (path.isEmpty() || !m_chartOpener) {
        return false;
    }
    const QFileInfo info(path);
    // The file test comes first because canonicalFilePath is empty for a missing file. The
    // callback gets an absolute path with symbolic links resolved.
    return info.isFile() && m_chartOpener(info.canonicalFilePath());
}

}  // namespace ywx
