#pragma once

#include <cstdint>
#include <vector>

#include "scene/CQVChart.h"

namespace ywx {

class CQVView;
class XUpdator;
struct ChartUpdateHint;

// The chart scene that a document shares among all the views that show one chart. It keeps the
// list of views attached to it (it does not own them) and brings itself and them up to date
// after each committed change of its project: the views hear of the change before and after
// the scene applies it, so that they keep their selection and scroll position and repaint only
// what changed.
class CQVEditChartBase : public CQVChart {
public:
    // The chart flags that stop an update: a chart being split is rebuilt by its document, and
    // a deleted chart only marks the scene for a new layout.
    static constexpr uint32_t kChartSplitCode = 0x8000;
    static constexpr uint32_t kChartDeletedFlag = 0x2;

    CQVEditChartBase(XChart* chart, const CQVChartAttr* attr);
    ~CQVEditChartBase() override;

    using CQVChart::OnModelChange;
    // One committed change of any open project; the document calls it before it tells its
    // views. Changes of other projects leave the scene and its views alone. Whatever fails on
    // the way, the scene ends rebuilt and every view repainted.
    virtual void OnModelChange(XUpdator* change);
    // The document's selection notice; the reader's scenes do nothing with it.
    virtual void OnSelectionNotify(int32_t /*first*/, int32_t /*second*/) {}

    // Attaches a view; a view is listed once.
    virtual void AddView(CQVView* view);
    // Detaches a view; false for a null view or one that is not attached.
    virtual bool RemoveView(CQVView* view);
    bool HasView(const CQVView* view) const;
    const std::vector<CQVView*>& GetViews() const { return m_views; }
    // Empties the selection of the first view without telling its elements' owners more than
    // that they are no longer selected.
    void ClearFirstViewSelection();
    // Empties every view's selection; the scene is about to be rebuilt.
    void ClearViewSelections();

    // Set by a change that asks for a full rebuild; the next rebuild lays the chart out again.
    bool NeedsRelayout() const { return m_relayoutPending; }
    void Rebuild(XChPosition* root = nullptr, const PageSettings* pageSettings = nullptr) override;

    // Brings the scene up to date with the hint of a change.
    virtual void ApplyModelUpdate(ChartUpdateHint& hint);

protected:
    // After a view was detached; nothing here.
    virtual void OnViewRemoved(CQVView* /*view*/) {}

private:
    // An update that failed half-way: the scene is rebuilt in full and every view takes its
    // selection again and repaints.
    void RecoverFromFailedUpdate();

    std::vector<CQVView*> m_views;
    bool m_relayoutPending = false;
};

}  // namespace ywx
