#pragma once

// A project of real model objects for the formula and search tests: a scenario, a hierarchy,
// one chart with its root box, field definitions, records, boxes, persons and their values,
// built in code. Names are kept apart from the other test fixtures, since test sources share a
// unit.

#include <gtest/gtest.h>

#include <QString>
#include <initializer_list>
#include <map>
#include <vector>

#include "core/CProject.h"
#include "core/LocaleInfoStub.h"
#include "core/ModelStartup.h"
#include "core/XDataFactory.h"
#include "definitions/CFieldDef.h"
#include "entities/CFieldVal.h"
#include "entities/CScenario.h"
#include "expressions/CParser.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPerson.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "model/PositionGroups.h"
#include "storage/XAccessFilter.h"
#include "styles/CFormula6.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace qvtest {

// A locale service whose clock stands still.
class CStillClock final : public ywx::CObj, public CLocaleInfoStub {
public:
    double GetNow() override { return m_now; }
    double m_now = 44197.5;  // 1 January 2021, noon
};

// The application of the chart tests: the locale service, nothing else.
class CChartTestHost final : public ywx::CObj, public ywx::XIFHolder, public ywx::XDataSource {
public:
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return m_locale.Get(); }
    ywx::XUserInfo* GetUserInfoIf() override { return nullptr; }
    int32_t GetAccessHandle() override { return 1; }
    ywx::XPtr<ywx::XLocaleInfo> m_locale;
};

// The project's access filter: everything is in memory, nothing loads on demand.
class CChartTestFilter final : public ywx::CObj, public ywx::XAccessFilter {
public:
    int32_t RunPrimaryAccess(ywx::XAccessOperation&) override { return 0; }
    int32_t RunSecondaryAccess(ywx::XAccessOperation&) override { return 0; }
    void RequestLoad(ywx::CDataUnknown* object, uint32_t bits) override
    {
        object->SetUserBits(object->GetUserBits() & ~bits);
    }
    void GetSelector(ywx::XPtr<ywx::XObj>& out) override { out.ResetObjectPtr(); }
};

inline int32_t MakeChartTestFilter(ywx::XPtr<ywx::XAccessFilter>& out, int32_t /*handle*/,
                                   ywx::CDataFactory* factory)
{
    if (!factory) {
        return ywx::kAccessFilterMissingInput;
    }
    out = ywx::XPtr<ywx::XAccessFilter>(new CChartTestFilter);
    return 0;
}

// Builds a test's data outside any edit: the project refuses changes with no step open, so
// set-up switches recording off while no step is open.
class CChartSetUp {
public:
    explicit CChartSetUp(ywx::CProject& project)
        : m_project(project), m_active(project.GetDoingDepth() == 0)
    {
        if (m_active) {
            m_wasOff = m_project.SetRecordingOff(true);
        }
    }
    ~CChartSetUp()
    {
        if (m_active) {
            m_project.SetRecordingOff(m_wasOff);
        }
    }
    CChartSetUp(const CChartSetUp&) = delete;
    CChartSetUp& operator=(const CChartSetUp&) = delete;

private:
    ywx::CProject& m_project;
    bool m_active;
    bool m_wasOff = false;
};

class RealChartTest : public ::testing::Test {
protected:
    static constexpr int32_t kScenarioId = 1;
    static constexpr int32_t kHierarchyId = 2;
    static constexpr int32_t kChartId = 3;
    static constexpr uint32_t kNumberWord = 0x0904;
    static constexpr uint32_t kMoneyWord = 0x0A03;
    static constexpr uint32_t kTextWord = 0x0101;
    static constexpr uint32_t kDateWord = 0x0806;
    static constexpr int32_t kAssistantsArrangement = 21;

    RealChartTest() : m_oldFilter(ywx::SetAccessFilterMaker(&MakeChartTestFilter))
    {
        ywx::StartModel();
        m_host->m_locale = ywx::XPtr<ywx::XLocaleInfo>(m_clock.Get());
        m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
        EXPECT_TRUE(m_project->Attach());
        CChartSetUp setUp(*m_project);
        m_scenario = dynamic_cast<ywx::CScenario*>(
            m_project->CreateObject(m_project.Get(), ywx::kTypeScenario, kScenarioId, nullptr));
        m_hierarchy = m_scenario ? m_project->CreateObject(m_scenario, ywx::kTypeHierarchy,
                                                           kHierarchyId, nullptr)
                                 : nullptr;
        m_chart = m_hierarchy ? dynamic_cast<ywx::CChart*>(m_project->CreateObject(
                                    m_hierarchy, ywx::kTypeChart, kChartId, nullptr))
                              : nullptr;
        // The chart's main sub-chart comes with its root box.
        m_root = m_chart ? dynamic_cast<ywx::CPosition*>(m_chart->GetRootPosition()) : nullptr;
    }
    ~RealChartTest() override
    {
        m_project.ResetObjectPtr();
        ywx::SetAccessFilterMaker(m_oldFilter);
    }

    // A data field of the type, its values held by the persons.
    ywx::CFieldDef* DataField(uint32_t typeWord)
    {
        CChartSetUp setUp(*m_project);
        ywx::XPtr<ywx::XChFieldDef> made;
        m_project->CreateFieldDef(&made, -1);
        auto* field = dynamic_cast<ywx::CFieldDef*>(made.Get());
        if (field) {
            field->SetProperty(ywx::kFieldPropTypeWord, &typeWord, 0);
        }
        return field;
    }
    // A formula field of the type; the formula's mask names the members to apply beside the
    // function, scope and term.
    ywx::CFieldDef* FormulaField(uint32_t typeWord, const ywx::CFormula6& formula)
    {
        ywx::CFieldDef* field = DataField(typeWord);
        if (field) {
            SetFormula(field, formula);
        }
        return field;
    }
    void SetFormula(ywx::CFieldDef* field, const ywx::CFormula6& formula)
    {
        CChartSetUp setUp(*m_project);
        ywx::XPtr<ywx::XProperty> property;
        ASSERT_TRUE(ywx::CreateProperty(&property, ywx::kPropFormula6));
        auto& typed = dynamic_cast<ywx::XPropT<ywx::CFormula6>&>(*property);
        typed.GetRecord().CopyFrom(formula);
        typed.SetMask(formula.mask | ywx::CFormula6::kMaskList);
        field->SetStyle(*property);
    }
    static ywx::CFormula6 Formula(int32_t function, int32_t scope,
                                  std::vector<ywx::CFormulaListEntry> term = {})
    {
        ywx::CFormula6 formula(ywx::CFormula6::kMaskList);
        formula.listKind = function;
        formula.listCount = scope;
        formula.entries = std::move(term);
        return formula;
    }
    static ywx::CFormulaListEntry Operand(int32_t op, ywx::XChFieldDef* field)
    {
        return {op, ywx::XVariant::InitObject(field)};
    }
    static ywx::CFormulaListEntry Literal(int32_t op, const ywx::XVariant& value)
    {
        return {op, value};
    }
    ywx::XPtr<ywx::CExpression> Parse(const char* text)
    {
        expression::CParser parser(false, nullptr, false, true);
        ywx::XPtr<ywx::CExpression> parsed =
            parser.Parse(QString::fromLatin1(text), m_project.Get());
        EXPECT_TRUE(parsed) << text << ": " << parser.GetErrorText().toStdString();
        return parsed;
    }

    // A record and its box under the owner; flags 1 makes the box a co-manager group. Bits of
    // the state word that other passes give are given directly.
    ywx::CPosition* Box(ywx::CDataUnknown* owner, int32_t id, uint32_t stateBits = 0,
                        uint8_t recordFlags = 0)
    {
        CChartSetUp setUp(*m_project);
        auto* record = dynamic_cast<ywx::CRecord*>(
            m_project->CreateObject(m_hierarchy, ywx::kTypeRecord, id, nullptr));
        if (record && recordFlags) {
            record->SetProperty(ywx::kRecordFlags, &recordFlags, 0);
        }
        auto* box = dynamic_cast<ywx::CPosition*>(
            m_project->CreateObject(owner, ywx::kTypePosition, id, nullptr));
        if (box && stateBits) {
            box->SetStoredStateBits(stateBits, true);
        }
        return box;
    }
    // A position no record stands for; with the assistants arrangement, the owner's
    // assistant group.
    ywx::CPosition* Group(ywx::CDataUnknown* owner, int32_t id, bool assistants = false)
    {
        CChartSetUp setUp(*m_project);
        ywx::XPtr<ywx::CDataUnknown> made;
        m_project->CreateFromRegistry(owner, ywx::kTypePosition, id, made);
        auto* group = dynamic_cast<ywx::CPosition*>(made.Get());
        if (!group) {
            return nullptr;
        }
        if (assistants) {
            group->PresetArrangements(kAssistantsArrangement, 0);
        }
        m_project->AddObject(group);
        return group->IsDetached() ? nullptr : group;
    }
    // The person the box shows, made and linked on first use.
    ywx::CPerson* PersonOf(ywx::CPosition* box)
    {
        ywx::XPtr<ywx::XChRecord> record;
        if (!box || !box->GetRecord(&record) || !record) {
            return nullptr;
        }
        ywx::XPtr<ywx::XChPerson> person;
        if (record->GetPerson(person) && person) {
            return dynamic_cast<ywx::CPerson*>(person.Get());
        }
        CChartSetUp setUp(*m_project);
        m_scenario->CreatePerson(person);
        auto* made = dynamic_cast<ywx::CPerson*>(person.Get());
        if (made) {
            const int32_t id = made->GetId();
            dynamic_cast<ywx::CRecord*>(record.Get())->SetProperty(ywx::kRecordPerson, &id, 0);
        }
        return made;
    }
    // Shows the person of first in the other boxes too.
    void SharePerson(ywx::CPosition* first, std::initializer_list<ywx::CPosition*> others)
    {
        ywx::CPerson* person = PersonOf(first);
        ASSERT_NE(person, nullptr);
        CChartSetUp setUp(*m_project);
        const int32_t id = person->GetId();
        for (ywx::CPosition* other : others) {
            ywx::XPtr<ywx::XChRecord> record;
            ASSERT_TRUE(other->GetRecord(&record));
            dynamic_cast<ywx::CRecord*>(record.Get())->SetProperty(ywx::kRecordPerson, &id, 0);
        }
    }
    void SetValue(ywx::CPosition* box, ywx::CFieldDef* field, const ywx::XVariant& value)
    {
        ywx::CPerson* person = PersonOf(box);
        ASSERT_NE(person, nullptr);
        ywx::XPtr<ywx::XChFieldVal> stored;
        ASSERT_TRUE(person->FindFieldValue(field->GetId(), stored));
        CChartSetUp setUp(*m_project);
        dynamic_cast<ywx::CFieldVal*>(stored.Get())->SetName(value);
    }
    void SetNumber(ywx::CPosition* box, ywx::CFieldDef* field, double number)
    {
        SetValue(box, field, ywx::XVariant::InitTypedDouble(number, ywx::kVarNumber));
    }
    // Links the boxes into one ring of the chart, the first as its head.
    void Ring(std::initializer_list<ywx::CPosition*> boxes)
    {
        CChartSetUp setUp(*m_project);
        const ywx::CPosition* previous = nullptr;
        for (ywx::CPosition* box : boxes) {
            if (previous) {
                const int64_t link =
                    ywx::MakeRingLink(const_cast<ywx::CPosition*>(previous)->GetId(), box->GetId());
                m_chart->SetPropertyById(ywx::kChartPropRingLink, &link, 0);
            }
            previous = box;
        }
    }
    void Recalculate()
    {
        CChartSetUp setUp(*m_project);
        m_chart->RecalculateFormulas();
    }
    // The box's own value of a formula field.
    static ywx::XVariant ValueAt(ywx::CPosition* box, ywx::CFieldDef* field)
    {
        ywx::XPtr<ywx::XObj> value;
        if (!box || !box->FindValue(field->GetId(), value) || !value) {
            return {};
        }
        auto* typed = dynamic_cast<ywx::CFieldVal*>(value.Get());
        return typed ? typed->Value() : ywx::XVariant();
    }
    static double NumberAt(ywx::CPosition* box, ywx::CFieldDef* field)
    {
        const ywx::XVariant value = ValueAt(box, field);
        return value.Kind() == ywx::kVarNumber ? value.GetDouble() : -999999;
    }
    static bool IsEmptyAt(ywx::CPosition* box, ywx::CFieldDef* field)
    {
        return ValueAt(box, field).Kind() == ywx::kVarEmpty;
    }

    ywx::AccessFilterMaker m_oldFilter;
    ywx::XPtr<CStillClock> m_clock{new CStillClock};
    ywx::XPtr<CChartTestHost> m_host{new CChartTestHost};
    ywx::XPtr<ywx::CProject> m_project;
    ywx::CScenario* m_scenario = nullptr;
    ywx::CDataUnknown* m_hierarchy = nullptr;
    ywx::CChart* m_chart = nullptr;
    ywx::CPosition* m_root = nullptr;
};

}  // namespace qvtest
