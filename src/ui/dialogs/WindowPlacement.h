#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace ywx {

// A dialog's place as the settings keep it: "left,top,right,bottom,show,flags" of its normal
// geometry, with the show command 1 (normal) or 3 (maximised).
struct CWindowPlacement {
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMaximized = 3;

    QRect normal;
    int showCommand = kShowNormal;
    int flags = 0;

    QString Format() const;
    // False for a text that is not six whole numbers or whose rectangle is empty.
    static bool Parse(const QString& text, CWindowPlacement& out);
};

// Sections of the settings that hold the places of dialogs and of property sheets.
inline constexpr const char* kResizableDialogs = "ResizableDialogs";
inline constexpr const char* kResizableSheets = "ResizableSheets";

// Writes the window's place under the section and key.
void SaveWindowPlacement(const QWidget& window, const QString& section, const QString& key);
// Moves the window to the place kept under the section and key; false, with the window left
// where it is, when nothing is kept, the text is malformed or the place lies on no screen.
bool RestoreWindowPlacement(QWidget& window, const QString& section, const QString& key);

}  // namespace ywx
