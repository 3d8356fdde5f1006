#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CQVView;

// The application's notice service: broadcasts two numbers to the notification sinks, names the
// chart view the user works in, and hears of project writes.
class XNotify : public virtual XObj {
public:
    enum EWriteStage : int32_t {
        kWriteStarts = 0,
        kWriteEnded = 1,
    };
    // Every sink's OnNotify with the two values, unless broadcasts are locked.
    virtual void Notify(int32_t /*first*/, int32_t /*second*/) {}
    // The chart view of the active frame; null when there is none.
    virtual CQVView* GetActiveChartView() { return nullptr; }
    // Told the start and the end of every project write.
    virtual void OnWriteStage(int32_t /*stage*/) {}

protected:
    ~XNotify() override = default;
};

}  // namespace ywx
