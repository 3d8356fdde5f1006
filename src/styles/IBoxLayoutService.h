#pragma once

#include <cstdint>

#include "styles/IL6BoxLayout.h"
#include "styles/ILSBoxLayout.h"

namespace ywx {
class CDataCached;
class CDataFactory;
class CL6PosStyle;
}  // namespace ywx

namespace ywxl6 {

// The project's box content layout service: it fits a box's instance of the default layout to
// the layout the box's style names, copies layouts and converts them from and to the legacy
// box layout. The box layer registers it at start-up.
class IBoxLayoutService {
public:
    virtual void ApplyLayout(ILSBoxLayout* instance, ILSBoxLayout* layout, int32_t flag) = 0;
    // Applies an added field (add) or a deleted field definition, profile or criteria object
    // to the layouts that the position style names (field bits 1 and 2): each changed layout
    // is replaced in the style by a changed copy. Answers the bits of the replaced layouts;
    // firstKey and secondKey receive the cell keys where an added field went (-1 for none).
    virtual int32_t FindLayoutItemPosition(ywx::CL6PosStyle* /*posStyle*/, ywx::XObj* /*object*/,
                                           bool /*add*/, int32_t* firstKey, int32_t* secondKey)
    {
        if (firstKey) {
            *firstKey = -1;
        }
        if (secondKey) {
            *secondKey = -1;
        }
        return 0;
    }
    // The box content layout made from a legacy layout record (type -19); false when none.
    virtual bool ConvertLegacyLayout(ywx::CDataCached* /*legacy*/, ywx::XPtr<ILSBoxLayout>* /*out*/)
    {
        return false;
    }
    // A normalised copy of a layout, made as a new layout object (type 4010) of the factory;
    // null when no copy could be made.
    virtual ywx::XPtr<ILSBoxLayout> MakeLayoutCopy(ywx::CDataFactory& /*factory*/,
                                                   ywx::XObj* /*source*/)
    {
        return nullptr;
    }
    // When a normalised copy of the layout (Clone, then its empty rows and columns removed)
    // would hold exactly what the layout holds, takes up the id that copy would take from its
    // factory and answers true: a caller that only compares or copies the copy may use the
    // layout itself. Otherwise changes nothing and answers false.
    virtual bool TakeUpUnchangedCopy(ILSBoxLayout* /*layout*/) { return false; }
    // The same for a layout that is itself a record filed in its factory (a layout read once
    // and given to many boxes): its normalised copy would hold what it holds, so the copy
    // would intern to the record the layout itself interns to. Takes up the id the copy would
    // take and answers true; otherwise changes nothing and answers false.
    virtual bool TakeUpCopyOfFiled(ILSBoxLayout* /*layout*/) { return false; }
    // The legacy layout (the older box layout) that shows what a box content layout shows, for
    // files older than box content layouts; false when none can be made.
    virtual bool ConvertToLegacyLayout(ILSBoxLayout* /*layout*/,
                                       ywx::XPtr<ywxls::ILSBoxLayout>* out)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    // The id of the nearest field shown above the cell of the key in its column; -1 for none.
    virtual int32_t GetFieldIdAt(ILSBoxLayout* /*layout*/, int32_t /*cellKey*/) { return -1; }
    // How many items of the layout show the field definition, profile or criteria object.
    virtual int32_t CountItemsShowing(ILSBoxLayout* /*layout*/, ywx::XObj* /*object*/) { return 0; }

protected:
    ~IBoxLayoutService() = default;
};

inline IBoxLayoutService*& BoxLayoutServiceSlot()
{
    static IBoxLayoutService* service = nullptr;
    return service;
}

// Answers the service registered before.
inline IBoxLayoutService* SetBoxLayoutService(IBoxLayoutService* service)
{
    IBoxLayoutService* old = BoxLayoutServiceSlot();
    BoxLayoutServiceSlot() = service;
    return old;
}

}  // namespace ywxl6
