#pragma once

#include <QComboBox>

#include "ui/controls/CBoxStringDataSaver.h"

namespace nmQVUI {

// A combo box that draws each entry in a font suited to the script of its text.
class CUnicodeComboBox : public QComboBox, public CBoxStringDataSaver {
public:
    explicit CUnicodeComboBox(QWidget* parent = nullptr);
    ~CUnicodeComboBox() override;

    // The font the entry is drawn in: its script's font, else the box's own.
    QFont DrawFontOf(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace nmQVUI
