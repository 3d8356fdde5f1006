/*
 * Marks the given persons together with their scenario, then adds to what the base class writes:
 * when the copied scenario begins, it gets a hierarchy, chart and box, and m_newBox carries that
 * box to the first person that begins. The target project stays in edit mode from constructor to
 * destructor, and m_openScenarios tells whether a scenario is open.
 */
#include "storage/copy/CCopyPersons.h"

#include "core/CProject.h"
#include "core/XCommand.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/CHierarchy.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "storage/copy/CommitSteps.h"
#include "storage/copy/CopyStorageSupport.h"

namespace ywx {

CCopyPersons::CCopyPersons(CDataUnknown* source) : CCopyStorage(source, true, nullptr)
{
    if (CProject* target = GetTargetProject()) {
        target->BeginEdit();
        m_editing = true;
    }
}

CCopyPersons::~CCopyPersons()
{
    if (CProject* target = GetTargetProject()) {
        // Linking comes before EndEdit, so it still falls inside the edit that the constructor
        // opened.
        copysupport::LinkAllFieldDefs(*target);
        if (m_editing) {
            target->EndEdit();
            SetSkipCommitSteps(*target, kSkipCommitStepsOfNewProjects);
        }
    }
}

void CCopyPersons::AddPerson(XObj* person)
{
    auto* typed = person ? dynamic_cast<XChPerson*>(person) : nullptr;
    if (!typed) {
        SetError(kErrRefused);
        return;
    }
    if (GetError() != 0) {
        return;
    }
    XPtr<XChScenario> scenario;
    typed->GetScenario(scenario);
    CDataUnknown* scenarioData = scenario ? scenario->AsDataObject() : nullptr;
    // The first person with a scenario fixes it for the whole copy. A person without one leaves
    // m_scenario empty, so the next person may still set it.
    if (!m_scenario) {
        m_scenario = XPtr<CDataUnknown>(scenarioData);
        MarkObject(scenarioData);
        MarkObject(copysupport::ChartCacheOf(scenarioData));
    } else if (scenarioData != m_scenario.Get()) {
        SetError(kErrRefused);
        return;
    }
    MarkObject(person);
}

bool CCopyPersons::BeginObject(int32_t typeCode, int32_t id, bool nested)
{
    // While a scenario is marked, nothing inside or behind it is.
    if (!nested && m_openScenarios > 0) {
        return false;
    }
    if (!CCopyStorage::BeginObject(typeCode, id, nested)) {
        return false;
    }
    if (typeCode == kTypeScenario) {
        ++m_openScenarios;
    }
    if (!nested || IsSkipping()) {
        return true;
    }
    if (typeCode == kTypeScenario) {
        // Each step needs the result of the one before. If one yields nothing, m_newBox stays
        // empty and the persons are written without a box.
        auto* scenario = dynamic_cast<XChScenario*>(Current());
        XPtr<XChHierarchy> hierarchy;
        if (scenario) {
            scenario->CreateHierarchy(hierarchy);
        }
        auto* typedHierarchy = hierarchy ? dynamic_cast<CHierarchy*>(hierarchy.Get()) : nullptr;
        XPtr<XChart> chart;
        if (typedHierarchy) {
            typedHierarchy->CreateChart(chart);
        }
        XPtr<XChSubChart> subChart;
        if (chart && chart->GetMainSubChart(subChart) && subChart) {
            m_newBox = copysupport::AddBoxBelowRoot(*subChart);
        }
    } else if (typeCode == kTypePerson && m_newBox) {
        // Current() is the person just begun in the target, which is why the box waits until now
        // to be tied to a person.
        XPtr<XChRecord> record;
        if (m_newBox->GetRecord(&record) && record && GetTargetProject()) {
            GetTargetProject()->ExecuteCommand(
                XCommand::InitKind5WithValue(XVariant::InitObject(Current()), record.Get()));
        }
        // Only the first person gets a box.
        m_newBox = nullptr;
    }
    return true;
}

void CCopyPersons::PutProperty(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId == copysupport::kPropChartCacheDropped &&
        copysupport::IsScenarioChartCache(Current())) {
        return;
    }
    CCopyStorage::PutProperty(propertyId, value, extra);
}

void CCopyPersons::EndObject(int32_t typeCode, int32_t id, bool nested)
{
    // The test keeps the count from going below zero when a scenario ends that BeginObject did not
    // count.
    if (typeCode == kTypeScenario && m_openScenarios > 0) {
        --m_openScenarios;
    }
    CCopyStorage::EndObject(typeCode, id, nested);
}

}  // namespace ywx
