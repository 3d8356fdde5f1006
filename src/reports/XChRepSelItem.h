#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CTextStyle;
class XChFieldDef;

// A column of a report: a selected field with its text style and width.
class XChRepSelItem : public virtual XObj {
public:
    // The field of the column's id (empty for a negative id or when there is none); answers
    // the id.
    virtual int32_t GetFieldDef(XPtr<XChFieldDef>& out) = 0;
    virtual bool GetTextStyle(CTextStyle& style) = 0;

protected:
    ~XChRepSelItem() override = default;
};

}  // namespace ywx
