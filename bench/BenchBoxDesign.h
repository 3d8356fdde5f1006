#pragma once

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "boxes/CL6Root.h"
#include "core/CProject.h"
#include "definitions/XChFieldDef.h"
#include "styles/ILSCell.h"

namespace qvbench {

// The shape of the box design MakeBoxDesign builds.
constexpr int32_t kDesignRows = 2;
constexpr int32_t kDesignColumns = 3;
constexpr int32_t kDesignStripRows = 1;

// A box design of 2 rows by 3 columns with a header and a footer row; the first two cells of
// row 0 are merged. Fields fill the body cells and the left halves of both strips. Null when
// the design cannot be made.
inline ywx::XPtr<ywx::CL6Root> MakeBoxDesign(ywx::CProject& project)
{
    const std::pair<int32_t, int32_t> cells[] = {{0, 0}, {0, 2},  {1, 0}, {1, 1},
                                                 {1, 2}, {0, -4}, {0, -2}};
    // The layout offers the fields that exist when it is made.
    std::vector<int32_t> ids;
    for (size_t i = 0; i < std::size(cells); ++i) {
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
    const int32_t counts[4] = {kDesignStripRows, kDesignStripRows, kDesignRows, kDesignColumns};
    layout->ReadProperty(ywx::CL6Root::kPropCounts, counts, 4);
    layout->AddMergeRect(0, 0, 2, 1);
    for (size_t i = 0; i < std::size(cells); ++i) {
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

}  // namespace qvbench
