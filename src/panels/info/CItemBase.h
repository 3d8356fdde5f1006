#pragma once

#include <cstdint>
#include <memory>

#include "panels/info/CFieldDef.h"
#include "styles/CTextStyle.h"

namespace Report {

// What groups and columns of a report share: a field and a text style.
class CItemBase {
public:
    virtual ~CItemBase() = default;
    // The field id; with out, the field reference goes there.
    virtual int32_t GetField(std::shared_ptr<CFieldDef>* out) = 0;
    virtual bool GetTextStyle(ywx::CTextStyle& style) = 0;
};

}  // namespace Report
