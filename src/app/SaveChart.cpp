#include "app/SaveChart.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QUrl>

#include "app/SaveUi.h"
#include "scene/CQVChart.h"
#include "scene/ChartPicture.h"
#include "util/StringTable.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

constexpr int kStrUnableToSave = 6702;
const QLatin1String kPictureSuffix("jpg");

// The picture outputs draw the chart's background as on screen.
constexpr bool kShowBackground = true;
constexpr bool kFixedDashes = false;

class CWaitCursor {
public:
    CWaitCursor()
    {
        if (QGuiApplication::instance() != nullptr) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~CWaitCursor()
    {
        if (m_set) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_set = false;
};

// The extension a vector type is written with.
QString VectorSuffixOf(EFileType type)
{
    if (type == kFileTypeMetafile) {
        return QStringLiteral("svg");
    }
    if (type == kFileTypeEnhancedMetafile) {
        return QStringLiteral("pdf");
    }
    return QString();
}

bool IsPictureType(EFileType type)
{
    return type >= kFileTypeJpeg && type <= kFileTypeEnhancedMetafile;
}

}  // namespace

bool SaveChartSceneAsPicture(CQVChart& scene, const QString& path, EFileType type)
{
    if (path.isEmpty() || !IsPictureType(type)) {
        return false;
    }
    if (const QString vector = VectorSuffixOf(type); !vector.isEmpty()) {
        // The vector writer picks its format by extension: one that differs from the type's
        // (a ".wmf" or ".emf" name among them) writes nothing.
        if (QFileInfo(path).suffix().compare(vector, Qt::CaseInsensitive) != 0) {
            return false;
        }
        return scene.SaveEnhancedMetafile(path, kShowBackground, kFixedDashes, nullptr);
    }
    XChart* model = scene.GetModelChart();
    return model != nullptr && SaveChartPicture(path, model, type, kShowBackground);
}

bool SaveChartAsPicture(const QString& path, CQVView* view, bool /*flag*/, EFileType type)
{
    CQVChart* scene = view != nullptr ? view->GetChart() : nullptr;
    return scene != nullptr && SaveChartSceneAsPicture(*scene, path, type);
}

QString ChartHtmlPageText(const QString& pictureName)
{
    // The name goes into an attribute as part of an address: percent-encoded, so that no
    // character of it can end the attribute or the tag.
    const QString source = QString::fromLatin1(QUrl::toPercentEncoding(pictureName));
    return QStringLiteral(
               "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" "
               "content=\"text/html; charset=utf-8\">\r\n<meta name=\"GENERATOR\" "
               "content=\"Drovannic Quorvin 2012\">\r\n</head><body>\r\n<p><img "
               "border=\"0\" src=\"%1\"></p>\r\n</body></html>")
        .arg(source);
}

QString FreeHtmlPicturePath(const QString& pagePath)
{
    const QFileInfo page(pagePath);
    const QString base = page.path() + QLatin1Char('/') + page.completeBaseName();
    QString candidate = base + QLatin1Char('.') + kPictureSuffix;
    for (int number = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink();
         ++number) {
        candidate = base + QString::number(number) + QLatin1Char('.') + kPictureSuffix;
    }
    return candidate;
}

bool SaveChartSceneAsHtml(CQVChart& scene, const QString& path)
{
    if (path.isEmpty() || scene.GetModelChart() == nullptr) {
        return false;
    }
    CWaitCursor wait;
    const QString picture = FreeHtmlPicturePath(path);
    if (!SaveChartSceneAsPicture(scene, picture, kFileTypeJpeg)) {
        return false;
    }
    QSaveFile page(path);
    const bool written =
        page.open(QIODevice::WriteOnly) &&
        page.write(ChartHtmlPageText(QFileInfo(picture).fileName()).toUtf8()) >= 0 && page.commit();
    if (!written) {
        // The picture was made for this page alone, under a name that was free.
        QFile::remove(picture);
    }
    return written;
}

bool SaveChartAsHtml(const QString& path, CQVView* view, bool /*flag*/)
{
    CQVChart* scene = view != nullptr ? view->GetChart() : nullptr;
    if (path.isEmpty() || scene == nullptr || scene->GetModelChart() == nullptr) {
        return false;
    }
    if (!SaveChartSceneAsHtml(*scene, path)) {
        ShowSaveMessage(view->window(), LoadResString(kStrUnableToSave), ESaveMessageIcon::kError);
        return false;
    }
    return true;
}

}  // namespace ywx
