#pragma once

namespace nmQVUI {

// What a display-mode button asks of the window that owns its menu.
class ISubjectMenuPicker {
public:
    virtual ~ISubjectMenuPicker() = default;
    // Shows the menu and answers the command chosen, 0 for none.
    virtual int ShowSubjectMenu() = 0;
};

}  // namespace nmQVUI
