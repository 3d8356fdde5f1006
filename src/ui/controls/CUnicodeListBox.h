#pragma once

#include <QListWidget>

#include "ui/controls/CBoxStringDataSaver.h"

namespace nmQVUI {

// A list box that draws each entry in a font suited to the script of its text.
class CUnicodeListBox : public QListWidget, public CBoxStringDataSaver {
public:
    explicit CUnicodeListBox(QWidget* parent = nullptr);
    ~CUnicodeListBox() override;

    // The font the entry is drawn in: its script's font, else the box's own.
    QFont DrawFontOf(int index);
    // 1 when the first text is greater than the second by ordinal comparison, else 0.
    static int CompareItem(const QString& first, const QString& second);
};

}  // namespace nmQVUI
