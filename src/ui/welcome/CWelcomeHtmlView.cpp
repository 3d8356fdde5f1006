/*
 * Turns a template into HTML, shows it and sorts the clicks made on it. Refresh builds the page
 * text and writes it; while the document is laid out, loadResource supplies its pictures. A click
 * goes through OnAnchorClicked, which scrolls, opens an outside address or runs a command. After a
 * command, a queued call to OnDocumentComplete builds the page again, with m_reloadPending linking
 * the two steps.
 */
#include "ui/welcome/CWelcomeHtmlView.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QTextDocument>
#include <QUrl>

#include "core/XChartApp.h"
#include "ui/ribbon/IRibbonFrame.h"
#include "ui/welcome/IAppMiscCallback.h"
#include "ui/welcome/WelcomePage.h"
#include "util/SharedUtils.h"
#include "util/UserFolders.h"
#include "util/pictures/CXImgConverter.h"
#include "util/pictures/PictureDecoder.h"

namespace ywx {

namespace {

constexpr uint32_t kNoFormatHint = 0;

// Compares exactly, so the caller passes the scheme in lower case.
bool IsWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

// Whether the path lies inside the folder (both canonical, the file existing).
bool IsInsideFolder(const QString& path, const QString& folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    // The added slash stops a sibling with the same beginning: "/data/welcome2/a.png" is not
    // inside "/data/welcome". An empty canonical path means the file or folder does not exist.
    return !canonicalFolder.isEmpty() && !canonicalPath.isEmpty() &&
           canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

}  // namespace

CWelcomeHtmlView::CWelcomeHtmlView(QWidget* parent) : QTextBrowser(parent)
{
    // With both settings off the browser does not navigate by itself; it still emits
    // anchorClicked, which makes OnAnchorClicked the one place that decides.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    m_welcomeFolder = GetWelcomeFolders().welcome;
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { OnAnchorClicked(url); });
}

void CWelcomeHtmlView::Refresh()
{
    WriteDocument(BuildPage());
}

QString CWelcomeHtmlView::BuildPage()
{
    const SWelcomeFolders folders = GetWelcomeFolders();
    // Renewed with each build, since loadResource tests pictures against this folder when the new
    // page is shown.
    m_welcomeFolder = folders.welcome;
    QWidget* mainWindow = m_app ? m_app->GetMainAppWindow() : nullptr;
    // Null when there is no application or main window, or when the window does not implement the
    // interface.
    auto* recent = dynamic_cast<nmQVUI::DataFilling::IRecentDocServer*>(mainWindow);
    QString error;
    const QString page = BuildWelcomePage(m_pageFile, folders, recent, &error);
    if (!error.isEmpty()) {
        ShowMessageText(error);
    }
    return page;
}

bool CWelcomeHtmlView::WriteDocument(const QString& text)
{
    setHtml(text);
    return true;
}

QVariant CWelcomeHtmlView::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource) {
        return {};
    }
    // A local file URL and an address without a scheme give a path; another scheme gives an empty
    // one, which is refused below.
    const QString path = name.isLocalFile()        ? name.toLocalFile()
                         : name.scheme().isEmpty() ? name.path(QUrl::FullyDecoded)
                                                   : QString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !IsInsideFolder(path, m_welcomeFolder)) {
        return {};
    }
    QByteArray bytes;
    SDecodedPicture picture;
    if (!ReadPictureFile(path, bytes) ||
        DecodePicture(bytes, kNoFormatHint, picture) != kPictureOk) {
        return {};
    }
    return picture.image;
}

void CWelcomeHtmlView::OnAnchorClicked(const QUrl& url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    const SWelcomeLink link = ParseWelcomeLink(address);
    // Code 0 means that the address is no command. An address with only a fragment, such as
    // "#top", scrolls within the page.
    if (link.code == 0) {
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) {
            scrollToAnchor(url.fragment());
        } else if (IsWebScheme(url.scheme().toLower())) {
            OpenWebAddressOnce(address);
        }
        // Anything else (another "app:" address, a file, an unknown scheme) is not followed.
        return;
    }
    // A link command opens its target here and still goes on to the callback like the other
    // commands.
    if (link.code == IAppMiscCallback::kCmdLink) {
        OpenWebAddressOnce(link.linkTarget);
    }
    // Set before the callback runs, so the queued call finds it. The page is not rebuilt directly,
    // because this code still runs inside the browser's own click handling.
    m_reloadPending = true;
    if (m_callback) {
        // A command may close the window that shows the page.
        const QPointer<CWelcomeHtmlView> alive(this);
        m_callback->OnMiscEvent(link.code, link.argument);
        if (!alive) {
            return;
        }
    }
    // The page is built again once the command has run and control is back in the loop.
    QMetaObject::invokeMethod(
        this, [this] { OnDocumentComplete(); }, Qt::QueuedConnection);
}

void CWelcomeHtmlView::OnDocumentComplete()
{
    // When several commands have queued calls, the first one clears the flag and rebuilds; the
    // rest return here.
    if (!m_reloadPending) {
        return;
    }
    m_reloadPending = false;
    Refresh();
}

}  // namespace ywx
