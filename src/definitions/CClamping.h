#pragma once

#include <cstdint>

#include "core/ObjectContainers.h"
#include "definitions/CDataTNamed.h"
#include "definitions/XChClamping.h"

namespace ywx {

class CClampingItem;

// Property ids of a restriction set. They are stored in files and undo records.
enum EClampingProperty : int32_t {
    kClampingPropItemCount = 20,  // 32-bit: written for old formats only, ignored when read
};

// Change flags with which a chart hears that its restrictions changed: first the restrictions,
// then the chart's look.
constexpr uint32_t kChartRestrictionsChanged = 0x2000000;
constexpr uint32_t kChartLookChanged = 0x2000;

// The restriction set of a chart, a hierarchy, a field definition or a profile (type -13): one
// restriction item per criteria of the project (the built-in criteria 0 aside), in an order of
// their own, kept in step as criteria come and go.
class CClamping final : public XChClamping, public CDataTNamed {
public:
    // Sets under the project belong to field definitions: they apply to the whole project.
    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);
    // Binds the creators of restriction sets and items; once, at start-up.
    static void BindCreators();

    CClamping(CDataUnknown* owner, int32_t id, bool appliesToProject);

    // XChClamping
    void GetItems(XPtr<XIterator>& out) override;
    bool IsEmptyClamping() override { return m_items.Empty(); }
    void UpdateDependentItems(XProperty& property, XChPosition* position, int32_t index) override;
    bool FindItem(int32_t id, XPtr<XChClampingItem>& out) override;
    bool AddItem(XPtr<XChClampingItem>* out, XChClampingItem* next) override;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeClamping; }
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
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;

    bool AppliesToProject() const { return m_appliesToProject; }
    const CIdList<CClampingItem>& Items() const { return m_items; }

private:
    ~CClamping() override;

    // The chart that owns the set, or the project's charts for a set under the project, hear
    // that the restrictions changed.
    void TellOwner();
    void AddItemFor(int32_t criteriaId);

    bool m_appliesToProject;
    CIdList<CClampingItem> m_items;
};

}  // namespace ywx
