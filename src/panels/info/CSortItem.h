#pragma once

#include <cstdint>
#include <memory>

#include "core/XPtr.h"
#include "panels/info/CFieldDef.h"
#include "reports/XChRepSortItem.h"

namespace Report {

// A sort key of a report after its group keys: over a chart report's sort item, or from a
// predefined definition.
class CSortItem {
public:
    explicit CSortItem(ywx::XChRepSortItem* item);
    CSortItem(bool descending, std::shared_ptr<CFieldDef> field);

    // A chart key without a field definition leaves out as it was.
    int32_t GetField(std::shared_ptr<CFieldDef>* out);
    bool IsDescending();

private:
    bool m_descending = false;
    std::shared_ptr<CFieldDef> m_field;
    ywx::XPtr<ywx::XChRepSortItem> m_item;
};

}  // namespace Report
