#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CSummaryItemStyle;
class CSummaryStyle;

// One line of a summary: the field definition of its id, with a label and a value look.
class XChSummaryItem : public virtual XObj {
public:
    virtual int32_t GetId() = 0;
    // The line's own style (kind 58) for the fields of the record's mask; false, with the mask
    // 0, when nothing was filled.
    virtual bool GetSummaryItemStyle(CSummaryItemStyle& style) = 0;

protected:
    ~XChSummaryItem() override = default;
};

// A summary definition: the ordered lines of the Summary panel. The defaults here answer for an
// object that is no summary: nothing.
class XChSummary : public virtual XObj {
public:
    // The summary's own style (kind 57) for the fields of the record's mask.
    virtual bool GetSummaryStyle(CSummaryStyle& style);
    virtual void GetItems(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }
    // Places the line of the id (-1: a new one with the next free id) before the given line (at
    // the end without one), making it when the summary has none; one undoable step.
    virtual bool InsertItem(XPtr<XChSummaryItem>* out, int32_t /*id*/, XChSummaryItem* /*before*/)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }

protected:
    ~XChSummary() override = default;
};

}  // namespace ywx
