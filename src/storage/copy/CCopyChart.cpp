/*
 * Copies a chart by marking source objects and filtering what the base class takes. CopyObject
 * chooses what to mark: a chart brings its surroundings, other objects only themselves.
 * BeginObject and EndObject share a count of open scenarios and hierarchies that decides what is
 * refused. The target project stays in one edit from constructor to destructor.
 */
#include "storage/copy/CCopyChart.h"

#include "core/CProject.h"
#include "core/XIterator.h"
#include "definitions/XDesignDefaults.h"
#include "model/CHierarchy.h"
#include "storage/copy/CommitSteps.h"
#include "storage/copy/CopyStorageSupport.h"

namespace ywx {

namespace {

bool IsContainer(int32_t typeCode)
{
    return typeCode == kTypeScenario || typeCode == kTypeHierarchy;
}

}  // namespace

CCopyChart::CCopyChart(CDataUnknown* source) : CCopyStorage(source, true, nullptr)
{
    if (CProject* target = GetTargetProject()) {
        target->BeginEdit();
        m_editing = true;
    }
}

CCopyChart::~CCopyChart()
{
    // Set only when the constructor found a target and began an edit, so BeginEdit and EndEdit
    // stay paired.
    if (m_editing) {
        GetTargetProject()->EndEdit();
        SetSkipCommitSteps(*GetTargetProject(), kSkipCommitStepsOfNewProjects);
    }
}

void CCopyChart::CopyChartContext(CDataUnknown& chart)
{
    CProject* source = GetSourceProject();
    for (int32_t id : {kFieldCtgDefaultsId, kDrawingDefaultsId}) {
        XPtr<CDataUnknown> defaults;
        source->FindObject(kTypeDesignMap, id, &defaults);
        // A lookup that finds nothing passes null on, so MarkObject has to accept null.
        MarkObject(defaults.Get());
    }
    CDataUnknown* hierarchy = copysupport::OwnerOfType(&chart, kTypeHierarchy);
    CDataUnknown* scenario = copysupport::OwnerOfType(&chart, kTypeScenario);
    MarkObject(scenario);
    MarkObject(copysupport::ChartCacheOf(scenario));
    MarkObject(hierarchy);
    if (auto* typed = hierarchy ? dynamic_cast<CHierarchy*>(hierarchy) : nullptr) {
        XPtr<CDataUnknown> clamping;
        typed->GetClamping(clamping);
        MarkObject(clamping.Get());
    }
    XPtr<XIterator> clampings;
    source->GetObjects(kTypeClamping, &clampings);
    for (const XPtr<XObj>& clamping : ItemsOf(clampings.Get())) {
        MarkObject(clamping.Get());
    }
    MarkObject(&chart);
}

void CCopyChart::CopyObject(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    // Once an error is stored, further objects are ignored.
    if (!data || GetError() != 0) {
        return;
    }
    const int32_t typeCode = data->GetTypeCode();
    switch (typeCode) {
        case kTypeChart:
            CopyChartContext(*data);
            return;
        case kTypeProfile:
        case kTypeReport:
        case kTypeIndex:
        case kTypeConstant:
        case kTypeRefGroup:
        case kTypeSummary:
        case kTypeCriteria:
            MarkObject(data);
            return;
        default:
            if (typeCode >= 0) {
                MarkObject(data);
            }
            return;
    }
}

bool CCopyChart::BeginObject(int32_t typeCode, int32_t id, bool nested)
{
    // With a scenario open the count is 1, so an object that is neither nested nor of a cached
    // type is refused; at 0 it goes on to the base class.
    if (!nested && !IsCachedType(typeCode) && m_openContainers > 0) {
        return false;
    }
    if (!CCopyStorage::BeginObject(typeCode, id, nested)) {
        return false;
    }
    // Counted only after the base class accepts; a refused container leaves the count alone.
    if (IsContainer(typeCode)) {
        ++m_openContainers;
    }
    return true;
}

void CCopyChart::PutProperty(int32_t propertyId, const void* value, int32_t extra)
{
    // Withheld only while the current object is a scenario's chart cache; other objects still get
    // this property.
    if (propertyId == copysupport::kPropChartCacheDropped &&
        copysupport::IsScenarioChartCache(Current())) {
        return;
    }
    CCopyStorage::PutProperty(propertyId, value, extra);
}

void CCopyChart::EndObject(int32_t typeCode, int32_t id, bool nested)
{
    // The check against zero keeps an unmatched end from driving the count negative.
    if (IsContainer(typeCode) && m_openContainers > 0) {
        --m_openContainers;
    }
    CCopyStorage::EndObject(typeCode, id, nested);
}

}  // namespace ywx
