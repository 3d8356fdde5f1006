#pragma once

#include <QPushButton>

namespace nmQVUI {

// The display-mode button of the panel bars: its picture centred, a pointing hand over it.
class CDisplayModeBtn : public QPushButton {
public:
    static constexpr int kControlId = 12804;

    explicit CDisplayModeBtn(QWidget* parent = nullptr);
};

}  // namespace nmQVUI
