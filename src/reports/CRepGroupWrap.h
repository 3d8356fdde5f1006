#pragma once

#include <cstdint>
#include <map>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "reports/ReportProperties.h"
#include "styles/CRepGroupStyle.h"
#include "styles/CTextStyle.h"

namespace ywx {

class CProject;
class CFieldOrder;
class XChFieldDef;
class XChRepGroupItem;

// A plain copy of one grouping level of a report, for the packed report list: the group
// settings, the field, the heading text style and, per summary kind, a text style and the set
// of fields summed.
class CRepGroupWrap final : public CObj, public CRepGroupStyle {
public:
    // One summary kind: its line's text style and the fields it sums, ordered by field id so
    // that the bytes written do not depend on where fields live in memory.
    struct SSummaryBlock {
        CTextStyle style{0};
        std::map<int32_t, XPtr<XChFieldDef>> fields;
    };

    // A level with the default settings and text styles of a project's new level; with no
    // project, nothing but empty records.
    CRepGroupWrap(CProject* project, int32_t itemGroupId);
    // The copy of a report's level.
    explicit CRepGroupWrap(XChRepGroupItem& item);

    // Writes the copy into the level: settings, heading text style, and the summaries of the
    // four kinds with their fields and text styles.
    void ApplyToItem(CProject& project, XChRepGroupItem& item, const CFieldOrder& order);

    // 0, or kItemWithoutField for a level without a field whose item has that id.
    int32_t itemGroupId = 0;
    XPtr<XChFieldDef> field;
    CTextStyle heading{0};
    SSummaryBlock blocks[kSummaryKindCount];
};

}  // namespace ywx
