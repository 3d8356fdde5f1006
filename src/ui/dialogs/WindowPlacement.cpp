/*
 * Keeps a window's position in the settings as one line of text. SaveWindowPlacement takes the
 * normal geometry and writes it through Format; RestoreWindowPlacement reads it back through Parse
 * and applies it only if it still touches a screen.
 */
#include "ui/dialogs/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include "app/AppProfile.h"

namespace ywx {

namespace {

// Six numbers take a few dozen characters; a longer text is no placement.
constexpr int kMaxPlacementText = 128;

// Any overlap with a screen's available area is enough, so a window partly off the edge keeps its
// place.
bool OnSomeScreen(const QRect& rect)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(rect)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Right and bottom are computed because QRect::right() is one less than left plus width. A
// rectangle at 100,50 of 800 by 600 gives "100,50,900,650,1,0" in the normal state.
QString CWindowPlacement::Format() const
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(normal.left())
        .arg(normal.top())
        .arg(normal.left() + normal.width())
        .arg(normal.top() + normal.height())
        .arg(showCommand)
        .arg(flags);
}

bool CWindowPlacement::Parse(const QString& text, CWindowPlacement& out)
{
    if (text.size() > kMaxPlacementText) {
        return false;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    // An empty text splits into one part and is refused here.
    if (parts.size() != 6) {
        return false;
    }
    int values[6] = {};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) {
            return false;
        }
    }
    // The difference of two ints may not fit an int, so it is taken in 64 bits and limited before
    // narrowing.
    const qint64 width = static_cast<qint64>(values[2]) - values[0];
    const qint64 height = static_cast<qint64>(values[3]) - values[1];
    if (width <= 0 || height <= 0 || width > QWIDGETSIZE_MAX || height > QWIDGETSIZE_MAX) {
        return false;
    }
    // The output is touched only after every check has passed.
    out.normal = QRect(values[0], values[1], static_cast<int>(width), static_cast<int>(height));
    out.showCommand = values[4];
    out.flags = values[5];
    return true;
}

void SaveWindowPlacement(const QWidget& window, const QString& section, const QString& key)
{
    CWindowPlacement placement;
    // A maximised or full-screen window reports the screen-filling size as its geometry, so the
    // size it would return to is stored. Full screen is recorded as normal.
    placement.normal =
        window.isMaximized() || window.isFullScreen() ? window.normalGeometry() : window.geometry();
    placement.showCommand =
        window.isMaximized() ? CWindowPlacement::kShowMaximized : CWindowPlacement::kShowNormal;
    AppProfile::WriteString(section, key, placement.Format());
}

bool RestoreWindowPlacement(QWidget& window, const QString& section, const QString& key)
{
    CWindowPlacement placement;
    if (!CWindowPlacement::Parse(AppProfile::GetString(section, key), placement) ||
        !OnSomeScreen(placement.normal)) {
        return false;
    }
    // The show state is the dialog's own: it shows as it always does, at the kept place.
    window.setGeometry(placement.normal);
    return true;
}

}  // namespace ywx
