/*
 * Reads and writes styles, layout nodes and profiles of model objects for the box content code.
 * The functions are independent of one another and keep no state; a lookup that finds nothing
 * answers false, zero or null.
 */
#include "boxes/LayoutHelpers.h"

#include <vector>

#include "core/TypedLookups.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "core/XVariant.h"
#include "definitions/BoxLayoutQueries.h"
#include "entities/XChDrawingLegendItem.h"
#include "model/ModelSupport.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/ILSItem.h"
#include "styles/XPropT.h"

namespace ywx {

bool QueryLayoutInfo(XObj* object, XPtr<ywxl6::ILSItem>* out)
{
    ywxl6::ILSItem* item = object ? object->AsLayoutItem() : nullptr;
    if (!item) {
        return XQueryFail(out);
    }
    // A caller that only wants to know whether there is a node passes no out.
    if (out) {
        *out = XPtr<ywxl6::ILSItem>(item);
    }
    return true;
}

void InitValueArray(XVariant& value, int32_t count, const double* source)
{
    // A negative count would become a huge size in the cast below.
    if (count < 0) {
        count = 0;
    }
    if (source) {
        value.SetDoubleArray(count, source);
        return;
    }
    const std::vector<double> zeros(static_cast<size_t>(count), 0.0);
    value.SetDoubleArray(count, zeros.data());
}

namespace {

// The class of the record decides: answered is set once it matches R, while the return value tells
// whether the style was read.
template <class R>
bool TryOne(XObj* object, CStyle* record, int32_t kind, bool& answered)
{
    auto* typed = dynamic_cast<R*>(record);
    if (!typed) {
        return false;
    }
    answered = true;
    return XObjectGetStyle(object, *typed, kind);
}

}  // namespace

// True means that the record's class is a known one and the object was asked, not that a style was
// found: a shadow record for an object without a shadow still gives true.
bool TryGetStyleOfKind(XObj* object, CStyle* record, int32_t kind)
{
    bool answered = false;
    TryOne<CL6BoxLayoutStyle>(object, record, kind, answered) ||
        TryOne<CL6ItemStyle>(object, record, kind, answered) ||
        TryOne<CTextStyle>(object, record, kind, answered) ||
        TryOne<CShadowStyle>(object, record, kind, answered);
    return answered;
}

bool SetL6BoxLayoutStyle(CDataUnknown* object, const CStyle* record, int32_t kind)
{
    const auto* layout = dynamic_cast<const CL6BoxLayoutStyle*>(record);
    if (!layout) {
        return false;
    }
    XPtr<XProperty> property;
    // The kind decides the property's class, so a kind that does not carry a box layout record
    // ends below with the object untouched.
    auto* typed = CreateProperty(&property, kind)
                      ? dynamic_cast<XPropT<CL6BoxLayoutStyle>*>(property.Get())
                      : nullptr;
    if (!typed || !object) {
        return false;
    }
    typed->GetRecord().CopyFrom(*layout);
    typed->SetMask(layout->mask);
    object->SetStyle(property.Get());
    return true;
}

XPtr<XObj> FindReplacementProfile(CDataUnknown* chart, XObj* excluded)
{
    XProject* project = ProjectOf(chart);
    if (!project) {
        return nullptr;
    }
    XPtr<XIterator> profiles;
    project->GetProfiles(&profiles);
    XPtr<XObj> next;
    while (profiles && profiles->Next(next)) {
        CProfileStyle options(CProfileStyle::kMaskOption2);
        // A profile counts as hidden only when its options were read and the mask marks them as
        // present; one without them can be chosen.
        const bool hidden = XObjectGetStyle(next.Get(), options, kPropProfileStyle) &&
                            (options.mask & CProfileStyle::kMaskOption2) &&
                            (options.profileOptions & CProfileStyle::kOptionHidden);
        if (!hidden && next.Get() != excluded) {
            return next;
        }
        next.ResetObjectPtr();
    }
    return nullptr;
}

uint32_t GetSetFieldsMask(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    CDesignItemStyle style(CDesignItemStyle::kMaskPropFields);
    // The null test has to come first, as the style lookup dereferences data.
    if (!data || !GetTypedStyle(*data, style, kPropDesignItemStyle, 0) ||
        !(style.mask & CDesignItemStyle::kMaskPropFields)) {
        return 0;
    }
    return static_cast<uint32_t>(style.propFields);
}

bool GetLegendItem(XObj* held, XPtr<XChDrawingLegendItem>& out)
{
    // The assignment also drops whatever out held before.
    out = XPtr<XChDrawingLegendItem>::Cast(held);
    return static_cast<bool>(out);
}

}  // namespace ywx
