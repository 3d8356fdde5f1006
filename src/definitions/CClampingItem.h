#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "definitions/XChClamping.h"
#include "undo/CDataHolded.h"

namespace ywx {

class CDesignItem;
class CDesignList;
class CProfile;

// Property ids of a restriction item. They are stored in files and undo records.
enum EClampingItemProperty : int32_t {
    kClampingItemPropFlag = 16,         // byte; bit 0x1 switches the rule on
    kClampingItemPropLineMask = 36,     // the box line style's field mask
    kClampingItemPropLineRecord1 = 58,  // the box line style's three record ids
    kClampingItemPropLineRecord2 = 74,
    kClampingItemPropLineRecord3 = 90,
    kClampingItemPropPlaceLast = 108,  // no value: the item goes to the end of its set
};

// One rule (type -52): the criteria of its id, the reference group that shows it, a switch and
// the design its matter makes: a box design for a chart's rules, one list per profile item for a
// profile's, fixed lists for the project's, a list of branch arrangements for a hierarchy's.
class CClampingItem final : public XChClampingItem, public CDataHolded {
public:
    // What a rule's design holds, decided by where the rule stands.
    class IItemMatter {
    public:
        virtual ~IItemMatter() = default;
        // The style kinds the design list of the id may hold.
        virtual std::vector<int32_t> GetListKinds(int32_t listId) = 0;
        // Makes the design and its first items; false when it cannot.
        virtual bool CreateDesign() = 0;
        virtual void OnObjectCreated(CDataUnknown* /*object*/) {}
        virtual void OnFieldWordChanged(XChFieldDef* /*fieldDef*/, uint32_t /*oldWord*/) {}
        // The design made the list of a field when it was first asked for it.
        virtual void OnFieldListMade(CDesignList* /*list*/, XChFieldDef* /*fieldDef*/) {}
    };

    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CClampingItem(CDataUnknown* owner, int32_t id);

    // XChClampingItem
    void InitFrom(XObj* source) override;
    bool GetExpGroup(XPtr<XChExpGroup>& out) override;
    bool GetBoxDesign(XPtr<XChBoxDesign>& out) override;
    bool GetDesignList(XPtr<XChDesignList>& out) override;

    // XObject
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeClampingItem; }
    // The name of a rule, as a data object sees it, is its switch.
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void OnObjectCreated(CDataUnknown* object) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;

    uint8_t Flag() const { return m_flag; }
    CDataUnknown* Design() const { return m_design.Get(); }
    CDataUnknown* RefGroup() const { return m_refGroup.Get(); }
    IItemMatter* Matter() const { return m_matter.get(); }
    // The kinds a design list of the item's design may hold; none without a matter.
    std::vector<int32_t> ListKinds(int32_t listId);
    // The line style item (kind 2) of the box design's box-level list; null for none.
    CDesignItem* LineStyleItem() const;

private:
    ~CClampingItem() override;

    void SetFlag(uint8_t flag);
    void TellCharts();
    std::unique_ptr<IItemMatter> ChooseMatter();

    uint8_t m_flag = 0;
    XPtr<CDataUnknown> m_refGroup;
    XPtr<CDataUnknown> m_design;
    std::unique_ptr<IItemMatter> m_matter;
};

// Whether the item stands directly under the project, or in a set that applies to the whole
// project (the set of a field definition).
bool AppliesToProject(CDataUnknown* item);

// The first owner (the object itself first) that is a restriction set; null for none.
CDataUnknown* FindOwningClamping(CDataUnknown* object);

}  // namespace ywx
