#pragma once

#include "app/CQVEditChartBase.h"

namespace ywx {

class CQVREditChart;

// Who keeps the reader's shared scenes (the document): told when the last view of a scene has
// gone, it takes the scene out of its list and deletes it.
class IEditChartOwner {
public:
    virtual ~IEditChartOwner() = default;
    virtual void RemoveScene(CQVREditChart* scene) = 0;
};

// The reader's shared chart scene: it goes when its last view goes.
class CQVREditChart final : public CQVEditChartBase {
public:
    CQVREditChart(XChart* chart, const CQVChartAttr* attr, IEditChartOwner* owner);

    // After the last view has gone, the owner deletes the scene: nothing of it may be used
    // once this answers true and GetViews() was empty.
    bool RemoveView(CQVView* view) override;
    IEditChartOwner* GetOwner() const { return m_owner; }

private:
    IEditChartOwner* m_owner;
};

}  // namespace ywx
