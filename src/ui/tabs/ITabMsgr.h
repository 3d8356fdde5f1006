#pragma once

namespace nmQVUI::View {

class CQVExtScrollBar;

// How the page tab strip talks back to the page container that holds it.
class ITabMsgr {
public:
    // The strip's splitter moved: the container keeps the new share of the strip.
    virtual void OnSplitterMoved() = 0;
    // Gives the bar (null: nothing) the container's step source, so that it steps by the
    // selected page's line and page sizes.
    virtual void AttachScrollData(CQVExtScrollBar* bar) = 0;

protected:
    ~ITabMsgr() = default;
};

}  // namespace nmQVUI::View
