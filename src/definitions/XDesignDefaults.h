#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "definitions/XChDesignItem.h"

namespace ywx {

class CDataUnknown;

// The design map of a project that holds the default properties per field category (id -48).
class XFieldCtgDefaults : public virtual XObj {
public:
    // Key of the category that holds the defaults of every field.
    static constexpr int32_t kAllFieldsKey = -1;

    // The default shown value (value 1 of the field-value style) of a field category; false
    // when the category sets none.
    virtual bool GetDefaultFieldValue(int32_t /*categoryKey*/, XVariant& /*out*/) { return false; }

protected:
    ~XFieldCtgDefaults() override = default;
};

// The design map of a project that holds the default properties per drawing kind (id -36).
class XDrawingDefaults : public virtual XObj {
public:
    // The design list of a drawing kind and the item of a drawing kind.
    virtual bool GetDesignList(int32_t /*drawingKind*/, XPtr<XObj>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    virtual bool GetDesignItem(int32_t /*drawingKind*/, XPtr<XObj>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // The default item of a style kind for a drawing kind; false when the kind has none.
    virtual bool GetDefaultItem(int32_t /*drawingKind*/, int32_t /*styleKind*/,
                                XPtr<XChDesignItem>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // The format record of index 0, 1 or 2 of that item; false when it holds none.
    virtual bool GetDefaultRecord(int32_t /*drawingKind*/, int32_t /*styleKind*/, int /*index*/,
                                  XPtr<CDataCached>& out)
    {
        out.ResetObjectPtr();
        return false;
    }

protected:
    ~XDrawingDefaults() override = default;
};

// Ids of the two design maps that every project keeps.
constexpr int32_t kFieldCtgDefaultsId = -48;
constexpr int32_t kDrawingDefaultsId = -36;

// Makes one of the project's design maps (ids above) under the project, not yet attached; on
// success out holds the only reference.
using DesignDefaultsMaker = bool (*)(CDataUnknown* project, int32_t id, XPtr<CDataUnknown>& out);

inline DesignDefaultsMaker& DesignDefaultsMakerSlot()
{
    static DesignDefaultsMaker maker = nullptr;
    return maker;
}

// Installed once at start-up by the design maps; answers the maker installed before.
inline DesignDefaultsMaker SetDesignDefaultsMaker(DesignDefaultsMaker maker)
{
    const DesignDefaultsMaker old = DesignDefaultsMakerSlot();
    DesignDefaultsMakerSlot() = maker;
    return old;
}

inline bool MakeDesignDefaults(CDataUnknown* project, int32_t id, XPtr<CDataUnknown>& out)
{
    out.ResetObjectPtr();
    const DesignDefaultsMaker maker = DesignDefaultsMakerSlot();
    return maker && maker(project, id, out) && out;
}

}  // namespace ywx
