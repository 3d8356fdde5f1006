#pragma once

#include <QLineEdit>

namespace ywx {

// The page-list edit of the print dialog: it takes digits, "," and "-" and the editing keys
// Backspace and Ctrl+C, V, X and Z; every other character typed is dropped. Keys that type
// nothing (arrows, Delete, Tab, Return) keep their usual work.
class CPrintRangeEdit : public QLineEdit {
public:
    explicit CPrintRangeEdit(QWidget* parent = nullptr);

    // Whether a typed character reaches the edit.
    static bool IsAcceptedChar(char16_t c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ywx
