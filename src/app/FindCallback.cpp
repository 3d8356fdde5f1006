/*
 * Gives a find run its access to a chart view: the chart to search, the positions to visit, and
 * the means to show, collect and select matches. A search calls ForEachPosition to walk an area,
 * hands hits to AddFound, and ends with SelectFound, which passes them to the view as one list.
 * ResetFound empties that collection and the view's selection beforehand. The view and the holder
 * are plain pointers that may be null, and the operations then do nothing or answer null or false.
 */
#include "app/FindCallback.h"

#include "boxes/CQVBox.h"
#include "core/XIterator.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "view/CQVView.h"

namespace nsFind {

using namespace ywx;

namespace {

// The texts of the questions, with the caption, the flags and the answer that means yes.
struct SQuestion {
    const char* text;
    const char* caption;
    int flags;
    // AskUser compares the holder's answer with this, so a box with a single OK button needs kIdOk
    // here to count as a yes.
    int yes;
};

// Indexed by EQuestion, so the rows must keep that enum's order: kAskContinueFromTop is 1 and
// picks the second row, where kIdYes (6) gives true and kIdNo (7) gives false.
constexpr SQuestion kQuestions[] = {
    {"No boxes matching the search criteria were found.", "Find", IFindHolderLink::kMbOk,
     IFindHolderLink::kIdOk},
    {"You have reached the bottom of the chart. Do you want to continue from the top?", "Find",
     IFindHolderLink::kMbYesNo, IFindHolderLink::kIdYes},
    {"Search completed", "Replace", IFindHolderLink::kMbOk, IFindHolderLink::kIdOk},
    {"Replace completed", "Replace", IFindHolderLink::kMbOk, IFindHolderLink::kIdOk},
};

// A list of positions walked as a model iteration; it holds a reference to each.
class CPositionArray final : public CObj, public XIterator {
public:
    void Add(XObj* object) { m_items.emplace_back(object); }
    bool Next(XPtr<XObj>& out) override
    {
        // Past the end the caller's pointer is emptied too, so it does not keep the last object
        // alive. A new list starts at 0 and needs no Reset before the first Next.
        if (m_next >= m_items.size()) {
            out = nullptr;
            return false;
        }
        out = m_items[m_next++];
        return true;
    }
    bool Reset() override
    {
        // Answers whether there is anything to walk, so an empty list gives false.
        m_next = 0;
        return !m_items.empty();
    }
    int GetCount() override { return static_cast<int>(m_items.size()); }

private:
    std::vector<XPtr<XObj>> m_items;
    size_t m_next = 0;
};

void VisitPosition(XChPosition* position, void* context)
{
    // The context is the address of the PositionFunction that WalkSubChart passed in; both sides
    // must agree on that type, since void* carries none.
    if (position != nullptr) {
        (*static_cast<const IFindCallback::PositionFunction*>(context))(position);
    }
}

void WalkSubChart(XChSubChart* subChart, const IFindCallback::PositionFunction& function)
{
    if (subChart != nullptr) {
        // The const is cast away only to fit the void* parameter; VisitPosition puts it back
        // before calling.
        subChart->ForEachPosition(
            &VisitPosition, const_cast<void*>(static_cast<const void*>(&function)), false, false);
    }
}

}  // namespace

FindCallback::FindCallback(IFindHolderLink* holder, CQVView* view) : m_holder(holder), m_view(view)
{
    if (m_holder != nullptr) {
        // The holder receives this object while it is still being constructed, so a virtual call
        // made from within RegisterCallback would not reach an override in a derived class.
        m_registration = m_holder->RegisterCallback(this);
    }
}

FindCallback::~FindCallback()
{
    // The registration handle is released before the holder is told to unregister. The holder is
    // used here, so it must outlive this callback.
    m_registration.reset();
    m_found.clear();
    m_foundOrder.clear();
    if (m_holder != nullptr) {
        m_holder->UnregisterCallback(this);
    }
}

XChSubChart* FindCallback::GetSearchChart()
{
    CQVChart* scene = m_view != nullptr ? m_view->GetChart() : nullptr;
    XPtr<XChSubChart> shown;
    if (scene == nullptr || !scene->GetSubChart(shown)) {
        return nullptr;
    }
    // The chart keeps its sub-charts; the reference is not needed.
    return shown.Get();
}

void FindCallback::ShowSubChartOf(XChPosition* position)
{
    if (m_view == nullptr || position == nullptr) {
        return;
    }
    XPtr<XObj> subChart;
    if (!position->GetSubChart(&subChart) || !subChart) {
        return;
    }
    XChSubChart* shown = GetSearchChart();
    // Both sides are compared as XObj pointers. When no sub-chart is shown at all, the position's
    // own is opened as well.
    if (shown == nullptr || static_cast<XObj*>(shown) != subChart.Get()) {
        m_view->OpenSubChart(subChart.Get(), position);
    }
}

void FindCallback::ShowMatch(XObj* match, int first, int second)
{
    auto* position = dynamic_cast<XChPosition*>(match);
    // A match in a field is shown in the field's box.
    XPtr<XChPosition> owner;
    // A null match fails both casts and leaves position null, which ends the call below.
    auto* matchField = position == nullptr ? dynamic_cast<XChField*>(match) : nullptr;
    if (matchField != nullptr && matchField->GetPosition(owner)) {
        position = owner.Get();
    }
    if (m_view == nullptr || position == nullptr) {
        return;
    }
    // Holds the match while the view may switch sub-charts, because it is looked up again
    // afterwards.
    XPtr<XObj> keep(match);
    ShowSubChartOf(position);
    // Fetched only after the switch, so the element is sought in what the view shows now. When
    // none is found the hook still runs, with a null field.
    CQVChart* scene = m_view->GetChart();
    CQVElement* field = scene != nullptr ? scene->FindElement(match, true) : nullptr;
    OnShowMatchField(field != nullptr ? field->GetData() : nullptr, first, second);
}

void FindCallback::GoToPosition(XChPosition* position)
{
    if (m_view == nullptr || position == nullptr) {
        return;
    }
    XPtr<XObj> keep(position);
    ShowSubChartOf(position);
    m_view->GoToObject(position, false, false);
}

void FindCallback::ResetFound()
{
    m_found.clear();
    m_foundOrder.clear();
    if (m_view != nullptr) {
        m_view->ClearSelection(true, true, true);
    }
}

void FindCallback::AddFound(XChPosition* position)
{
    // The set rejects repeats and the vector keeps the order: adding A, B, A leaves A, B.
    if (position != nullptr && m_found.insert(position).second) {
        m_foundOrder.push_back(position);
    }
}

void FindCallback::SelectFound()
{
    // The list takes its own references before the plain pointers are dropped, so both collections
    // are already empty when the view starts selecting. With nothing found the view gets an empty
    // list.
    XPtr<CPositionArray> positions(new CPositionArray);
    for (XChPosition* position : m_foundOrder) {
        positions->Add(position);
    }
    m_found.clear();
    m_foundOrder.clear();
    if (m_view != nullptr) {
        m_view->SelectPositions(positions.Get());
    }
}

bool FindCallback::AskUser(int question)
{
    // An unknown question or a missing holder counts as a no, and no box is shown.
    if (question < 0 || question >= int(std::size(kQuestions)) || m_holder == nullptr) {
        return false;
    }
    const SQuestion& asked = kQuestions[question];
    return m_holder->ShowMessage(QString::fromLatin1(asked.text),
                                 QString::fromLatin1(asked.caption), asked.flags) == asked.yes;
}

void FindCallback::ForEachPosition(int area, const PositionFunction& function)
{
    XChSubChart* shown = GetSearchChart();
    if (shown == nullptr || !function) {
        return;
    }
    switch (area) {
        case kAreaWholeChart: {
            XPtr<XChart> chart;
            if (!shown->GetChart(&chart) || !chart) {
                return;
            }
            XPtr<XChSubChart> main;
            chart->GetMainSubChart(main);
            // The main sub-chart goes first, and is walked even if the list of sub-charts cannot
            // be had.
            WalkSubChart(main.Get(), function);
            XPtr<XIterator> subCharts;
            if (!chart->GetSubCharts(subCharts) || !subCharts) {
                return;
            }
            XPtr<XObj> item;
            while (subCharts->Next(item)) {
                auto* subChart = dynamic_cast<XChSubChart*>(item.Get());
                // The list may contain the main sub-chart again; without this test its positions
                // would be visited twice.
                if (subChart != nullptr && subChart != main.Get()) {
                    WalkSubChart(subChart, function);
                }
            }
            return;
        }
        case kAreaSubChart:
            WalkSubChart(shown, function);
            return;
        case kAreaSelection: {
            // The view cannot be null here, since GetSearchChart gave a sub-chart above and needs
            // the view for that.
            CQVSelection* selection = m_view->GetSelection();
            CQVBoxList boxes;
            if (selection == nullptr || !selection->GetSelectedBoxes(boxes, false)) {
                return;
            }
            for (CQVBox* box : boxes) {
                // Boxes without a position are skipped.
                if (XChPosition* position = box->GetPosition()) {
                    function(position);
                }
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace nsFind
