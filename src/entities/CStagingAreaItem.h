#pragma once

#include <QString>
#include <cstdint>

#include "core/ObjectContainers.h"
#include "definitions/CDataTNamed.h"
#include "model/XChStagingAreaItem.h"

namespace ywx {

// Property ids of a staging-area item. They are stored in files and undo records.
enum EStagingAreaItemProperty : int32_t {
    kStagingPropPerson = 26,
    kStagingPropValue1 = 36,
    kStagingPropValue2 = 52,
};

// A person set aside in a hierarchy's staging area (type 4008): an entry of a small tree whose
// top items the hierarchy owns and whose other items their parent items own, in display order.
// A person stands in at most one item per hierarchy.
class CStagingAreaItem final : public XChStagingAreaItem, public CDataTNamed {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    // XChStagingAreaItem
    CDataUnknown* GetItemHierarchy() override { return m_hierarchy; }
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetPerson(XPtr<XChPerson>& out) override;
    bool GetParent(XPtr<XChStagingAreaItem>& out) override;
    bool SetParent(XChStagingAreaItem* parent) override;
    bool MoveBefore(XChStagingAreaItem* sibling) override;
    bool FindChild(int32_t id, XPtr<XChStagingAreaItem>& out) override;
    void GetChildren(XPtr<XIterator>& out) override;
    bool CreateChild(XPtr<XChStagingAreaItem>& out) override;
    bool GetHierarchy(XPtr<XChHierarchy>& out) override;

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

    // Data object
    int32_t GetTypeCode() override { return kTypeStagingAreaItem; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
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
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;
    int32_t GetPropIds(const int32_t** kinds) override;

    CDataUnknown* Person() const { return m_person.Get(); }
    int32_t Value1() const { return m_value1; }
    int32_t Value2() const { return m_value2; }
    const std::vector<CStagingAreaItem*>& Children() const { return m_children.Items(); }
    size_t ChildCount() const { return m_children.Size(); }

private:
    CStagingAreaItem(CDataUnknown* owner, int32_t id);
    ~CStagingAreaItem() override;

    int32_t SetPerson(int32_t id);
    int32_t SetValue(int32_t propertyId, int32_t& member, int32_t value);
    int32_t MoveChild(int32_t code, const void* value);
    int32_t ChangeOwner(CDataUnknown* owner);
    void NotifyIndex();
    // Removes every item below, the deepest first, so that no removal reaches further down.
    void RemoveDescendants();

    CIdList<CStagingAreaItem> m_children;
    XPtr<CDataUnknown> m_person;
    CDataUnknown* m_hierarchy = nullptr;
    int32_t m_value1 = 0;
    int32_t m_value2 = 0;
};

}  // namespace ywx
