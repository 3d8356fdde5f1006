#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "entities/CDrawing.h"
#include "entities/CSubChart.h"
#include "entities/CSubTitle.h"
#include "entities/EntityFixture.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/XChRecord.h"

namespace qvtest {

using namespace ywx;

// A project with one real chart: its main sub-chart, seven titles each and a root box, and the
// boxes a test adds under that root.
class SubChartTest : public EntityTest {
protected:
    SubChartTest()
    {
        CSetUpScope setUp(*m_project);
        CScenario* scenario = AddScenario();
        XPtr<XChHierarchy> hierarchy;
        scenario->CreateHierarchy(hierarchy);
        m_hierarchy = dynamic_cast<CHierarchy*>(hierarchy.Get());
        XPtr<XChart> chart;
        m_hierarchy->CreateChart(chart);
        m_chart = dynamic_cast<CChart*>(chart.Get());
        m_main = Find(m_chart->GetId());
    }
    ~SubChartTest() override
    {
        m_project->SetChangeRecorder(nullptr);
        m_project->GetUpdateInfo().Reset();
    }

    CSubChart* Find(int32_t id)
    {
        XPtr<CDataUnknown> found;
        m_chart->FindObject(kTypeSubChart, id, &found);
        return dynamic_cast<CSubChart*>(found.Get());
    }
    CPosition* Root(CSubChart* subChart)
    {
        return subChart ? dynamic_cast<CPosition*>(subChart->GetRootPosition()) : nullptr;
    }
    // A box of a record with the id under the parent; the record is made once.
    CPosition* AddBox(CDataUnknown* parent, int32_t id)
    {
        CSetUpScope setUp(*m_project);
        XPtr<XChRecord> record;
        if (!m_hierarchy->FindRecord(id, record)) {
            m_project->CreateObject(m_hierarchy, kTypeRecord, id, nullptr);
        }
        return dynamic_cast<CPosition*>(
            m_project->CreateObject(parent, kTypePosition, id, nullptr));
    }
    // A sub-chart of the chart with the id, made as a box makes one.
    CSubChart* AddSubChart(int32_t id)
    {
        CSetUpScope setUp(*m_project);
        return dynamic_cast<CSubChart*>(
            m_project->CreateObject(m_chart, kTypeSubChart, id, nullptr));
    }
    void Watch()
    {
        m_project->SetChangeRecorder(&m_changes);
        m_changes.m_log.clear();
        m_project->GetUpdateInfo().Reset();
    }
    uint32_t Reported(CDataUnknown* object) { return m_project->GetUpdateInfo().GetFlags(object); }
    static std::vector<int32_t> Ids(XIterator* items)
    {
        std::vector<int32_t> ids;
        XPtr<XObj> item;
        while (items && items->Next(item)) {
            ids.push_back(item->AsDataObject() ? item->AsDataObject()->GetId() : -99);
            item.ResetObjectPtr();
        }
        return ids;
    }

    CHierarchy* m_hierarchy = nullptr;
    CChart* m_chart = nullptr;
    CSubChart* m_main = nullptr;
};

}  // namespace qvtest
