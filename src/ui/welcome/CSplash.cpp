/*
 * Decodes a picture, shows it in a splash window and takes that window down again, by call or by
 * timer. LoadPicture comes before Show, which copies the held picture and size into the new
 * window; StartTimer comes after Show, since it does nothing without a window. The window and
 * timer are watched through QPointers, so both read as null once Qt has deleted them.
 */
#include "ui/welcome/CSplash.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>

#include "util/AppDataSettings.h"
#include "util/pictures/CXImgConverter.h"
#include "util/pictures/PictureDecoder.h"

namespace ywx {

namespace {

constexpr uint32_t kNoFormatHint = 0;

}  // namespace

CSplash::~CSplash()
{
    // Deletes at once rather than later; the timer goes too, as a child of the window. A null
    // pointer is harmless here.
    delete m_window.data();
}

bool CSplash::LoadPicture(const QString& path)
{
    m_picture = QPixmap();
    m_size = QSize(0, 0);
    QByteArray bytes;
    SDecodedPicture picture;
    if (path.isEmpty() || !ReadPictureFile(path, bytes) ||
        DecodePicture(bytes, kNoFormatHint, picture) != kPictureOk || picture.image.isNull()) {
        return true;
    }
    QPixmap pixmap = QPixmap::fromImage(picture.image);
    // False is answered only here, when a decoded image could not be turned into a usable pixmap.
    if (pixmap.isNull() || pixmap.width() <= 0 || pixmap.height() <= 0) {
        return false;
    }
    m_picture = std::move(pixmap);
    m_size = m_picture.size();
    return true;
}

QSplashScreen* CSplash::GetWindow() const
{
    return m_window.data();
}

QTimer* CSplash::GetTimer() const
{
    return m_timer.data();
}

// For an area at (0, 40) of 1920 x 1040 and a 600 x 400 picture, x is 0 + 1320 / 2 = 660 and y is
// 40 + 640 / 2 = 360.
QPoint CSplash::CentredPosition(const QRect& area, QSize picture)
{
    return {area.x() + (area.width() - picture.width()) / 2,
            area.y() + (area.height() - picture.height()) / 2};
}

QSplashScreen* CSplash::Show()
{
    Close();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return nullptr;
    }
    auto* window = new QSplashScreen(
        screen, m_picture, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("splash"));
    window->setWindowTitle(QStringLiteral("Banner"));
    window->setCursor(Qt::WaitCursor);
    window->setFixedSize(m_size);
    window->move(CentredPosition(screen->availableGeometry(), m_size));
    m_window = window;
    window->show();
    // Paints immediately, without waiting for an event loop that may not be running yet during
    // start-up.
    window->repaint();
    return window;
}

bool CSplash::Close()
{
    if (!m_window) {
        return false;
    }
    // The members are cleared first, so a second Close answers false while the hidden window still
    // waits for its deferred deletion.
    QSplashScreen* window = m_window;
    m_window = nullptr;
    m_timer = nullptr;
    // The timer that asks for the close belongs to the window: it goes once the call is over.
    window->hide();
    window->deleteLater();
    return true;
}

void CSplash::StartTimer(int milliseconds)
{
    if (!m_window) {
        return;
    }
    // The window is both the timer's parent and the connection's context, so deleting it ends the
    // timer and the callback together.
    auto* timer = new QTimer(m_window);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, m_window, [this] { Close(); });
    timer->start(milliseconds);
    m_timer = timer;
}

QString GetSplashPicturePath()
{
    const QString path = GetAppDataValue(kAppDataSplashScreen);
    const QString folder = GetAppDataFolder();
    if (!path.startsWith(folder)) {
        return {};
    }
    // What follows the folder text must be a bare name: "a.png" passes, while "sub/a.png" or
    // anything with ".." gives an empty path.
    const QString name = path.mid(folder.size());
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String(".."))) {
        return {};
    }
    return path;
}

}  // namespace ywx
