// A style that an older file stored once for a whole chart, applied to the chart's positions.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ChartFixture.h"
#include "HeldSubChart.h"
#include "core/TypedLookups.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "model/StylePosting.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/Win32Values.h"

namespace qvtest {
namespace {

// A connector that logs the styles it is given as (kind, field mask).
class CLoggingConnector final : public CFakeEntity<XChConnector> {
public:
    using CFakeEntity::CFakeEntity;
    // Notes the property id and the mask as they are at the time of the call, so later changes to
    // the property do not alter the log. The values themselves are not kept.
    void SetStyle(XProperty& property) override
    {
        m_styles.emplace_back(property.GetPropId(), property.GetMask());
    }
    std::vector<std::pair<int, uint32_t>> m_styles;
};

// Works on real charts and positions, while the sub-charts, connectors, field formats and designs
// around them are fakes. Styles are applied to the whole chart with Apply and read back from
// single positions or from the connectors' logs.
class StylePostingTest : public EntityTest {
protected:
    StylePostingTest()
    {
        CSetUpScope setUp(*m_project);
        CScenario* scenario = AddScenario();
        XPtr<XChHierarchy> made;
        scenario->CreateHierarchy(made);
        m_hierarchy = dynamic_cast<CHierarchy*>(made.Get());
        CDataFactory::CQuietScope quiet(*m_project);
        XPtr<CDataUnknown> chart;
        m_project->CreateFromRegistry(m_hierarchy, kTypeChart, kChartId, chart);
        m_chart = dynamic_cast<CChart*>(chart.Get());
        m_project->AddObject(m_chart);
        XPtr<CDataUnknown> main;
        // The main sub-chart has the same id as its chart, and the root box is then made under it.
        m_chart->FindObject(kTypeSubChart, kChartId, main);
        m_root = dynamic_cast<CPosition*>(Read(main.Get(), kTypePosition, kNextFreeId));
    }
    ~StylePostingTest() override
    {
        m_project->SetChangeRecorder(nullptr);
        // Replaces the project while the bindings below are still in place, as members are
        // destroyed only after this body. The old project is therefore taken down with the same
        // creators it was built with.
        m_project = MakeProject();
    }

    // Makes an object and adds it to the project in two steps. The result is null when there is no
    // owner, when nothing could be made, or when the object is detached after being added. The
    // caller gets a plain pointer, so it relies on the project's objects to keep it alive.
    CDataUnknown* Read(CDataUnknown* owner, int32_t typeCode, int32_t id)
    {
        XPtr<CDataUnknown> object;
        if (owner) {
            m_project->CreateFromRegistry(owner, typeCode, id, object);
        }
        if (!object) {
            return nullptr;
        }
        m_project->AddObject(object.Get());
        return object->IsDetached() ? nullptr : object.Get();
    }
    // The record must exist before the box with the same id is read.
    CPosition* Person(CDataUnknown* owner, int32_t id)
    {
        CSetUpScope setUp(*m_project);
        m_project->CreateObject(m_hierarchy, kTypeRecord, id, nullptr);
        return dynamic_cast<CPosition*>(Read(owner, kTypePosition, id));
    }
    // Every box is given its connectors 0 to 6 when it joins the chart.
    static CLoggingConnector* Connector(CPosition* owner, int32_t key)
    {
        XPtr<CDataUnknown> found;
        owner->FindObject(kTypeConnector, key, found);
        return dynamic_cast<CLoggingConnector*>(found.Get());
    }
    // The mask asks for the colour alone; the other fields of the line are not looked up.
    static COLORREF LineColour(CPosition* position)
    {
        CLineStyle line(CLineStyle::kMaskColor);
        GetTypedStyle(*position, line, kPropLineStyle, 0);
        return line.color;
    }
    static COLORREF ShadowColour(CPosition* position)
    {
        CShadowStyle shadow(CShadowStyle::kMaskShadowColor);
        GetTypedStyle(*position, shadow, kPropLineShadow, 0);
        return shadow.shadowColor;
    }
    void Apply(XProperty& property)
    {
        CDoingScope doing(m_project.Get());
        ApplyPropertyToChart(m_chart, &property, false);
    }

    static constexpr int32_t kChartId = 700;
    CHierarchy* m_hierarchy = nullptr;
    CChart* m_chart = nullptr;
    CPosition* m_root = nullptr;

private:
    // Members are set up before the constructor's body runs, so the chart built there already gets
    // these classes.
    CCreatorBindings m_fakes{
        {kTypeSubChart, &MakeFake<CHeldSubChart, kTypeSubChart>},
        {kTypeBoxDesign, &MakeFake<CFakeDesign, kTypeBoxDesign>},
        {kTypeClamping, &MakeFake<CChartChildFake<XChClamping>, kTypeClamping>},
        {kTypeConnector, &MakeFake<CLoggingConnector, kTypeConnector>},
        {kTypeFieldFmt, &MakeFake<CPosFakeFieldFmt, kTypeFieldFmt>},
        {kTypeChart, &CChart::Creator},
        {kTypePosition, &CPosition::Creator},
    };
    CSubChartDesignBinding m_designs{&MakeFakeSubChartDesign};
};

TEST_F(StylePostingTest, ALineStyleGoesToPositionsAndTheirConnectorsZeroAndSix)
{
    ASSERT_NE(m_root, nullptr);
    CPosition* plain = Person(m_root, 1);
    CPosition* bound = Person(m_root, 2);
    ASSERT_TRUE(plain && bound);
    // Filled in key order, so the place in the list is the connector's key.
    std::vector<CLoggingConnector*> connectors;
    for (int32_t key = 0; key <= 6; ++key) {
        connectors.push_back(Connector(plain, key));
        ASSERT_NE(connectors.back(), nullptr) << key;
    }
    // As read from the file, every box has a line format of its own.
    for (CPosition* position : {m_root, plain, bound}) {
        XPropAuto<CPropT<CLineStyle, kPropLineStyle>> own(CLineStyle::kAllFieldsMask);
        own.style = kPenSolid;
        own.color = 0x000080;
        own.width = 1.0 / 72;
        CDoingScope doing(m_project.Get());
        // The qualified name calls the base class directly and passes by any override in
        // CPosition.
        position->CDataUnknown::SetStyle(&own);
    }
    XPtr<CFakeDrawing> drawing(new CFakeDrawing(nullptr, 5, kTypeDrawing));
    bound->AddDrawing(drawing.Get());
    for (CLoggingConnector* connector : connectors) {
        // Drops what the connectors heard while the boxes were set up, so only posts from Apply
        // are counted.
        connector->m_styles.clear();
    }
    Connector(bound, 0)->m_styles.clear();

    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(CLineStyle::kAllFieldsMask);
    line.style = 0x12001;
    line.color = 0x00FF00;
    line.width = 1.0 / 36;
    Apply(line);

    // The caller's property must come back with its full mask, although the connectors are sent a
    // narrower one.
    EXPECT_EQ(line.GetMask(), CLineStyle::kAllFieldsMask);
    // Boxes take the pen fields but the pen style, which goes with the connector fields.
    EXPECT_EQ(LineColour(plain), 0x00FF00u);
    EXPECT_EQ(LineColour(m_root), 0x00FF00u);
    // The box with the drawing keeps the colour it was given above, while the other two have
    // turned to 0x00FF00.
    EXPECT_EQ(LineColour(bound), 0x000080u);
    EXPECT_EQ(m_project->GetLastError(), 0);
    // The connector fields go to connectors 0 and 6 alone.
    const std::vector<std::pair<int, uint32_t>> connectorFields{{kPropLineStyle, 0x41}};
    for (int32_t key = 0; key <= 6; ++key) {
        const bool posted = key == 0 || key == 6;
        EXPECT_EQ(connectors[static_cast<size_t>(key)]->m_styles.empty(), !posted) << key;
        if (posted) {
            EXPECT_EQ(connectors[static_cast<size_t>(key)]->m_styles, connectorFields) << key;
        }
    }
    // A box with bound drawings takes nothing.
    EXPECT_TRUE(Connector(bound, 0)->m_styles.empty());
    // Unbinds the drawing while the local pointer still holds it.
    bound->RemoveDrawing(drawing.Get());
}

TEST_F(StylePostingTest, LineShadowsReachPositionsOtherStylesDoNotAndAnEmptyMaskChangesNothing)
{
    ASSERT_NE(m_root, nullptr);
    CPosition* plain = Person(m_root, 1);
    ASSERT_NE(plain, nullptr);
    CLoggingConnector* connector = Connector(plain, 0);
    ASSERT_NE(connector, nullptr);
    // No line was set on this box, so its colour is read here instead of being assumed.
    const COLORREF before = LineColour(plain);

    // The colour is filled in but the mask does not name it, so it must not reach any box.
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> empty(0);
    empty.color = 0x00FF00;
    Apply(empty);
    EXPECT_EQ(LineColour(plain), before);

    XPropAuto<CPropT<CShadowStyle, kPropLineShadow>> shadow(CShadowStyle::kAllFieldsMask);
    shadow.style = CShadowStyle::kShadowDrop;
    shadow.shadowColor = 0x00FF00;
    Apply(shadow);
    EXPECT_EQ(ShadowColour(plain), 0x00FF00u);
    EXPECT_EQ(ShadowColour(m_root), 0x00FF00u);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> text(CTextStyle::kAllFieldsMask);
    // Sent so that the connector check below covers a text style too.
    Apply(text);
    // Connectors take only a line style's connector fields.
    EXPECT_TRUE(connector->m_styles.empty());
    // The shadow's mask must also be whole again after the posting.
    EXPECT_EQ(shadow.GetMask(), CShadowStyle::kAllFieldsMask);
}

}  // namespace
}  // namespace qvtest
