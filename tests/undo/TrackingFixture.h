/*
 * Gives tests a project with real tracking objects and real boxes, a fixed user and a clock the
 * test sets by hand. The constructor puts the user and the clock into the host and then makes the
 * project. A test builds a chart, changes it through Edit, which turns the change into one undo
 * step, and reads the resulting track items with Describe. The helpers that take a project as an
 * argument work the same way on a second one.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/CDataUnknownTyped.h"
#include "core/LocaleInfoStub.h"
#include "entities/CFieldFmt.h"
#include "entities/COnnector.h"
#include "entities/CScenario.h"
#include "entities/CSubChart.h"
#include "entities/CSubTitle.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "model/ChartFixture.h"
#include "undo/CTrackDoing.h"
#include "undo/CTrackItem.h"
#include "undo/CTracking.h"
#include "undo/TrackCodes.h"

namespace qvtest {

// The user and the clock the tracked items read.
class CTrackUser final : public CObj, public XUserInfo {
public:
    void GetUserName(QString& out) override { out = QStringLiteral("Ada"); }
};
class CTrackClock final : public CObj, public CLocaleInfoStub {
public:
    double GetNow() override { return m_now; }
    // Time stands still until a test changes this value, so the times read from it are
    // predictable.
    double m_now = 0;
};

// A project with the real Track Changes objects and a chart of real boxes: a root and the
// records 1.. under it, made the same way in every project the fixture makes.
class TrackingTest : public EntityTest {
protected:
    TrackingTest()
    {
        m_host->m_user = XPtr<XUserInfo>(new CTrackUser);
        m_clock = XPtr<CTrackClock>(new CTrackClock);
        // The host and m_clock refer to the same object, so setting m_now through m_clock changes
        // what the host's readers get.
        m_host->m_locale = XPtr<XLocaleInfo>(m_clock.Get());
        m_project = MakeProject();
    }
    ~TrackingTest() override { m_boxes.clear(); }

    static CTracking* TrackingOf(CProject& project)
    {
        // The cast gives null if the project has no tracking object of this class. Tracking below
        // dereferences the result, so it needs a project that has one.
        return dynamic_cast<CTracking*>(project.GetTrackingObject());
    }
    CTracking& Tracking() { return *TrackingOf(*m_project); }

    // One chart (id 700) with a root and count boxes under it; the boxes by record id.
    std::vector<CPosition*> BuildChart(CProject& project, int count)
    {
        CSetUpScope setUp(project);
        auto* scenario = dynamic_cast<CScenario*>(Create(project, kTypeScenario, 1));
        XPtr<XChHierarchy> made;
        scenario->CreateHierarchy(made);
        auto* hierarchy = dynamic_cast<CHierarchy*>(made.Get());
        auto* chart =
            dynamic_cast<CChart*>(project.CreateObject(hierarchy, kTypeChart, 700, nullptr));
        std::vector<CPosition*> boxes;
        auto* root = dynamic_cast<CPosition*>(chart->GetRootPosition());
        for (int i = 0; i < count; ++i) {
            XPtr<XChPosition> box;
            hierarchy->InsertSubordinate(&box, static_cast<detail::CPositionChAdaptor*>(root),
                                         kNextFreeId);
            // The local reference ends with each round, so the returned raw pointers are good only
            // as long as the chart keeps its boxes.
            boxes.push_back(dynamic_cast<CPosition*>(box.Get()));
        }
        return boxes;
    }

    // Runs the change inside one undo step of the project.
    static void Edit(CProject& project, const std::function<void()>& change)
    {
        project.BeginDoing(0, 0, true);
        change();
        project.EndDoing(kResultOk, false);
    }
    void Edit(const std::function<void()>& change) { Edit(*m_project, change); }

    static void SetCombine(CPosition* box, int32_t value)
    {
        // The value is handed over by address, and that address is valid only until this function
        // returns.
        box->SetProperty(kPosPropCombineNumber, &value, 0);
    }

    // The items newest first as (flags, doing states) texts.
    std::vector<std::string> Describe()
    {
        std::vector<std::string> out;
        for (CTrackItem* item : Tracking().Items().Items()) {
            // An item with flags 2 and doings in states 1 and 3 gives "2: 1 3"; one without doings
            // gives "2:".
            std::string line = std::to_string(item->GetFlags()) + ":";
            for (CTrackDoing* doing : item->Doings()) {
                line += " " + std::to_string(doing->GetState());
            }
            out.push_back(line);
        }
        return out;
    }

    XPtr<CTrackClock> m_clock;
    std::vector<CPosition*> m_boxes;

private:
    CCreatorBindings m_bindings{
        {kTypeTracking, &CTracking::Creator},
        {kTypeTrackItem, &CTrackItem::Creator},
        {kTypeTrackDoing, &CTrackDoing::Creator},
        {kTypeSubChart, &CSubChart::Creator},
        {kTypeSubTitle, &CSubTitle::Creator},
        {kTypeBoxDesign, &MakeFake<CFakeDesign, kTypeBoxDesign>},
        {kTypeDrawing, &MakeFake<CFakeDrawing, kTypeDrawing>},
        {kTypeAuxLine, &MakeFake<CChartChildFake<XChAuxLine>, kTypeAuxLine>},
        {kTypeClamping, &MakeFake<CChartChildFake<XChClamping>, kTypeClamping>},
        {kTypeConnector, &COnnector::Creator},
        {kTypeFieldFmt, &CFieldFmt::Creator},
        {kTypeChart, &CChart::Creator},
        {kTypePosition, &CPosition::Creator},
    };
    CSubChartDesignBinding m_designs{&MakeFakeSubChartDesign};
};

}  // namespace qvtest
