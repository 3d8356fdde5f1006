/*
 * Tests what happens when project objects are copied: the transfer of properties and children by
 * CFullCopy, and the follow-up work the project does between BeginCopy and EndCopy. In a transfer
 * the source presents itself through AcceptAction, and the target records the properties it is
 * given and files the copied children. EndCopy acts by the type of the object passed in, so fakes
 * for charts, positions, records and tracking note the calls they receive. The fixture binds
 * creators for the fakes before a test makes its project, and one busy switch is shared by all
 * tracking objects, so a test that sets it must clear it again.
 */
#include <gtest/gtest.h>

#include "entities/XChScenario.h"
#include "model/XChHierarchy.h"

#include <QSet>
#include <algorithm>
#include <string>
#include <vector>

#include "core/CFullCopy.h"
#include "core/HiddenReportKeys.h"
#include "core/ProjectActionsFixture.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"

using namespace ywx;
using namespace qvtest;

namespace {

// An object that files children of any type and presents a name, its id and its children.
class CCopyEntity : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    // Takes a reference to the child, so an object attached here stays alive until it is detached
    // or this entity is torn down.
    bool AttachChild(CDataUnknown* child) override
    {
        m_children.emplace_back(child);
        return true;
    }
    // Removes by address and not by id, so a different object with the same type and id would
    // stay.
    void DetachChild(CDataUnknown* child) override
    {
        std::erase_if(m_children, [&](const XPtr<CDataUnknown>& c) { return c.Get() == child; });
    }
    // Type and id must both match, because ids may repeat between types. A miss resets the output
    // to null.
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override
    {
        for (const XPtr<CDataUnknown>& child : m_children) {
            if (child->GetTypeCode() == typeCode && child->GetId() == id) {
                out = child;
                return true;
            }
        }
        out.ResetObjectPtr();
        return false;
    }
    using CDataUnknown::FindObject;
    // Presents the object in a fixed order: name, id, end marker, then children. The receiver thus
    // has all the properties before it sees a child.
    void AcceptAction(XAction& action) override
    {
        // The name is "n" plus one digit, so id 4 gives "n4". Ids above 9 would run past the
        // digits.
        const std::u16string name = u"n" + std::u16string(1, char16_t(u'0' + GetId()));
        action.OnProperty(3, name.data(), static_cast<int32_t>(name.size()));
        int32_t id = GetId();
        action.OnProperty(CFullCopy::kPropObjectId, &id, 0);
        action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
        // Loops over a copy of the list. The copied pointers keep the children alive, and a
        // receiver that attaches or detaches children here cannot invalidate the loop.
        for (const XPtr<CDataUnknown>& child : std::vector(m_children)) {
            action.OnChild(child.Get());
        }
    }
    void unComplete() override
    {
        // Lets go of the children before the base class takes this object down.
        m_children.clear();
        CFakeEntity::unComplete();
    }
    bool Wrote(int32_t propertyId) const
    {
        // Recorded properties begin with their id and a space. The space belongs to the prefix so
        // that a search for 3 does not match an entry for 30.
        const std::string prefix = std::to_string(propertyId) + " ";
        return std::any_of(m_properties.begin(), m_properties.end(),
                           [&](const std::string& p) { return p.rfind(prefix, 0) == 0; });
    }

    std::vector<XPtr<CDataUnknown>> m_children;
};

// A chart that counts how often its design is applied and its references are resolved, and keeps
// its flags as the project sets them.
class CCopyChart final : public CFakeEntity<XChart> {
public:
    using CFakeEntity::CFakeEntity;
    uint32_t GetChartFlags() override { return m_flags; }
    void SetChartFlags(uint32_t flags) override { m_flags = flags; }
    void ApplyDesignFromRoot() override
    {
        ++m_applied;
        // Captures the guard bit at the moment of the call, since it may be set again by the time
        // a test can look. The member starts as true, so a false reading proves that the call came
        // with the guard lowered.
        m_guardDuringApply = (m_flags & kFlagDesignGuard) != 0;
    }
    void ResolvePendingReferences() override { ++m_resolved; }
    uint32_t m_flags = kFlagDesignGuard | kFlagDesignsApplied;
    int m_applied = 0;
    int m_resolved = 0;
    bool m_guardDuringApply = true;
};

// A position that by default is a record group without records, the case in which EndCopy removes
// it. It notes layout and arrangement calls instead of doing them.
class CCopyPosition final : public CFakeEntity<XChPosition> {
public:
    using CFakeEntity::CFakeEntity;
    int32_t GetKindCode() override { return m_kind; }
    void GetRecords(XPtr<XIterator>& out) override
    {
        auto* list = new CStdListIterator;
        for (const XPtr<CDataUnknown>& record : m_records) {
            list->Add(record.Get());
        }
        out = XPtr<XIterator>(list);
    }
    void RenewBoxLayout(int32_t side) override { m_renewed.push_back(side); }
    void RebuildSingleRecordArrangement() override { ++m_rebuilt; }
    int32_t m_kind = XChPosition::kKindRecordGroup;
    std::vector<XPtr<CDataUnknown>> m_records;
    std::vector<int32_t> m_renewed;
    int m_rebuilt = 0;
};

// A record without hierarchy or scenario, so that the flag for an unmapped person and the written
// properties are all there is to observe.
class CCopyRecord final : public CFakeEntity<XChRecord> {
public:
    using CFakeEntity::CFakeEntity;
    void SetUnmappedFlag(bool on) override { m_unmapped = on; }
    bool GetHierarchy(XPtr<XChHierarchy>& out) override
    {
        out = nullptr;
        return false;
    }
    bool GetScenario(XPtr<XChScenario>& out) override
    {
        out = nullptr;
        return false;
    }
    bool m_unmapped = false;
};

// Tracking that lists each switch of its copy mode. The busy answer is static because the project
// makes its own tracking object, which a test may have no pointer to.
class CBusyTracking final : public CFakeEntity<XChTracking> {
public:
    using CFakeEntity::CFakeEntity;
    bool IsSuspended() override { return false; }
    void Suspend(bool) override {}
    bool SetReadFileMode(bool on) override
    {
        m_copyMode.push_back(on);
        return true;
    }
    bool IsBusy() override { return s_busy; }
    std::vector<bool> m_copyMode;
    static inline bool s_busy = false;
};

// Binds the fakes for the length of a test. Tests make their projects themselves, after this
// constructor has run, and the destructor restores the old creators in reverse order.
class ProjectCopyTest : public CProjectActionsTest {
protected:
    ProjectCopyTest()
    {
        m_oldAuthor = BindCreateFunction(kTypeAuthor, &MakeFake<CCopyEntity, kTypeAuthor>);
        m_oldTracking = BindCreateFunction(kTypeTracking, &MakeFake<CBusyTracking, kTypeTracking>);
        m_oldScenario = BindCreateFunction(kTypeScenario, &MakeFake<CCopyEntity, kTypeScenario>);
    }
    ~ProjectCopyTest() override
    {
        BindCreateFunction(kTypeScenario, m_oldScenario);
        BindCreateFunction(kTypeTracking, m_oldTracking);
        BindCreateFunction(kTypeAuthor, m_oldAuthor);
    }

    // Makes an entity under the scenario type, which the fixture has bound to CCopyEntity. Gives
    // null if the created object is of another class.
    static CCopyEntity* Entity(CProject& project, int32_t id)
    {
        return dynamic_cast<CCopyEntity*>(Create(project, kTypeScenario, id));
    }

    CreateFunction m_oldAuthor = nullptr;
    CreateFunction m_oldTracking = nullptr;
    CreateFunction m_oldScenario = nullptr;
};

}  // namespace

TEST_F(ProjectCopyTest, ObjectIdIsOnlyWrittenAcrossFactories)
{
    XPtr<CProject> project = MakeProject();
    XPtr<CProject> other = MakeProject();
    CCopyEntity* source = Entity(*project, 1);
    CCopyEntity* inside = Entity(*project, 2);
    CCopyEntity* across = Entity(*other, 3);
    ASSERT_TRUE(source && inside && across);
    // Nested children: source / author 4 / author 5.
    XPtr<CCopyEntity> child(new CCopyEntity(source, 4, kTypeAuthor));
    // Adding files the object under the owner named in its constructor, so author 4 goes into
    // source and author 5 into author 4.
    project->AddObject(child.Get());
    XPtr<CCopyEntity> grandChild(new CCopyEntity(child.Get(), 5, kTypeAuthor));
    project->AddObject(grandChild.Get());

    // The target is in the same project as the source, so its id is not written. The end marker
    // steers the transfer and must not arrive as a property.
    CFullCopy(inside, 0).Execute(source);
    EXPECT_TRUE(inside->Wrote(3));
    EXPECT_FALSE(inside->Wrote(CFullCopy::kPropObjectId));
    EXPECT_FALSE(inside->Wrote(XAction::kEndOfProperties));

    CFullCopy(across, 0).Execute(source);
    EXPECT_TRUE(across->Wrote(3));
    // The target in the other project does receive the source's id, the one difference between the
    // two transfers.
    EXPECT_TRUE(across->Wrote(CFullCopy::kPropObjectId));

    // Every child is copied with its type and id, and nested children with it.
    for (CCopyEntity* target : {inside, across}) {
        ASSERT_EQ(target->m_children.size(), 1u);
        auto* copied = dynamic_cast<CCopyEntity*>(target->m_children[0].Get());
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->GetId(), 4);
        EXPECT_TRUE(copied->Wrote(3));
        ASSERT_EQ(copied->m_children.size(), 1u);
        EXPECT_EQ(copied->m_children[0]->GetId(), 5);
    }
}

TEST_F(ProjectCopyTest, OptionNamingTheLinkedFieldIsAlwaysRemoved)
{
    XPtr<CProject> project = MakeProject();
    // No field 55 exists here, so the option has to go even when it leads to nothing.
    ASSERT_TRUE(project->SetOption(1199, 0, XVariant::InitInt(55)));
    project->EndCopy(project.Get());
    XVariant value;
    EXPECT_FALSE(project->GetOption(1199, 0, value));
}

TEST_F(ProjectCopyTest, OptionMarksTheNamedFieldOrUnmarksTheLinkedOne)
{
    XPtr<CProject> project = MakeProject();
    CActionFieldDef* named = Field(*project, 4);
    CActionFieldDef* linked = Field(*project, 5);
    CActionFieldDef* formula = Field(*project, 6, kFieldDefKindFormula);
    ASSERT_TRUE(named && linked && formula);

    // The option names field 4, an ordinary field, so ending the copy sets the flag on it.
    ASSERT_TRUE(project->SetOption(1199, 0, XVariant::InitInt(4)));
    project->EndCopy(project.Get());
    ASSERT_EQ(named->m_styles.size(), 1u);
    EXPECT_EQ(named->m_styles[0].mask, CFieldDefStyle::kMaskFlagThirdLinked);
    EXPECT_EQ(named->m_styles[0].flags, CFieldDefStyle::kFlagThirdLinked);

    {
        // A copy ends inside the edit that makes it.
        CDoingScope edit(project.Get());
        const int32_t linkedId = 5;
        // Property -86 makes field 5 the project's linked field. The value is passed by address,
        // so it needs a variable.
        project->SetProperty(-86, &linkedId, 0);
        // Field 6 is a formula and cannot take the mark, so it is left alone and the linked field
        // 5 loses its own.
        ASSERT_TRUE(project->SetOption(1199, 0, XVariant::InitInt(6)));
        project->EndCopy(project.Get());
    }
    EXPECT_TRUE(formula->m_styles.empty());
    ASSERT_EQ(linked->m_styles.size(), 1u);
    EXPECT_EQ(linked->m_styles[0].mask, CFieldDefStyle::kMaskFlagThirdLinked);
    // The mask names the flag while the value is zero, which is how a style clears a flag; an
    // empty mask would leave it unchanged.
    EXPECT_EQ(linked->m_styles[0].flags, 0u);
}

TEST(HiddenReportKeysTest, EveryKeyCountsTheLastIncluded)
{
    const std::pair<QString, QSet<QString>> cases[] = {
        {QStringLiteral("A;B"), {QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral("A;B;"), {QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral("A"), {QStringLiteral("A")}},
        {QStringLiteral(";;"), {}},
        {QString(), {}},
    };
    // The keys are compared as sets, so their order is irrelevant. Empty parts are dropped: "A;B;"
    // gives two keys and ";;" gives none.
    for (const auto& [list, keys] : cases) {
        EXPECT_EQ(HiddenReportKeys(list), keys) << list.toStdString();
    }
}

TEST_F(ProjectCopyTest, ChartDesignIsAppliedOncePerCopy)
{
    XPtr<CProject> project = MakeProject();
    XPtr<CCopyChart> chart(new CCopyChart(project.Get(), 1, kTypeChart));
    for (int copy = 1; copy <= 2; ++copy) {
        project->BeginCopy(chart.Get());
        // BeginCopy clears the applied bit, which is what lets the matching EndCopy apply the
        // design again.
        EXPECT_EQ(chart->m_flags & XChart::kFlagDesignsApplied, 0u);
        project->EndCopy(chart.Get());
        EXPECT_EQ(chart->m_applied, copy);
        EXPECT_FALSE(chart->m_guardDuringApply);
        // Both bits are back afterwards: the guard that was lowered during the call, and the
        // applied bit that stops a further run.
        EXPECT_EQ(chart->m_flags, XChart::kFlagDesignGuard | XChart::kFlagDesignsApplied);
    }
    // Without a new BeginCopy the design stays applied; references are resolved every time.
    project->EndCopy(chart.Get());
    EXPECT_EQ(chart->m_applied, 2);
    // Three calls of EndCopy resolve references three times, although the design was applied in
    // only two of them.
    EXPECT_EQ(chart->m_resolved, 3);
}

TEST_F(ProjectCopyTest, EmptyRecordGroupIsRemovedUnlessTrackingIsBusy)
{
    XPtr<CProject> project = MakeProject();
    CCopyEntity* chart = Entity(*project, 1);
    ASSERT_TRUE(chart);
    XPtr<CCopyPosition> kept(new CCopyPosition(chart, 1, kTypePosition));
    XPtr<CCopyPosition> removed(new CCopyPosition(chart, 2, kTypePosition));
    XPtr<CCopyPosition> plain(new CCopyPosition(chart, 3, kTypePosition));
    plain->m_kind = 1;
    for (CDataUnknown* p : {kept.Get(), removed.Get(), plain.Get()}) {
        project->AddObject(p);
    }
    CBusyTracking::s_busy = true;
    project->EndCopy(kept.Get());
    // Must be cleared here, both for the removal expected next and because the switch outlives
    // this test.
    CBusyTracking::s_busy = false;
    project->EndCopy(removed.Get());
    project->EndCopy(plain.Get());
    EXPECT_FALSE(kept->IsDetached());
    // While tracking is busy the empty group is left in place, and its layout is not renewed
    // either.
    EXPECT_TRUE(kept->m_renewed.empty());
    EXPECT_TRUE(removed->IsDetached());
    // A position of another kind is not removed for having no records; its arrangement is rebuilt
    // and the layout of its first side renewed.
    EXPECT_EQ(plain->m_rebuilt, 1);
    EXPECT_EQ(plain->m_renewed, (std::vector<int32_t>{XChPosition::kSideFirst}));
}

TEST_F(ProjectCopyTest, RecordsTakeTheirMappedPersons)
{
    XPtr<CProject> project = MakeProject();
    XPtr<CCopyRecord> mapped(new CCopyRecord(project.Get(), 7, kTypeRecord));
    XPtr<CCopyRecord> unmapped(new CCopyRecord(project.Get(), 8, kTypeRecord));
    project->EndCopy(unmapped.Get());
    EXPECT_FALSE(unmapped->m_unmapped);  // no map, nothing changes
    // Once the map has an entry it applies to all records: 7 is found and gets a property written,
    // while 8 is missing and gets the unmapped flag instead.
    project->GetCopyIdMap()[7] = 70;
    project->EndCopy(mapped.Get());
    project->EndCopy(unmapped.Get());
    EXPECT_FALSE(mapped->m_unmapped);
    EXPECT_TRUE(unmapped->m_unmapped);
    EXPECT_EQ(mapped->m_properties.size(), 1u);
    EXPECT_TRUE(unmapped->m_properties.empty());
}

TEST_F(ProjectCopyTest, TrackingCopyModeIsBracketed)
{
    XPtr<CProject> project = MakeProject();
    XPtr<XChTracking> tracking;
    ASSERT_TRUE(project->GetTracking(&tracking));
    auto* fake = dynamic_cast<CBusyTracking*>(tracking.Get());
    ASSERT_NE(fake, nullptr);
    project->BeginCopy(fake);
    project->EndCopy(fake);
    // The mode goes on with BeginCopy and off with EndCopy, once each and in that order.
    EXPECT_EQ(fake->m_copyMode, (std::vector<bool>{true, false}));
}

TEST_F(ProjectCopyTest, FieldsOfOlderGenerationsAreMarked)
{
    // (format id, marked): template and object-stream ids count as the project id before them.
    const std::pair<int32_t, bool> cases[] = {
        {21, true}, {24, true}, {25, false}, {28, false}, {29, false}};
    for (auto [formatId, marked] : cases) {
        // Each case needs its own project, since the format id belongs to the project. Among these
        // ids the change lies between 24 and 25.
        XPtr<CProject> project = MakeProject();
        project->SetCodePair(formatId, 0);
        CActionFieldDef* field = Field(*project, 1);
        ASSERT_TRUE(field);
        project->EndCopy(field);
        if (!marked) {
            EXPECT_TRUE(field->m_styles.empty()) << formatId;
            continue;
        }
        ASSERT_EQ(field->m_styles.size(), 1u) << formatId;
        // Both flags are set in a single style, so the field sees one change and not two.
        EXPECT_EQ(field->m_styles[0].mask,
                  CFieldDefStyle::kMaskFlag0400 | CFieldDefStyle::kMaskFlag0800);
        EXPECT_EQ(field->m_styles[0].flags, CFieldDefStyle::kFlag0400 | CFieldDefStyle::kFlag0800);
    }
}

TEST_F(ProjectCopyTest, CopiedGroupGoesToTheEndOfItsList)
{
    XPtr<CProject> project = MakeProject();
    // Creating a criteria object also brings a group with the same id, which the lookup below
    // relies on.
    ASSERT_TRUE(Create(*project, kTypeCriteria, 7));
    ASSERT_TRUE(Create(*project, kTypeCriteria, 8));
    XPtr<CDataUnknown> group;
    ASSERT_TRUE(project->FindObject(kTypeRefGroup, 7, &group));
    {
        CDoingScope edit(project.Get());
        project->EndCopy(group.Get());
    }
    XPtr<XIterator> groups;
    project->GetObjects(kTypeRefGroup, groups);
    // Group 0 is in the list without being created here. Group 7 has moved from its place before 8
    // to the end.
    EXPECT_EQ(Ids(groups), (std::vector<int32_t>{0, 8, 7}));
}
