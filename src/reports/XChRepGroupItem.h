#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CRepGroupStyle;
class CTextStyle;
class XChFieldDef;
class XChRepSummary;

// A grouping level of a report: rows are grouped by its field; it carries its grouping
// settings, a heading text style and up to four summaries.
class XChRepGroupItem : public virtual XObj {
public:
    // The field of the level's id (empty for a negative id or when there is none); answers the
    // id.
    virtual int32_t GetFieldDef(XPtr<XChFieldDef>& out) = 0;
    // The settings of the fields the record's mask names; false with the mask cleared when the
    // level has none.
    virtual bool GetGroupStyle(CRepGroupStyle& style) = 0;
    virtual bool GetTextStyle(CTextStyle& style) = 0;
    // The summaries in ascending id order.
    virtual bool GetSummaries(XPtr<XIterator>& out) = 0;
    virtual bool FindSummary(int32_t id, XPtr<XChRepSummary>& out) = 0;
    // The summary of the id, created when the level has none; false when none came of it.
    virtual bool GetSummary(int32_t id, XPtr<XChRepSummary>& out) = 0;

protected:
    ~XChRepGroupItem() override = default;
};

}  // namespace ywx
