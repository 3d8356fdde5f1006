#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

class QSplashScreen;
class QTimer;

namespace ywx {

// The picture shown while the program starts: a frameless window above all others, centred on
// the primary screen, that closes itself once its timer has run.
class CSplash {
public:
    static constexpr int kStartUpMilliseconds = 1500;

    CSplash() = default;
    CSplash(const CSplash&) = delete;
    CSplash& operator=(const CSplash&) = delete;
    virtual ~CSplash();

    // Drops any picture held and loads the file through the picture decoders. A file that
    // gives no picture leaves none (the splash is then 0 x 0) and still answers true.
    bool LoadPicture(const QString& path);
    bool HasPicture() const { return !m_picture.isNull(); }
    QSize GetSize() const { return m_size; }

    // Closes any splash shown, then shows a new one; null when none could be made.
    QSplashScreen* Show();
    // Closes the window; whether there was one.
    bool Close();
    // Closes the window after the period.
    void StartTimer(int milliseconds);

    QSplashScreen* GetWindow() const;
    QTimer* GetTimer() const;

    // Where a picture of that size is centred on a screen area.
    static QPoint CentredPosition(const QRect& area, QSize picture);

private:
    QPointer<QSplashScreen> m_window;
    QPointer<QTimer> m_timer;
    QPixmap m_picture;
    QSize m_size{0, 0};
};

// The start-up splash's picture: the "Splash Screen" entry of the application data, a plain
// file name in the data folder; empty when the entry names anything else.
QString GetSplashPicturePath();

}  // namespace ywx
