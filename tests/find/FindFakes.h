/*
 * Fakes for the two interfaces a search works against, its settings container and its callback,
 * with a helper that puts fields on a design layout. A test fills the public members, runs the
 * search and then reads what was recorded, above all the log, which keeps the order of the calls
 * written to it. The position and sub-chart pointers are not owned, so their targets must stay
 * alive while a fake is in use.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

#include "app/FindCallback.h"
#include "boxes/CL6Root.h"
#include "core/CDataFactory.h"
#include "entities/XChSubChart.h"
#include "find/IFindSettingsContainer.h"
#include "model/XChPosition.h"
#include "styles/ILSCell.h"
#include "styles/ILSItem.h"

namespace qvtest {

// The settings of a find window without the window.
class CFindFakeContainer final : public nsFind::IFindSettingsContainer {
public:
    nsFind::IFindHolder* GetHolder() override { return nullptr; }
    std::shared_ptr<nsFind::CommonSettings> GetCommonSettings() override { return common; }
    std::shared_ptr<nsFind::ReplaceSettings> GetReplaceSettings() override { return replace; }
    std::shared_ptr<nsFind::AdvancedSettings> GetAdvancedSettings() override { return advanced; }
    void SetHeight(int height) override { heights.push_back(height); }

    std::shared_ptr<nsFind::CommonSettings> common = std::make_shared<nsFind::CommonSettings>();
    // Built on common, so common has to be declared above it: members are initialised in
    // declaration order.
    std::shared_ptr<nsFind::ReplaceSettings> replace =
        std::make_shared<nsFind::ReplaceSettings>(common);
    std::shared_ptr<nsFind::AdvancedSettings> advanced =
        std::make_shared<nsFind::AdvancedSettings>(common);
    std::vector<int> heights;
};

// A view's side of a search that writes down what it is asked. The positions it walks are its
// list for every area; the sub-chart it shows is only compared, never followed.
class CFindFakeCallback final : public nsFind::IFindCallback {
public:
    ywx::XChSubChart* GetSearchChart() override { return shown; }
    void ShowMatch(ywx::XObj* /*match*/, int first, int second) override
    {
        log << QStringLiteral("match %1 %2").arg(first).arg(second);
    }
    void GoToPosition(ywx::XChPosition* position) override
    {
        goneTo.push_back(position);
        log << QStringLiteral("go");
    }
    void ResetFound() override
    {
        found.clear();
        log << QStringLiteral("reset");
    }
    // Keeps the first of repeated finds and writes no log line, so the count logged by SelectFound
    // is of distinct positions.
    void AddFound(ywx::XChPosition* position) override
    {
        for (ywx::XChPosition* held : found) {
            if (held == position) {
                return;
            }
        }
        found.push_back(position);
    }
    void SelectFound() override
    {
        // The found positions replace the former selection. The log takes its count from selected,
        // since found is empty by then.
        selected = found;
        found.clear();
        log << QStringLiteral("select %1").arg(selected.size());
    }
    void BeginEditGroup() override { log << QStringLiteral("begin"); }
    void EndEditGroup() override { log << QStringLiteral("end"); }
    bool AskUser(int question) override
    {
        // The question is recorded even without an answer in the queue; an empty queue means no.
        asked.push_back(question);
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ForEachPosition(int area, const PositionFunction& function) override
    {
        areas.push_back(area);
        // The loop runs over the live list, so function must not add to positions or remove from
        // it.
        for (ywx::XChPosition* position : positions) {
            function(position);
        }
    }

    ywx::XChSubChart* shown = nullptr;
    std::vector<ywx::XChPosition*> positions;
    std::vector<ywx::XChPosition*> goneTo;
    std::vector<ywx::XChPosition*> found;
    std::vector<ywx::XChPosition*> selected;
    std::vector<int> asked;
    std::deque<bool> answers;
    std::vector<int> areas;
    QStringList log;
};

// A sub-chart that is only compared and held, never asked anything.
class CFindFakeSubChart final : public ywx::CObj, public ywx::XChSubChart {};

// Gives a design layout one body column that shows the fields, one a row, in the order given.
inline bool PlaceFindFields(ywx::CL6Root& layout, const std::vector<int32_t>& fieldIds)
{
    ywx::CDataFactory::CQuietScope quiet(*layout.GetDataFactory());
    layout.BuildPalette(true);
    // The last two counts are the body's rows and columns: three fields give 0, 0, 3, 1.
    const int32_t counts[4] = {0, 0, static_cast<int32_t>(fieldIds.size()), 1};
    layout.ReadProperty(ywx::CL6Root::kPropCounts, counts, 4);
    bool placed = true;
    for (size_t row = 0; row < fieldIds.size(); ++row) {
        ywx::XPtr<ywxl6::ILSItem> item;
        ywx::XPtr<ywxl6::ILSCell> cell;
        // placed comes last, so a failed field does not stop later ones from being placed, yet the
        // result stays false. The tests before it stop at a null item or cell before it is used.
        placed = layout.FindItem(fieldIds[row], &item) && item &&
                 layout.GetCell(static_cast<int32_t>(row), 0, &cell) && cell &&
                 cell->InsertItem(0, item.Get(), nullptr) && placed;
    }
    // Reached also after a failed field, as the loop has no early return.
    layout.BuildPalette(false);
    return placed;
}

}  // namespace qvtest
