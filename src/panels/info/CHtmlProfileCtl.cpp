/*
 * Turns an HTML profile's template and an item's values into a page in a text browser. Setting a
 * profile drops the parsed pieces and queues a read; when the event loop reaches it, the template
 * is parsed and rendered, and later items only fill the same pieces again. Rendered text passes
 * through a marked UTF-16 stream before it is shown. The flags m_loading and m_parsed steer this:
 * the first holds back a second read, the second tells whether a render can use the pieces or must
 * start a read. The context has to be set before the queued read runs, or nothing is shown.
 */
#include "panels/info/CHtmlProfileCtl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>

#include "core/XChProject.h"
#include "core/XChartApp.h"
#include "definitions/XChFieldDef.h"
#include "reports/XChProfile.h"
#include "styles/CProfileStyle.h"
#include "ui/panels/CXFieldVal.h"
#include "view/CQVView.h"
#include "view/ViewInterfaces.h"

namespace ywx::ProfilePanel {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

// An HTML profile without layout data still answers true, with location left empty, so callers
// that need a page must test the location too.
bool IsHtmlProfile(XChProfile* profile, QString* location)
{
    if (!profile) {
        return false;
    }
    CProfileStyle style(0);
    if (!profile->GetProfileStyle(style) || !(style.mask & CProfileStyle::kMaskProfileKind) ||
        style.profileKind != CProfileStyle::kProfileHtml) {
        return false;
    }
    if (location) {
        location->clear();
        if (style.mask & CProfileStyle::kMaskLayoutData) {
            style.layoutData.GetString(*location);
        }
    }
    return true;
}

}  // namespace

CHtmlProfileCtl::CHtmlProfileCtl(QWidget* parent) : QTextBrowser(parent)
{
    // With link opening off, QTextBrowser stays on the page when an anchor is clicked and still
    // emits anchorClicked, which leaves the click to OpenLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { OpenLink(url); });
}

CHtmlProfileCtl::~CHtmlProfileCtl()
{
    // The picture is a temporary file that belongs to this view, so it goes when the view does.
    ClearPieces();
    if (!m_placeholderPicturePath.isEmpty()) {
        QFile::remove(m_placeholderPicturePath);
    }
}

CHtmlProfileCtl* CHtmlProfileCtl::CreateHtmlProfileCtl(QWidget* parent, const QRect& rect, int id)
{
    auto* view = new CHtmlProfileCtl(parent);
    view->setObjectName(QStringLiteral("HtmlProfileView%1").arg(id));
    view->setGeometry(rect);
    view->hide();
    view->EnsurePlaceholderPicture();
    // An empty path is the sign that the picture could not be written; the half-made view is
    // deleted and the caller gets null.
    if (view->GetPlaceholderPicturePath().isEmpty()) {
        delete view;
        return nullptr;
    }
    return view;
}

void CHtmlProfileCtl::SetProfile(XChProfile* profile)
{
    m_profile = XPtr<XChProfile>(profile);
    LoadTemplate();
}

void CHtmlProfileCtl::SetItem(XObj* item)
{
    m_item = XPtr<XObj>(item);
    // The values must be in the template before Render, which reads them from there. A null item
    // puts in a null vector, so the previous item's values do not stay behind.
    m_template.SetFieldValues(item ? XPtr<CXFieldValVector>(new CXFieldValVector(item))
                                   : XPtr<CXFieldValVector>());
    Render();
}

QString CHtmlProfileCtl::TemplateLocation() const
{
    QString location;
    return IsHtmlProfile(m_profile.Get(), &location) ? location : QString();
}

void CHtmlProfileCtl::LoadTemplate()
{
    // One queued read is enough: OnNavigateComplete looks the location up again, so a profile set
    // in the meantime is the one that gets read.
    if (m_loading) {
        return;
    }
    ClearPieces();
    m_location = TemplateLocation();
    if (m_location.isEmpty()) {
        ShowNothing();
        return;
    }
    // Set before the call is queued, so that a Render arriving in between, for example from
    // SetItem, does not queue a second read. Since this object is the context of the queued call,
    // Qt drops the call if the view is destroyed first.
    m_loading = true;
    m_template.SetPlaceholderCount(0);
    EnsurePlaceholderPicture();
    // Reading completes later, as a navigation would: the panel hands over the item, the
    // application and the project first.
    QMetaObject::invokeMethod(
        this, [this] { OnNavigateComplete(); }, Qt::QueuedConnection);
}

void CHtmlProfileCtl::OnNavigateComplete()
{
    if (!m_loading) {
        return;
    }
    m_loading = false;
    m_template.ClearFieldIds();
    m_template.SetPlaceholderCount(0);
    // The profile may have changed while the read waited: the one shown now decides.
    m_location = TemplateLocation();
    QString text;
    if (!m_location.isEmpty() && ReadDocumentHtml(text) && !text.isEmpty() && m_context) {
        m_template.EnterFieldNames(m_context.Get());
        ParseProfileTemplate(m_template, text);
        m_parsed = true;
        Render();
    } else {
        // m_parsed stays false here, so the next Render goes back to LoadTemplate and tries again.
        ShowNothing();
    }
    FocusChartView();
}

void CHtmlProfileCtl::Render()
{
    if (!m_parsed) {
        // The template is read once; its completion renders.
        LoadTemplate();
        return;
    }
    // If the profile is no longer an HTML one, or the template has no pieces, the page on screen
    // is left as it is.
    if (!IsHtmlProfile(m_profile.Get(), nullptr) || m_template.Pieces().empty()) {
        return;
    }
    LoadHtmlFromString(RenderProfileTemplate(m_template));
}

void CHtmlProfileCtl::ClearPieces()
{
    m_template.ClearPieces();
    m_parsed = false;
}

void CHtmlProfileCtl::ShowNothing()
{
    m_shownHtml.clear();
    m_lastStream.clear();
    clear();
}

void CHtmlProfileCtl::EnsurePlaceholderPicture()
{
    if (!m_placeholderPicturePath.isEmpty() && QFileInfo::exists(m_placeholderPicturePath)) {
        return;
    }
    // Path and URL are emptied first and filled only after a complete write, so a failure at any
    // step below leaves both empty.
    m_placeholderPicturePath.clear();
    m_template.SetPlaceholderPictureUrl(QString());
    const QString path = CreateProfileTempFile(QStringLiteral(".gif"));
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    const QByteArray gif = ProfilePlaceholderGif();
    // A short write counts as a failure too, and the partial file is removed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(gif) != gif.size()) {
        file.remove();
        return;
    }
    file.close();
    m_placeholderPicturePath = path;
    m_template.SetPlaceholderPictureUrl(QStringLiteral("file://") + path);
}

bool CHtmlProfileCtl::ReadDocumentHtml(QString& out)
{
    // Counts attempts, including those that fail.
    ++m_templateReads;
    return ReadProfileTemplateFile(m_location, out);
}

void CHtmlProfileCtl::LoadHtmlFromString(const QString& text)
{
    // The page goes over as UTF-16 with one byte-order mark, whether or not the text has one.
    QByteArray stream;
    stream.reserve(2 * (text.size() + 1));
    // A mark already in the text is kept rather than doubled. On a little-endian machine "ab"
    // becomes the six bytes FF FE 61 00 62 00.
    const bool hasMark = !text.isEmpty() && text.front() == QChar(kByteOrderMark);
    const QString marked = hasMark ? text : QString(QChar(kByteOrderMark)) + text;
    stream.append(reinterpret_cast<const char*>(marked.utf16()), 2 * marked.size());
    LoadHtmlFromStream(stream);
}

bool CHtmlProfileCtl::LoadHtmlFromStream(const QByteArray& stream)
{
    // Only the little-endian mark FF FE is accepted; any other start returns false before the
    // shown page or the last stream is touched.
    if (stream.size() < 2 || static_cast<uint8_t>(stream[0]) != 0xFF ||
        static_cast<uint8_t>(stream[1]) != 0xFE) {
        return false;
    }
    m_lastStream = stream;
    QStringDecoder decoder(QStringConverter::Utf16LE);
    // The two mark bytes are skipped, so the shown text does not begin with the mark.
    m_shownHtml = decoder.decode(stream.mid(2));
    // setHtml replaces the document and loses the scroll position. Putting the value back keeps
    // the reader's place when the next item fills the same template.
    const int scroll = verticalScrollBar()->value();
    setHtml(m_shownHtml);
    verticalScrollBar()->setValue(scroll);
    return true;
}

int CHtmlProfileCtl::GetBrowserHeight() const
{
    return static_cast<int>(document()->size().height());
}

int CHtmlProfileCtl::GetBrowserWidth() const
{
    return static_cast<int>(document()->size().width());
}

QVariant CHtmlProfileCtl::loadResource(int /*type*/, const QUrl& name)
{
    // Local files only: the page never reaches the network.
    QString path;
    if (name.isLocalFile()) {
        if (!name.host().isEmpty() && name.host() != QLatin1String("localhost")) {
            return {};
        }
        path = name.toLocalFile();
    } else if (name.scheme().isEmpty() && !name.path().isEmpty()) {
        // Relative to the template, as the page's own address would resolve it.
        const QString templatePath = ProfileTemplateLocalPath(m_location);
        if (templatePath.isEmpty()) {
            return {};
        }
        // For a template /a/b/page.htm, the name img/x.png resolves to /a/b/img/x.png.
        path = QFileInfo(templatePath).dir().filePath(name.path());
    } else {
        return {};
    }
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxPictureBytes) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The read is capped as well, so the limit holds even if the file grows after its size was
    // checked.
    return file.read(kMaxPictureBytes);
}

void CHtmlProfileCtl::FocusChartView()
{
    if (!m_app) {
        return;
    }
    if (CQVView* view = m_app->GetActiveChartView()) {
        view->setFocus();
    }
}

void CHtmlProfileCtl::OpenLink(const QUrl& url)
{
    if (url.isEmpty()) {
        return;
    }
    // Without a registered opener the click has no effect.
    if (ILinkOpener* opener = GetLinkOpener()) {
        opener->OpenLink(url.toString(), true, false, QString(), false, nullptr);
    }
}

}  // namespace ywx::ProfilePanel
