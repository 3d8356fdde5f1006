#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywxls {
class ILSBoxLayout;
}

namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {

class XLocaleInfo;
class XProperty;

// What the defaults of new style properties take from the project that will own them: the
// entries at key 0 of its default tables, a box content layout made for a new position, and the
// user's regional settings. The project implements it; every answer may be missing.
class XStyleDefaultsSource : public virtual XObj {
public:
    // The default tables whose entry 0 writes a whole style property.
    enum EValueTable : int {
        kTableBoxLayout,     // the box-layout service: the page settings of a sub-chart
        kTableAmountFormat,  // the number format of amount fields
        kTableMoneyFormat,   // the currency format of money fields
    };

    // The project's default picture (entry 0 of its picture table); null when it has none.
    virtual XPtr<XObj> GetDefaultPicture() = 0;

    // Has entry 0 of the table write its values into the property (handed to it wrapped in an
    // object variant). False, with the property left as it was, when the table has no entry 0.
    virtual bool FillFromDefaultTable(EValueTable table, XProperty* property) = 0;

    // Entry 0 of the older box-layout table; null when there is none.
    virtual XPtr<ywxls::ILSBoxLayout> GetDefaultLegacyBoxLayout() = 0;

    // A new box content layout for a position: a copy of the box-layout service's default layout,
    // made in the project and shared through its value cache. Null when it cannot be made.
    virtual XPtr<ywxl6::ILSBoxLayout> MakeDefaultPositionLayout() = 0;

    // The locale service of the project's host; null when the host offers none.
    virtual XLocaleInfo* GetLocaleInfo() = 0;

protected:
    ~XStyleDefaultsSource() override = default;
};

}  // namespace ywx
