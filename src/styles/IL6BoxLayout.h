#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywxl6 {

// The newer box content layout (the layout root of a box design) as the style records see it. The
// box content layout implements it; the records only hold layouts and ask them for equality.
class ILSBoxLayout : public virtual ywx::XObj {
public:
    // Whether the other layout has the same content; false for null.
    virtual bool IsEqual(ILSBoxLayout* other) = 0;
    // A copy of the layout, to be held by a style property; false when none can be made.
    virtual bool CopyLayout(ywx::XPtr<ILSBoxLayout>* out)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    // A new instance of the layout, which a box shows; false when none can be made.
    virtual bool MakeInstance(ywx::XPtr<ILSBoxLayout>* out)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    // Brings the layout into its normal form, so that equal layouts compare equal.
    virtual void Normalize() {}
    // The field definitions the layout shows; false with an empty out pointer when it shows
    // none.
    virtual bool GetFieldDefinitions(ywx::XPtr<ywx::XIterator>* out)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    // The item in the cell at (column, row); rows -4 to -1 are the header and footer bands.
    // False with an empty out pointer for an empty cell.
    virtual bool GetItemAt(int32_t /*column*/, int32_t /*row*/, ywx::XPtr<ywx::XObj>* out)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }

protected:
    ~ILSBoxLayout() override = default;
};

}  // namespace ywxl6
