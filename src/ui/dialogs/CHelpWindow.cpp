/*
 * Shows help pages from a single folder and filters what a page may load or open. Shown pages,
 * followed links and loaded resources all pass through AllowedFile, which turns a name into a
 * canonical path or rejects it. Loading an HTML page moves m_base, against which later relative
 * names are resolved.
 */
#include "ui/dialogs/CHelpWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include "util/UserFolders.h"

namespace ywx {

namespace {

// A help page or picture is small; anything larger is no file of the help.
constexpr qint64 kMaxHelpFileSize = 16 * 1024 * 1024;

}  // namespace

CHelpWindow::CHelpWindow(const QString& folder, QWidget* parent)
    : QTextBrowser(parent), m_folder(folder)
{
    setWindowTitle(QCoreApplication::translate("CHelpWindow", "Quorvin Reader Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Links are followed here, so that only pages of the folder ever load.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { FollowLink(link); });
}

QString CHelpWindow::AllowedFile(const QUrl& url) const
{
    const QUrl resolved = url.isRelative() ? m_base.resolved(url) : url;
    if (!resolved.isLocalFile() || m_folder.isEmpty()) {
        return {};
    }
    const QFileInfo info(resolved.toLocalFile());
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a missing file and has ".." and symbolic links resolved. The
    // added slash keeps out sibling folders: with "/help/en", "/help/en-old/a.html" fails.
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile() ||
        !canonical.startsWith(m_folder + QLatin1Char('/'))) {
        return {};
    }
    return canonical;
}

bool CHelpWindow::ShowFile(const QString& file, const QString& fragment)
{
    QUrl url = QUrl::fromLocalFile(file);
    if (AllowedFile(url).isEmpty()) {
        return false;
    }
    if (!fragment.isEmpty()) {
        url.setFragment(fragment);
    }
    setSource(url);
    return true;
}

void CHelpWindow::FollowLink(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        OpenWebAddressOnce(link.toString());
        return;
    }
    if (!scheme.isEmpty() && scheme != QLatin1String("file")) {
        return;
    }
    // A bare "#part" resolves to the current page plus that fragment. The fragment is put back
    // below, since the file path does not carry it.
    const QUrl resolved = link.isRelative() ? m_base.resolved(link) : link;
    const QString file = AllowedFile(resolved);
    if (file.isEmpty()) {
        return;
    }
    QUrl target = QUrl::fromLocalFile(file);
    target.setFragment(resolved.fragment());
    setSource(target);
}

QVariant CHelpWindow::loadResource(int type, const QUrl& name)
{
    const QString file = AllowedFile(name);
    if (file.isEmpty()) {
        return {};
    }
    QFile input(file);
    // A file of exactly the limit is still read; one byte more gives an empty result.
    if (input.size() > kMaxHelpFileSize || !input.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = input.read(kMaxHelpFileSize);
    // Only HTML moves the base, so loading a picture from a subfolder leaves the page's other
    // links intact.
    if (type == QTextDocument::HtmlResource) {
        // Pictures and links of this page resolve against it.
        m_base = QUrl::fromLocalFile(file);
        return QString::fromUtf8(bytes);
    }
    return bytes;
}

}  // namespace ywx
