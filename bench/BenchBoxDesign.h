#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "BenchGui.h"
#include "boxes/CL6Root.h"
#include "core/CProject.h"
#include "definitions/XChFieldDef.h"
#include "styles/ILSCell.h"

namespace qvbench {

// The shape of the box design MakeBoxDesign builds.
constexpr int32_t kDesignRows = 2;
constexpr int32_t kDesignColumns = 3;
constexpr int32_t kDesignStripRows = 1;

// Fields measure their text, which needs a GUI application; made once, on first use.
inline void EnsureGuiApp()
{
    EnsureGuiApplication();
}

// A box design with the given counts (header rows, footer rows, rows, columns) and one new field
// in each of the cells, given as (row, column); merge, when given, joins cells before the fields
// go in. Null when the design cannot be made.
inline ywx::XPtr<ywx::CL6Root> MakeFieldDesign(ywx::CProject& project, const int32_t (&counts)[4],
                                               std::span<const std::pair<int32_t, int32_t>> cells,
                                               void (*merge)(ywx::CL6Root&) = nullptr)
{
    // The layout offers the fields that exist when it is made.
    std::vector<int32_t> ids;
    for (size_t i = 0; i < cells.size(); ++i) {
        ywx::XPtr<ywx::XChFieldDef> field;
        project.CreateFieldDef(&field, -1);
        if (!field) {
            return {};
        }
        ids.push_back(field->GetId());
    }
    ywx::XPtr<ywx::CL6Root> layout;
    if (!ywx::CreateLayout(&project, layout)) {
        return {};
    }
    layout->ReadProperty(ywx::CL6Root::kPropCounts, counts, 4);
    if (merge) {
        merge(*layout);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        ywx::XPtr<ywxl6::ILSItem> item;
        ywx::XPtr<ywxl6::ILSCell> target;
        if (!layout->FindItem(ids[i], &item) ||
            !layout->GetCell(cells[i].first, cells[i].second, &target) || !target ||
            !target->InsertItem(0, item.Get(), nullptr)) {
            return {};
        }
    }
    return layout;
}

// A box design of 2 rows by 3 columns with a header and a footer row; the first two cells of
// row 0 are merged. Fields fill the body cells and the left halves of both strips. Null when
// the design cannot be made.
inline ywx::XPtr<ywx::CL6Root> MakeBoxDesign(ywx::CProject& project)
{
    static constexpr std::pair<int32_t, int32_t> kCells[] = {{0, 0}, {0, 2},  {1, 0}, {1, 1},
                                                             {1, 2}, {0, -4}, {0, -2}};
    const int32_t counts[4] = {kDesignStripRows, kDesignStripRows, kDesignRows, kDesignColumns};
    return MakeFieldDesign(project, counts, kCells,
                           [](ywx::CL6Root& layout) { layout.AddMergeRect(0, 0, 2, 1); });
}

// A box design of one row of two fields. Null when the design cannot be made.
inline ywx::XPtr<ywx::CL6Root> MakeTwoFieldDesign(ywx::CProject& project)
{
    static constexpr std::pair<int32_t, int32_t> kCells[] = {{0, 0}, {0, 1}};
    const int32_t counts[4] = {0, 0, 1, 2};
    return MakeFieldDesign(project, counts, kCells);
}

}  // namespace qvbench
