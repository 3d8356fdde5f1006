#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/CDataCached.h"
#include "definitions/CDesignItem.h"
#include "definitions/XChDesignList.h"
#include "entities/CDrawing.h"
#include "entities/EntityFixture.h"
#include "entities/FakeRichText.h"
#include "entities/XChAuxLine.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/ChartPartFakes.h"
#include "model/HeldSubChart.h"
#include "model/XChRecord.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "text/XRichText.h"

namespace qvtest {

using namespace ywx;

// A sub-chart that holds its root box and lists the drawings bound to it.
class CDrawSubChartBase : public CPlainSubChart, public CDrawingBind {
public:
    using CPlainSubChart::CPlainSubChart;
};
using CDrawSubChart = THeldSubChart<CDrawSubChartBase>;

// The chart's design of its sub-charts, anchor of its free drawings.
class CDrawDesign final : public CFakeEntity<XNoInterface>, public CDrawingBind {
public:
    using CFakeEntity::CFakeEntity;
};

// An auxiliary line between the boxes of two records.
class CDrawAuxLine final : public CFakeEntity<XChAuxLine>, public CDrawingBind {
public:
    using CFakeEntity::CFakeEntity;
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* style = dynamic_cast<XPropT<CAuxLineStyle>*>(&property);
        if (!style) {
            return false;
        }
        style->positionOne = m_end;
        style->mask = CAuxLineStyle::kMaskPositionOne;
        return true;
    }
    XPtr<XObj> m_end;
};

// A design list of the drawing defaults: one real design item per style kind.
class CDefaultsList final : public CObj, public XChDesignList {
public:
    bool FindItem(int32_t id, XPtr<XChDesignItem>& out) override
    {
        auto it = m_items.find(id);
        out = it == m_items.end() ? XPtr<XChDesignItem>() : XPtr<XChDesignItem>(it->second.Get());
        return !out.IsNull();
    }
    std::map<int32_t, XPtr<CDesignItem>> m_items;
};

// The project's drawing defaults, one list per drawing kind, shared by the test's projects.
class CDrawDefaults final : public CFakeEntity<XDrawingDefaults> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetDesignList(int32_t drawingKind, XPtr<XObj>& out) override
    {
        auto it = Lists().find(drawingKind);
        out = it == Lists().end() ? XPtr<XObj>()
                                  : XPtr<XObj>(static_cast<XChDesignList*>(it->second.Get()));
        return !out.IsNull();
    }
    static std::map<int32_t, XPtr<CDefaultsList>>& Lists()
    {
        static std::map<int32_t, XPtr<CDefaultsList>> lists;
        return lists;
    }
};

inline bool MakeDrawingDefaults(CDataUnknown* project, int32_t id, XPtr<CDataUnknown>& out)
{
    if (id == kDrawingDefaultsId) {
        out = XPtr<CDataUnknown>(new CDrawDefaults(project, id, kTypeDesignMap));
        return true;
    }
    return MakeEntityDesignDefaults(project, id, out);
}

inline bool MakeDrawDesign(CDataUnknown* chart, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CDrawDesign(chart, CChart::kSubChartDesignId, kTypeDesignMap));
    return true;
}

// A project with a real chart of real boxes, real drawings, and sub-charts, a design and
// auxiliary lines that list their drawings.
class DrawingTest : public EntityTest {
protected:
    DrawingTest()
    {
        m_oldDefaults = SetDesignDefaultsMaker(&MakeDrawingDefaults);
        m_oldRichText = SetDrawingRichText(&m_richText);
        CDrawDefaults::Lists().clear();
        // Made again so that it keeps the drawing defaults above.
        m_project = MakeProject();
    }
    ~DrawingTest() override
    {
        m_project->SetChangeRecorder(nullptr);
        // Changes reported outside an edit would keep their objects, and so the project, alive.
        m_project->GetUpdateInfo().Reset();
        CDrawDefaults::Lists().clear();
        SetDrawingRichText(m_oldRichText);
        SetDesignDefaultsMaker(m_oldDefaults);
    }

    // The chart with its root box; boxes are added under it.
    CChart* MakeChart()
    {
        CSetUpScope setUp(*m_project);
        if (!m_hierarchy) {
            CScenario* scenario = AddScenario();
            XPtr<XChHierarchy> made;
            scenario->CreateHierarchy(made);
            m_hierarchy = dynamic_cast<CHierarchy*>(made.Get());
        }
        XPtr<XChart> chart;
        m_hierarchy->CreateChart(chart);
        auto* typed = dynamic_cast<CChart*>(chart.Get());
        XPtr<CDataUnknown> main;
        if (typed && typed->FindObject(kTypeSubChart, typed->GetId(), &main)) {
            m_root = dynamic_cast<CPosition*>(m_project->CreateObject(
                main.Get(), kTypePosition, m_project->PeekNextId(kTypePosition), nullptr));
        }
        return typed;
    }
    CDataUnknown* SubChart(CChart* chart, int32_t id)
    {
        XPtr<CDataUnknown> found;
        chart->FindObject(kTypeSubChart, id, &found);
        return found.Get();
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
    CDrawing* AddDrawing(CChart* chart, int16_t kind, int32_t id = kNextFreeId)
    {
        CSetUpScope setUp(*m_project);
        if (id == kNextFreeId) {
            id = m_project->PeekNextId(kTypeDrawing);
        }
        auto* drawing =
            dynamic_cast<CDrawing*>(m_project->CreateObject(chart, kTypeDrawing, id, nullptr));
        if (drawing) {
            drawing->SetPropertyById(kDrawingPropKind, &kind, 0);
        }
        return drawing;
    }
    // Outside an edit the value is set as starting data; inside one it is part of the edit.
    void Set(CDrawing* drawing, int32_t propertyId, int32_t value)
    {
        CSetUpScope setUp(*m_project);
        drawing->SetPropertyById(propertyId, &value, 0);
    }
    // A cached record of the type for a default item.
    XPtr<CDataCached> Record(int32_t typeCode)
    {
        XPtr<CDataUnknown> made;
        m_project->CreateObjectOfType(typeCode, kNextFreeId, &made);
        return XPtr<CDataCached>::Cast(made.Root());
    }
    // The default item of a drawing kind for a style kind, holding a property of that kind.
    CDesignItem* AddDefaultItem(int32_t drawingKind, int32_t styleKind)
    {
        XPtr<CDefaultsList>& list = CDrawDefaults::Lists()[drawingKind];
        if (!list) {
            list = XPtr<CDefaultsList>(new CDefaultsList);
        }
        XPtr<CDesignItem> item = CDesignItem::Make(nullptr, styleKind);
        XPtr<XProperty> held;
        CreateProperty(&held, styleKind);
        item->SetHeld(held);
        list->m_items[styleKind] = item;
        return item.Get();
    }
    void Watch()
    {
        m_project->SetChangeRecorder(&m_changes);
        m_changes.m_log.clear();
    }
    uint32_t Reported(CDataUnknown* object) { return m_project->GetUpdateInfo().GetFlags(object); }
    void ClearReported(CDataUnknown* object) { m_project->GetUpdateInfo().SetFlags(object, 0); }
    static std::vector<int32_t> IdsOf(const std::vector<CDataUnknown*>& items)
    {
        std::vector<int32_t> ids;
        for (CDataUnknown* item : items) {
            ids.push_back(item->GetId());
        }
        return ids;
    }

    CHierarchy* m_hierarchy = nullptr;
    CPosition* m_root = nullptr;
    CFakeRichText m_richText;

private:
    CCreatorBindings m_fakes{
        {kTypeSubChart, &MakeFake<CDrawSubChart, kTypeSubChart>},
        {kTypeAuxLine, &MakeFake<CDrawAuxLine, kTypeAuxLine>},
        {kTypeDrawing, &CDrawing::Creator},
    };
    CSubChartDesignBinding m_designs{&MakeDrawDesign};
    DesignDefaultsMaker m_oldDefaults = nullptr;
    XRichText* m_oldRichText = nullptr;
};

}  // namespace qvtest
