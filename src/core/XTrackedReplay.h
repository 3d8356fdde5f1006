#pragma once

namespace ywx {

// The project's tracked-replay flag: set while Track Changes replays a tracked step, so that
// entities skip the follow-up changes the replayed records already hold.
class XTrackedReplay {
public:
    virtual bool IsTrackedReplay() = 0;
    virtual void SetTrackedReplay(bool on) = 0;

protected:
    ~XTrackedReplay() = default;
};

}  // namespace ywx
