#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "definitions/CDataTNamed.h"
#include "entities/XChSubChart.h"
#include "model/CDrawingBind.h"
#include "styles/StyleValues.h"

namespace ywx {

class CChart;
class CDesignItem;
class CPosition;
class CSubChartNames;

// Property ids of a sub-chart. They are stored in files and undo records and never change.
enum ESubChartProperty : int32_t {
    kSubChartPropCurrent = 12,
    kSubChartPropShadow = 26,
    kSubChartPropBackground = 42,
    kSubChartPropBoxFormat = 58,
    kSubChartPropFlags = 68,
    kSubChartPropOffset = 89,
    kSubChartPropLink = -52,
};

// Change flags a sub-chart reports.
enum ESubChartChange : uint32_t {
    kChangedSubChartLook = 32,
    kChangedAnchor = 0x8000,
    kChangedChartSubCharts = 2048,
};

// The key of the sub-chart look in the chart's sub-chart design; titles use their ids 0 to 6.
constexpr int32_t kSubChartLookKey = -1;
// Project mode in which sub-chart looks are chart-wide: kept by the chart's sub-chart design.
constexpr int32_t kModeChartWideLooks = 2;

// The chart's sub-chart design entry (a design list) under the key; null for none. hold keeps
// it alive.
CDataUnknown* SubChartDesignEntry(CDataUnknown* object, int32_t key, XPtr<XObj>& hold);
// The item of the entry under the key for a style kind; null for none.
CDesignItem* SubChartDesignItem(CDataUnknown* object, int32_t key, int32_t kind, XPtr<XObj>& hold);
// The project mode of the object's project; 0 outside a project.
int32_t ProjectModeOf(const CDataUnknown* object);
// Sets the project mode; answers the former one (0 outside a project).
int32_t SetProjectModeOf(const CDataUnknown* object, int32_t mode);

// A named page of a chart (type -41): the part of the chart's position tree shown and printed
// on its own. The chart's main sub-chart has the chart's id, two spare ones id -1; every other
// one is tied to its anchor position, whose id it takes. It owns seven sub-titles and its root
// position (id -1), and while linked live the mirror positions below the root.
class CSubChart final : public XChSubChart, public CDataTNamed, public CDrawingBind {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CSubChart(CDataUnknown* owner, int32_t id);

    // XChSubChart
    bool GetSubTitles(XPtr<XIterator>& out) override;
    bool FindSubTitle(int32_t titleId, XPtr<XChSubTitle>& out) override;
    bool GetBoxStyle(CBoxStyle& style) override;
    bool GetBoxShadowStyle(CShadowStyle& style) override;
    bool GetSubChartStyle(CSubChartStyle& style) override;
    bool GetChart(XPtr<XChart>* out) override;
    bool GetHierarchy(XPtr<XChHierarchy>& out) override;
    bool GetScenario(XPtr<XChScenario>& out) override;
    bool GetParentSubChart(XPtr<XChSubChart>& parent, XPtr<XObj>* second = nullptr) override;
    bool GetParentAndLinkTarget(XPtr<XChSubChart>& parent, XPtr<XObj>& target) override;
    bool GetLinkPosition(XPtr<XChPosition>& out) override;
    bool GetAnchorPosition(XPtr<XChPosition>& out) override;
    bool GetChildSubCharts(XPtr<XIterator>& out) override;
    bool GetShownChildSubCharts(XPtr<XIterator>& out) override;
    bool GetAuxLines(XPtr<XIterator>& out) override;
    bool GetChartDrawings(XPtr<XIterator>& out) override;
    bool GetBoundDrawings(XPtr<XIterator>& out) override;
    bool GetDrawings(XPtr<XIterator>& out) override;
    int32_t CreateDrawing(const SDrawingRequest& request) override;
    int32_t GetMaxLevel() override;
    void SetOffset(const CPairD& offset) override;
    void ForEachPosition(PositionVisitor visitor, void* data, bool onlyBoxKinds,
                         bool shownOrder) override;
    XChPosition* GetTopPosition() override;
    XChPosition* GetShownTopPosition() override;
    bool IsEmpty() override;
    XChPosition* GetRootPosition() override;
    void SetRootPosition(XChPosition* position) override;

    // Object
    int64_t GetStorageKey() override;

    // Data object
    int32_t GetTypeCode() override { return kTypeSubChart; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void ChangeKey(int32_t key) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void RemapReferences(XRefMapper& mapper) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnObjectCreated(CDataUnknown* object) override;
    void OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;
    void OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newType) override;
    void OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldType) override;
    void OnFieldFlagChanging(XChFieldDef* fieldDef) override;
    void OnFieldFlagChanged(XChFieldDef* fieldDef) override;
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;
    int32_t GetPropIds(const int32_t** kinds) override;

    // The chart and the project the sub-chart belongs to; null for none.
    CChart* GetOwningChart() const;
    CDataUnknown* GetOwningProject() const;

    // Read access for the chart, the sub-titles and tests.
    int32_t Flags() const { return m_flags; }
    const CPairD& Offset() const { return m_offset; }
    CDataUnknown* BoxFormat() const { return m_boxFormat.Get(); }
    CDataUnknown* Background() const { return m_background.Get(); }
    CDataUnknown* Shadow() const { return m_shadow.Get(); }
    CDataUnknown* Anchor() const { return m_anchor.Get(); }
    int32_t StorageNumber() const { return m_storageNumber; }

private:
    ~CSubChart() override;

    bool IsChartWide() const { return ProjectModeOf(this) == kModeChartWideLooks; }
    CPosition* Root() const;
    int32_t SetRecord(int32_t propertyId, XPtr<CDataUnknown>& member, int32_t typeCode,
                      const void* value);
    int32_t SetFlagsProperty(int32_t value);
    int32_t SetOffsetProperty(const CPairD& offset, bool report);
    void SetLinkProperty(CDataUnknown* object, int32_t extra);
    void Link(CDataUnknown* position);
    void Unlink(CDataUnknown* position);
    void Rekey(int32_t id);
    void NotifyLink(CDataUnknown* position);
    void ForwardLink(CDataUnknown* object, int32_t extra);
    void BuildMirrors();
    void RemoveMirrors();
    void TakeDesignLook();
    void FindAndLinkAnchor();
    // Hands a notice to the root position and every position below it, parents first.
    void ForEachOwnPosition(const std::function<void(CDataUnknown&)>& notice);
    void ListChildSubCharts(bool shown, XPtr<XIterator>& out);
    bool ReadDesignStyle(XProperty& property, uint8_t flag, bool adjust);
    void WriteChartWideStyle(XProperty& property);
    void NoteName(const QString& before);

    std::map<int32_t, XPtr<CDataUnknown>> m_subTitles;
    int32_t m_flags = 0;
    CPairD m_offset;
    XPtr<CDataUnknown> m_boxFormat;
    XPtr<CDataUnknown> m_background;
    XPtr<CDataUnknown> m_shadow;
    XPtr<CDataUnknown> m_root;
    XPtr<CDataUnknown> m_anchor;
    int32_t m_storageNumber = 0;
    // The case-folded names of the project's sub-charts, shared by them all.
    std::shared_ptr<CSubChartNames> m_names;
    bool m_named = false;
};

}  // namespace ywx
