#pragma once

namespace ywx {

class IProfileControl;

// The Profile panel as its views see it: which child view last took a mouse click. Views find
// it by walking up their parent windows.
class IProfileViewHost {
public:
    virtual ~IProfileViewHost() = default;

    virtual IProfileControl* GetActiveChildView() = 0;
    virtual void SetActiveChildView(IProfileControl* view) = 0;
};

}  // namespace ywx
