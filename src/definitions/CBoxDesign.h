#pragma once

#include <cstdint>

#include "definitions/CDesignItem.h"
#include "definitions/CDesignMap.h"
#include "definitions/XChEasyDesign.h"

namespace ywx {

// A named box design (type -15): how a box looks, as a box-level list and one list per field
// (or per profile item, or the fixed lists of a restriction of the project). It keeps its lists
// in step with the field definitions and profile items that come and go. A design of the
// project's own collection makes a field's list when it is first asked for it: a project of
// many designs and many fields would otherwise hold an empty list for every pair.
class CBoxDesign : public CDesignMap {
public:
    // The creator of type -15: a position design under a chart, a box design elsewhere.
    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);
    // Binds the creators of box and easy designs and the makers of the project's default maps
    // and of a chart's sub-chart design; once, at start-up.
    static void BindCreators();

    CBoxDesign(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeBoxDesign; }
    bool HasName() override { return CDataTNamed::HasName(); }
    void GetDisplayName(QString& out) override { CDataTNamed::GetDisplayName(out); }
    bool GetName(XVariant& out) override { return CDataTNamed::GetName(out); }
    void SetName(const XVariant& value) override { CDataTNamed::SetName(value); }
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnObjectCreated(CDataUnknown* object) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;

protected:
    int32_t DesignId() override { return CDataUnknown::GetId(); }
    ~CBoxDesign() override = default;

protected:
    CDesignList* ListOnDemand(int32_t id) override;

private:
    // Whether the design makes the list of a field only when it is first asked for it.
    bool FieldListsOnDemand();
    void MakeLists();
    // Takes the object out of the box content layout (unlink) or puts it in (link).
    void LinkObject(CDataUnknown* object, bool unlink);
    // The field linked into a cell takes the text look of the field shown above it.
    void PassTextLook(int32_t fieldId, int32_t aboveId);
};

// A design item with a project-wide identity (type -16): the item of every design list of a
// project-level box design or a restriction.
class CEasyDesign : public CDesignItem, public XChEasyDesign {
public:
    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CEasyDesign(CDataUnknown* owner, int32_t id) : CDesignItem(owner, id) {}

    // XChEasyDesign
    bool GetDesignItemStyle(CDesignItemStyle& style) override
    {
        return CDesignItem::GetDesignItemStyle(style);
    }
    int64_t GetStorageKey() override;
    int32_t GetId() override { return CDataUnknown::GetId(); }

    int32_t GetTypeCode() override { return kTypeEasyDesign; }
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void OnObjectDeleted(CDataUnknown* object) override;

protected:
    ~CEasyDesign() override = default;
};

// Whether objects of the type can be linked into a box content layout: field definitions,
// profiles and criteria.
bool IsLayoutLinkable(CDataUnknown* object);

// Runs the layout service's placing or removing of an object over the box content layouts of a
// kind-51 property; answers whether a layout changed, with the cell the object went to (row in
// the high 16 bits, column in the low 16 bits; -1 for none) and the layout that reported it.
bool PlaceInBoxLayouts(XProperty& positionStyle, CDataUnknown* object, bool place, int32_t& cell,
                       ywxl6::ILSBoxLayout** cellLayout);

}  // namespace ywx
