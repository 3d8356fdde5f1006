#pragma once

#include <QMainWindow>

namespace ywx {

// The frame window most panels are built on: a main window of its own (for the panel's tool
// bars) that lives inside its holder bar.
class CPaletteBaseFrame : public QMainWindow {
public:
    explicit CPaletteBaseFrame(QWidget* parent = nullptr) : QMainWindow(parent, Qt::Widget) {}
};

}  // namespace ywx
