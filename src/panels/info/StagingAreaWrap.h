#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/XPtr.h"
#include "panels/info/StagingBranchNormalizer.h"

namespace ywx {

class CProject;
class XChHierarchy;
class XChPerson;
class XChPosition;
class XChStagingAreaItem;
class XProperty;

namespace SAWrap {

class HierarchyHolder;
class ItemBase;

// Keys of the nodes: the wrapped object's type code in the high 16 bits, the low 16 bits of its
// id below. Ids past 65535 share a key; the view refuses keys that more than one node has.
constexpr int32_t kStagingItemKeyBase = 0x0FA80000;
constexpr uint32_t kOrphanKeyBase = 0xFFF80000u;
constexpr int32_t kRootKey = 0;
constexpr int32_t kNoObjectKey = -1;
int32_t StagingItemKey(int32_t itemId);
int32_t OrphanKey(int32_t personId);

// What a node wraps: the staging area itself (the root), a parked staging item or a person of
// the scenario without a box. The node delegates everything that depends on it here.
class IContent {
public:
    virtual ~IContent() = default;

    virtual bool AcceptChild(XChStagingAreaItem* child) = 0;
    virtual bool AcceptBefore(XChStagingAreaItem* other) = 0;
    virtual void DetachPerson() = 0;
    virtual bool GetHierarchy(XPtr<XChHierarchy>& out) = 0;
    virtual bool GetPerson(XPtr<XChPerson>& out) = 0;
    virtual XChStagingAreaItem* GetStagingItem() = 0;
    // The project that holds the wrapped object; null for none.
    virtual CProject* GetFactory() = 0;
    virtual int32_t GetKey() = 0;
    virtual bool IsStagingNode() = 0;
    // A new box beside the position: mode 0 below it, 1 before it, 2 after it.
    virtual XPtr<XChPosition> CreatePositionNear(XChPosition* position, int32_t mode) = 0;
    virtual void MovePersonInto(XChPosition* newPosition, XChPosition* target) = 0;
    // Answers whether the new box shows a person afterwards.
    virtual bool CopyPersonInto(XChPosition* newPosition, XChPosition* target) = 0;
    virtual ItemBase* CreateChildNode() = 0;
    virtual bool PlaceBeforeOf(const std::shared_ptr<IContent>& other) = 0;
    virtual bool ConvertToStaging(const std::shared_ptr<IContent>& own, IContent* parent) = 0;
    virtual void Delete() = 0;
    virtual bool MoveUnder(IContent* parent) = 0;
};

// What parked items and orphans share: putting the person into the chart.
class BaseContent : public IContent {
public:
    XPtr<XChPosition> CreatePositionNear(XChPosition* position, int32_t mode) override;
    void MovePersonInto(XChPosition* newPosition, XChPosition* target) override;
    bool CopyPersonInto(XChPosition* newPosition, XChPosition* target) override;
    bool PlaceBeforeOf(const std::shared_ptr<IContent>& /*other*/) override { return false; }
};

// The root: the staging area of the holder's hierarchy.
class HolderContent final : public IContent {
public:
    explicit HolderContent(HierarchyHolder* holder);

    bool AcceptChild(XChStagingAreaItem* child) override;
    bool AcceptBefore(XChStagingAreaItem* /*other*/) override { return false; }
    void DetachPerson() override {}
    bool GetHierarchy(XPtr<XChHierarchy>& out) override;
    bool GetPerson(XPtr<XChPerson>& out) override;
    XChStagingAreaItem* GetStagingItem() override { return nullptr; }
    CProject* GetFactory() override;
    int32_t GetKey() override { return kRootKey; }
    bool IsStagingNode() override { return true; }
    XPtr<XChPosition> CreatePositionNear(XChPosition*, int32_t) override { return {}; }
    void MovePersonInto(XChPosition*, XChPosition*) override {}
    bool CopyPersonInto(XChPosition*, XChPosition*) override { return false; }
    ItemBase* CreateChildNode() override;
    bool PlaceBeforeOf(const std::shared_ptr<IContent>&) override { return false; }
    bool ConvertToStaging(const std::shared_ptr<IContent>&, IContent*) override { return false; }
    void Delete() override {}
    bool MoveUnder(IContent*) override { return false; }

private:
    XPtr<XChHierarchy> m_hierarchy;
    HierarchyHolder* m_holder;
};

// A parked staging item.
class StagingAreaContent final : public BaseContent {
public:
    StagingAreaContent(XChStagingAreaItem* item, ItemBase* owner);

    bool AcceptChild(XChStagingAreaItem* child) override;
    bool AcceptBefore(XChStagingAreaItem* other) override;
    void DetachPerson() override;
    bool GetHierarchy(XPtr<XChHierarchy>& out) override;
    bool GetPerson(XPtr<XChPerson>& out) override;
    XChStagingAreaItem* GetStagingItem() override { return m_item.Get(); }
    CProject* GetFactory() override;
    int32_t GetKey() override;
    bool IsStagingNode() override { return true; }
    ItemBase* CreateChildNode() override;
    bool PlaceBeforeOf(const std::shared_ptr<IContent>& other) override;
    bool ConvertToStaging(const std::shared_ptr<IContent>&, IContent*) override { return false; }
    void Delete() override;
    bool MoveUnder(IContent* parent) override;

private:
    XPtr<XChStagingAreaItem> m_item;
    ItemBase* m_owner;
};

// A person of the hierarchy's scenario that no box and no staging item shows.
class OrphanContent final : public BaseContent {
public:
    OrphanContent(XChPerson* person, XChHierarchy* hierarchy, ItemBase* owner);

    bool AcceptChild(XChStagingAreaItem*) override { return false; }
    bool AcceptBefore(XChStagingAreaItem*) override { return false; }
    void DetachPerson() override;
    bool GetHierarchy(XPtr<XChHierarchy>& out) override;
    bool GetPerson(XPtr<XChPerson>& out) override;
    XChStagingAreaItem* GetStagingItem() override { return nullptr; }
    CProject* GetFactory() override;
    int32_t GetKey() override;
    bool IsStagingNode() override { return false; }
    ItemBase* CreateChildNode() override { return nullptr; }
    bool ConvertToStaging(const std::shared_ptr<IContent>& own, IContent* parent) override;
    void Delete() override;
    bool MoveUnder(IContent*) override { return false; }

private:
    XPtr<XChPerson> m_person;
    XPtr<XChHierarchy> m_hierarchy;
    ItemBase* m_owner;
};

// One node of the staging area's tree. A node owns its children; destroying a node destroys
// its subtree (without descending a call per level) and takes it out of its parent.
class ItemBase {
public:
    ItemBase(XChPerson* person, ItemBase* parent, HierarchyHolder* holder);
    ItemBase(XChStagingAreaItem* item, ItemBase* parent, HierarchyHolder* holder);
    explicit ItemBase(HierarchyHolder* holder);
    ItemBase(const ItemBase&) = delete;
    ItemBase& operator=(const ItemBase&) = delete;
    virtual ~ItemBase();

    virtual void RemoveChild(ItemBase* child);
    // Moves the node under the new parent (null: the root). The model follows: a parked item
    // is re-parented, an orphan is parked first. When the move fails the node goes back where
    // it stood.
    virtual void MoveTo(ItemBase* newParent);
    // Parks the node and its subtree, in pre-order; stops at the first failure.
    virtual bool ConvertToStaging();
    // Puts the node (a parked item) right before a sibling, in the model and here.
    virtual bool MoveBefore(ItemBase* sibling);

    ItemBase* GetParent() const { return m_parent; }
    const std::vector<ItemBase*>& GetChildren() const { return m_children; }
    HierarchyHolder* GetHolder() const { return m_holder; }
    const std::shared_ptr<IContent>& GetContent() const { return m_content; }
    void SetContent(std::shared_ptr<IContent> content) { m_content = std::move(content); }

    bool GetPerson(XPtr<XChPerson>& out) const;
    int32_t GetKey() const;
    bool IsStagingNode() const;
    bool GetHierarchy(XPtr<XChHierarchy>& out) const;
    CProject* GetFactory() const;
    bool IsParentStagingNode() const;
    // The staging-item style (property 62) of the wrapped item; false for another property or
    // without an item.
    bool GetItemStyle(XProperty& property) const;
    void SetItemStyle(XProperty& property) const;
    // Whether the other node is this one or lies below it.
    bool Contains(const ItemBase* other) const;

    class PosBranchNormalizer;
    class OrphanBranchNormalizer;

private:
    friend class HierarchyHolder;
    void Append(ItemBase* parent);

    ItemBase* m_parent = nullptr;
    std::vector<ItemBase*> m_children;
    HierarchyHolder* m_holder = nullptr;
    std::shared_ptr<IContent> m_content;
};

// Reduces staging nodes to the topmost; the walk covers the whole tree from its root.
class StagingAreaBranchNormalizer final : public Utils::BranchNormalizer<ItemBase> {
public:
    using BranchNormalizer::BranchNormalizer;

protected:
    ItemBase* GetStart() override;
    void GetChildren(ItemBase* member, std::vector<ItemBase*>& out) override;
};

// Reduces chart boxes to the topmost; the walk covers the sub-chart of the first box, or only
// its branch when its chart has no sub-chart.
class ItemBase::PosBranchNormalizer final : public Utils::BranchNormalizer<XChPosition> {
public:
    using BranchNormalizer::BranchNormalizer;

protected:
    XChPosition* GetStart() override;
    void GetChildren(XChPosition* member, std::vector<XChPosition*>& out) override;

private:
    // The positions handed out stay alive until the normalizer goes.
    std::vector<XPtr<XChPosition>> m_holds;
};

// Reduces persons to those not linked below another; the walk follows the person links from
// the first person.
class ItemBase::OrphanBranchNormalizer final : public Utils::BranchNormalizer<XChPerson> {
public:
    using BranchNormalizer::BranchNormalizer;

protected:
    XChPerson* GetStart() override;
    void GetChildren(XChPerson* member, std::vector<XChPerson*>& out) override;

private:
    std::vector<XPtr<XChPerson>> m_holds;
};

// The staging area of one hierarchy as one tree: parked items first, nested as in the model,
// then the orphans, nested along their person links. It also carries the editing operations
// that change the staging area and the chart for whole selections; each runs as one undoable
// step of the project.
class HierarchyHolder {
public:
    explicit HierarchyHolder(XChHierarchy* hierarchy);
    HierarchyHolder(const HierarchyHolder&) = delete;
    HierarchyHolder& operator=(const HierarchyHolder&) = delete;
    virtual ~HierarchyHolder();

    virtual void OnHolderEvent(int32_t /*code*/) {}

    void ResetRoot();
    void Rebuild();
    ItemBase* GetRoot() const { return m_root.get(); }
    XChHierarchy* GetHierarchy() const { return m_hierarchy; }

    // ---- editing ----
    void MovePositionsToStaging(ItemBase* target, const std::vector<XChPosition*>& positions);
    void MovePositionsToStagingBefore(ItemBase* before, const std::vector<XChPosition*>& positions);
    void MovePersonsToStaging(ItemBase* target, std::vector<XChPerson*>& persons);
    void MovePersonsToStagingBefore(ItemBase* before, std::vector<XChPerson*>& persons);
    void PlaceInChart(XChPosition* target, int32_t mode, const std::vector<ItemBase*>& nodes);
    void CopyToChart(XChPosition* target, int32_t mode, const std::vector<ItemBase*>& nodes);
    bool MoveNodesUnder(ItemBase* parent, const std::vector<ItemBase*>& nodes);
    bool MoveNodesBefore(ItemBase* before, const std::vector<ItemBase*>& nodes);
    void DeleteNodes(const std::vector<ItemBase*>& nodes);
    // The new blank item's node; null when none was made.
    ItemBase* AddNewItem(ItemBase* parent);
    bool AssignNewPerson(ItemBase* node);
    ItemBase* FindNodeByPerson(XChPerson* person) const;

private:
    void RunBranchJob(ItemBase* parent, ItemBase* before,
                      const std::vector<XChPosition*>& positions);
    void RunPlaceJob(XChPosition* target, int32_t mode, const std::vector<ItemBase*>& nodes,
                     bool copy);
    bool PlaceNode(ItemBase* node, XChPosition* target, int32_t mode, bool copy);
    bool PlaceNodesBefore(ItemBase* before, const std::vector<ItemBase*>& nodes);
    bool MoveUnderNormalized(ItemBase* parent, const std::vector<ItemBase*>& nodes);
    std::vector<XChPosition*> PositionsOfPersons(std::vector<XChPerson*>& persons);
    CProject* Project() const;

    XChHierarchy* m_hierarchy;
    std::shared_ptr<ItemBase> m_root;
};

namespace Utils {

// Makes a staging item holding a person (a new blank person of the project's only scenario
// when none is given). What it made is undone when no item results.
class StagingAreaBlankAdderBase {
public:
    StagingAreaBlankAdderBase(XPtr<XChStagingAreaItem>* result, XChPerson* person);
    StagingAreaBlankAdderBase(const StagingAreaBlankAdderBase&) = delete;
    StagingAreaBlankAdderBase& operator=(const StagingAreaBlankAdderBase&) = delete;
    virtual ~StagingAreaBlankAdderBase() = default;

    bool Run();

protected:
    virtual CProject* GetFactory() = 0;
    virtual XPtr<XChStagingAreaItem> CreateItem() = 0;

    XPtr<XChStagingAreaItem>* m_result;
    XPtr<XChStagingAreaItem> m_ownResult;
    XPtr<XChPerson> m_person;
};

class StagingAreaItemBlankAdder final : public StagingAreaBlankAdderBase {
public:
    StagingAreaItemBlankAdder(XChStagingAreaItem* target, XPtr<XChStagingAreaItem>* result,
                              XChPerson* person);

protected:
    CProject* GetFactory() override;
    XPtr<XChStagingAreaItem> CreateItem() override;

private:
    XChStagingAreaItem* m_target;
};

class StagingAreaRootBlankAdder final : public StagingAreaBlankAdderBase {
public:
    StagingAreaRootBlankAdder(XChHierarchy* target, XPtr<XChStagingAreaItem>* result,
                              XChPerson* person);

protected:
    CProject* GetFactory() override;
    XPtr<XChStagingAreaItem> CreateItem() override;

private:
    XChHierarchy* m_target;
};

}  // namespace Utils

}  // namespace SAWrap

}  // namespace ywx
