#pragma once

namespace nmQVUI::View {

// What the splitter handle of a tab strip reports while it is dragged.
class ISpinMsgr {
public:
    virtual void OnSpinBegin() = 0;
    // The cursor moved dx pixels along the strip since the last report.
    virtual void OnSpinMove(int dx) = 0;
    virtual void OnSpinEnd() = 0;

protected:
    ~ISpinMsgr() = default;
};

}  // namespace nmQVUI::View
