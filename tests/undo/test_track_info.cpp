// What tracked items tell of their change, and the repairs around rejecting them.

#include <gtest/gtest.h>

#include "TrackStructureFixture.h"
#include "entities/CFieldVal.h"
#include "undo/CUndoActionScope.h"
#include "undo/HumanInfo.h"
#include "undo/TrackInfo.h"
#include "undo/XDoingGroups.h"

namespace qvtest {
namespace {

// Each code joins what is changed with how it is changed. Tracked passes it to both the action
// scope and the doing group.
constexpr int32_t kInfoAddBox = kChangeOnBoxes | kChangeAdd;
constexpr int32_t kInfoMoveBox = kChangeOnBoxes | kChangeMove;
constexpr int32_t kInfoDeleteBox = kChangeOnBoxes | kChangeDelete;

// A drawing bound to a box whose value the test gives.
class CTrackNoteFake final : public CChartChildFake<XChDrawing> {
public:
    using CChartChildFake::CChartChildFake;
    int32_t GetDrawingType() override { return m_type; }
    // Succeeds even when the value is not a text, so a comment lookup must check the kind of the
    // value and not just the result.
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }

    int32_t m_type = kDrawingComment;
    XVariant m_value;
};

class TrackInfoTest : public TrackStructureTest {
protected:
    // R with Q (P below it) and S; Track Changes on.
    TrackInfoTest()
    {
        {
            // The boxes are made before tracking is turned on, so the tests start with no tracked
            // items. Tests open this scope again later for changes that should not become items.
            CSetUpScope setUp(*m_project);
            m_r = Add(Root(), "R");
            m_q = Add(m_r, "Q");
            m_p = Add(m_q, "P");
            m_s = Add(m_r, "S");
        }
        Edit([&] { Tracking().SetTracking(m_hierarchy->GetId()); });
    }
    // Runs the change as one edit inside an action and a doing group of the same code, then takes
    // the item at the front of the list, which is where a new one stands. The pointer does not own
    // the item: a test that needs it after a rejection holds it in an XPtr.
    CTrackItem* Tracked(int32_t code, const std::function<void()>& change)
    {
        Edit([&] {
            CUndoActionScope action(&Tracking(), code);
            CDoingGroupScope group(m_project.Get(), code);
            change();
        });
        return Tracking().Items().Front();
    }
    static XPtr<nmTrack::IInfoBase> Info(CTrackItem* item)
    {
        XPtr<XObj> info;
        item->GetTrackInfo(&info);
        return XPtr<nmTrack::IInfoBase>::Cast(info.Get());
    }
    // Passes no chart, which is enough for an info that already has its box. A missing info gives
    // null, so a comparison fails instead of crashing.
    static XChPosition* BoxOf(const XPtr<nmTrack::IHumanInfo>& info)
    {
        return info ? info->GetPosition(nullptr) : nullptr;
    }

    CPosition* m_r = nullptr;
    CPosition* m_q = nullptr;
    CPosition* m_p = nullptr;
    CPosition* m_s = nullptr;
};

TEST_F(TrackInfoTest, AMoveTellsTheBoxItsParentAndItsFormerParent)
{
    CTrackItem* move =
        Tracked(kInfoMoveBox, [&] { m_hierarchy->Relink(AsX(m_p), AsX(m_s), true); });
    XPtr<XObj> raw;
    ASSERT_TRUE(move->GetMoveInfo(&raw));
    // A move answers for its own kind of info only; asked for an addition, it returns false.
    EXPECT_FALSE(move->GetAddInfo(&raw));
    XPtr<nmTrack::IInfoBase> info = Info(move);
    ASSERT_TRUE(info);
    XPtr<nmTrack::IHumanInfo> subject;
    XPtr<nmTrack::IHumanInfo> parent;
    XPtr<nmTrack::IHumanInfo> former;
    ASSERT_TRUE(info->GetSubjectInfo(subject));
    ASSERT_TRUE(info->GetParentInfo(parent));
    ASSERT_TRUE(info->GetFormerParentInfo(former));
    EXPECT_EQ(BoxOf(subject), AsX(m_p));
    EXPECT_EQ(BoxOf(parent), AsX(m_s));
    // P already stands under S here, so its former parent Q can't be read from the tree and has to
    // come from the tracked move.
    EXPECT_EQ(BoxOf(former), AsX(m_q));
    EXPECT_FALSE(subject->IsRemoved());
    // A move names no assignment and gives 0; the assignment test below gets 2 and a box.
    EXPECT_EQ(info->GetAssignmentInfo(subject), 0);
}

TEST_F(TrackInfoTest, ADeletedBoxIsRebuiltFromItsRemoval)
{
    // Keeps S alive after its removal, so that the pointer compared below is still valid.
    XPtr<CPosition> holdS(m_s);
    CTrackItem* deletion = Tracked(kInfoDeleteBox, [&] { m_project->RemoveObject(m_s); });
    XPtr<XObj> raw;
    ASSERT_TRUE(deletion->GetDeleteInfo(&raw));
    auto caster = XPtr<nmTrack::ICaster>::Cast(raw.Get());
    ASSERT_TRUE(caster);
    // The info answers to exactly one of the three kinds asked here, and gives null for the
    // others.
    EXPECT_NE(caster->AsDelInfo(), nullptr);
    EXPECT_EQ(caster->AsAddInfo(), nullptr);
    EXPECT_EQ(caster->AsAssignInfo(), nullptr);
    XPtr<nmTrack::IHumanInfo> subject;
    ASSERT_TRUE(Info(deletion)->GetSubjectInfo(subject));
    EXPECT_TRUE(subject->IsRemoved());
    EXPECT_EQ(BoxOf(subject), AsX(m_s));
    EXPECT_TRUE(subject->IsFor(nullptr, nullptr));
    QString comment;
    EXPECT_FALSE(subject->GetCommentText(comment));
    XPtr<nmTrack::IHumanInfo> former;
    ASSERT_TRUE(Info(deletion)->GetFormerParentInfo(former));
    // S has left the tree, but the deletion still knows that it stood under R.
    EXPECT_EQ(BoxOf(former), AsX(m_r));
}

TEST_F(TrackInfoTest, RejectingAnAddedBoxMovesWhatWasPutUnderItUpFirst)
{
    // Filled inside the tracked change, because the box does not exist before it.
    CPosition* x = nullptr;
    CTrackItem* addition = Tracked(kInfoAddBox, [&] { x = Add(m_r, "X"); });
    XPtr<CTrackItem> holdAddition(addition);
    {
        // Y is added outside tracking, so it is no part of the addition. Rejecting X therefore
        // can't simply undo Y; it has to find a new place for it.
        CSetUpScope setUp(*m_project);
        Add(x, "Y");
    }
    EXPECT_EQ(Shape(m_r), "R4[Q4[P4] S4 X4[Y4]]");
    Edit([&] { Tracking().RejectItem(addition); });
    // Y ends up directly under R, in the place X had after S.
    EXPECT_EQ(Shape(m_r), "R4[Q4[P4] S4 Y4]");
    EXPECT_TRUE(Tracking().Items().Empty());
}

// A box moved into a group whose other members left since: rejecting the move leaves the group
// box empty, which goes, and its owner keeps no group.
TEST_F(TrackInfoTest, RejectingAMoveRemovesTheGroupBoxItLeavesEmpty)
{
    CPosition* a = nullptr;
    CPosition* b = nullptr;
    {
        CSetUpScope setUp(*m_project);
        a = Add(m_q, "A");
        b = Add(m_q, "B");
        // P leaves Q before the group is made, so the group takes in just A and B.
        m_hierarchy->Relink(AsX(m_p), AsX(m_s), true);
        m_hierarchy->SetGroup(AsX(m_q), true, 256, kNextFreeId, 0);
    }
    ASSERT_EQ(Shape(m_r), "R4[Q4[g6[A4 B4]] S4[P4]]");
    // Held because the rejection removes the group box, and the test still asks it afterwards
    // whether it is detached.
    XPtr<CPosition> group(m_q->Children().front());
    XPtr<CTrackItem> move(
        Tracked(kInfoMoveBox, [&] { m_hierarchy->Relink(AsX(m_p), AsX(group.Get()), true); }));
    {
        // A and B leave outside tracking, so the rejection does not bring them back. P is then the
        // only member, and taking it out empties the group.
        CSetUpScope setUp(*m_project);
        m_hierarchy->Relink(AsX(a), AsX(m_r), false);
        m_hierarchy->Relink(AsX(b), AsX(m_r), false);
    }
    ASSERT_EQ(Shape(m_r), "R4[Q4[g6[P4]] S4 A4 B4]");
    Edit([&] { Tracking().RejectItem(move.Get()); });
    // P is back under S, where the tracked move took it from, and not under Q, where it began.
    EXPECT_EQ(Shape(m_r), "R4[Q4 S4[P4] A4 B4]");
    EXPECT_TRUE(group->IsDetached());
    EXPECT_EQ(m_q->StoredState() & kStateHasGroups, 0u);
}

// The person's record of the box the assignment named loses the person; the person stays where
// another box shows it.
TEST_F(TrackInfoTest, RejectingAnAssignmentUnassignsOnlyItsOwnBox)
{
    CPerson* person = nullptr;
    XPtr<XChRecord> assigned;
    XPtr<XChRecord> other;
    // Both the result and the pointer are checked, since the record is used without a further
    // test.
    ASSERT_TRUE(m_p->GetRecord(&assigned) && assigned);
    ASSERT_TRUE(m_s->GetRecord(&other) && other);
    int32_t personId = -1;
    {
        CSetUpScope setUp(*m_project);
        person = AddPerson(*dynamic_cast<CScenario*>(m_hierarchy->GetOwner()));
        personId = person->GetId();
        // S gets the person outside tracking. This link must outlive the rejection of the one made
        // on P below.
        dynamic_cast<CRecord*>(other.Get())->SetProperty(kRecordPerson, &personId, 0);
    }
    XPtr<CTrackItem> assignment(Tracked(kChangeOnData | kChangeAssign, [&] {
        dynamic_cast<CRecord*>(assigned.Get())->SetProperty(kRecordPerson, &personId, 0);
    }));
    XPtr<nmTrack::IHumanInfo> box;
    ASSERT_TRUE(Info(assignment.Get()));
    // The call also fills box with the box the person was assigned to.
    EXPECT_EQ(Info(assignment.Get())->GetAssignmentInfo(box), 2);
    EXPECT_EQ(BoxOf(box), AsX(m_p));

    Edit([&] { Tracking().RejectItem(assignment.Get()); });
    EXPECT_TRUE(Tracking().Items().Empty());
    XPtr<XChPerson> linked;
    // A failed call and a null person both count as unassigned.
    EXPECT_FALSE(assigned->GetPerson(linked) && linked);
    ASSERT_TRUE(other->GetPerson(linked) && linked);
    EXPECT_EQ(XPtr<CDataUnknown>::Cast(linked.Get())->GetId(), personId);
    EXPECT_FALSE(other->AsDataObject()->IsDetached());
    // Just the link is taken back; no box is moved or removed.
    EXPECT_EQ(Shape(m_r), "R4[Q4[P4] S4]");
}

// A person without a box finds its box through its records, in the chart asked about only.
TEST_F(TrackInfoTest, APersonsInfoFindsItsBoxInTheChartAskedAbout)
{
    CPerson* person = nullptr;
    CChart* elsewhere = nullptr;
    {
        CSetUpScope setUp(*m_project);
        auto* scenario = dynamic_cast<CScenario*>(m_hierarchy->GetOwner());
        person = AddPerson(*scenario);
        const int32_t personId = person->GetId();
        XPtr<XChRecord> record;
        m_s->GetRecord(&record);
        // The person is tied to S through this record alone, so the record is the only road to the
        // box.
        dynamic_cast<CRecord*>(record.Get())->SetProperty(kRecordPerson, &personId, 0);
        XPtr<XChHierarchy> second;
        scenario->CreateHierarchy(second);
        // A second chart under the same scenario, without any box of the person. An answer for it
        // would mean that the search ignores which chart was asked about.
        elsewhere = dynamic_cast<CChart*>(m_project->CreateObject(
            dynamic_cast<CHierarchy*>(second.Get()), kTypeChart, 701, nullptr));
    }
    ASSERT_NE(elsewhere, nullptr);
    XPtr<nmTrack::IHumanInfo> info;
    ASSERT_TRUE(nmTrack::MakeHumanInfo(info, person, nullptr, false));
    EXPECT_EQ(info->GetPersonId(), person->GetId());
    // With no box of its own and no chart to search, the info has nothing to give, unlike the
    // infos that BoxOf reads.
    EXPECT_EQ(info->GetPosition(nullptr), nullptr);
    EXPECT_EQ(info->GetPosition(m_chart), AsX(m_s));
    EXPECT_EQ(info->GetPosition(elsewhere), nullptr);
}

// A box's comment is its first bound drawing of the comment kind, and only a text counts; a
// person without a box reads the comment of the first box of its first record.
TEST_F(TrackInfoTest, TheCommentTextIsTheTextOfTheBoxsComment)
{
    // The two failing cases each break one condition: an integer in a drawing of the right kind,
    // then a text in a drawing of another kind.
    struct SCase {
        int32_t type;
        XVariant value;
        bool found;
    };
    const SCase cases[] = {
        {kDrawingComment, XVariant::InitString(QStringLiteral("Note")), true},
        {kDrawingComment, XVariant::InitInt(5), false},
        {kDrawingComment + 1, XVariant::InitString(QStringLiteral("Label")), false},
    };
    CPerson* person = nullptr;
    {
        CSetUpScope setUp(*m_project);
        person = AddPerson(*dynamic_cast<CScenario*>(m_hierarchy->GetOwner()));
        const int32_t personId = person->GetId();
        XPtr<XChRecord> record;
        m_s->GetRecord(&record);
        dynamic_cast<CRecord*>(record.Get())->SetProperty(kRecordPerson, &personId, 0);
    }
    for (const SCase& each : cases) {
        XPtr<CTrackNoteFake> note(new CTrackNoteFake(m_chart, 900, kTypeDrawing));
        note->m_type = each.type;
        note->m_value = each.value;
        m_s->AddDrawing(note.Get());
        // The first info is made from the box and the second from the person alone. Both must give
        // the same answer, as the person's record leads to S.
        for (XPtr<nmTrack::IHumanInfo> info :
             {XPtr<nmTrack::IHumanInfo>(new nmTrack::CHumInfo(AsX(m_s), nullptr, false)),
              XPtr<nmTrack::IHumanInfo>(new nmTrack::CHumInfo(nullptr, person, false))}) {
            QString text;
            EXPECT_EQ(info->GetCommentText(text), each.found) << each.type;
            // A failed call has to leave the text empty, so the text of an unfit drawing must not
            // slip through.
            EXPECT_EQ(text, each.found ? QStringLiteral("Note") : QString()) << each.type;
        }
        // Taken off again so that the next case meets its own drawing and not this one first.
        m_s->RemoveDrawing(note.Get());
    }
    QString text;
    const XPtr<nmTrack::IHumanInfo> bare(new nmTrack::CHumInfo(AsX(m_p), nullptr, false));
    EXPECT_FALSE(bare->GetCommentText(text));
}

// Rejecting a person's addition empties its field values before the replay takes it away.
TEST_F(TrackInfoTest, RejectingAnAddedPersonEmptiesItsFieldValues)
{
    {
        CSetUpScope setUp(*m_project);
        // The field must be defined before the value is made; the value created below uses the
        // same id, 600.
        AddFieldDef(600, kBaseTypeText);
    }
    auto* scenario = dynamic_cast<CScenario*>(m_hierarchy->GetOwner());
    XPtr<CDataUnknown> person;
    XPtr<CDataUnknown> value;
    // Person, value and text are made in one change, so a single item covers them and one
    // rejection takes back all three. Both objects are held by XPtr because they are read after
    // they have left the project.
    XPtr<CTrackItem> addition(Tracked(kChangeOnData | kChangeAdd, [&] {
        person = XPtr<CDataUnknown>(AddPerson(*scenario));
        value =
            XPtr<CDataUnknown>(m_project->CreateObject(person.Get(), kTypeFieldVal, 600, nullptr));
        value->SetName(XVariant::InitString(QStringLiteral("A")));
    }));
    ASSERT_TRUE(value);
    XPtr<nmTrack::IHumanInfo> subject;
    ASSERT_TRUE(Info(addition.Get())->GetSubjectInfo(subject));
    EXPECT_EQ(subject->GetPersonId(), person->GetId());
    Edit([&] { Tracking().RejectItem(addition.Get()); });
    EXPECT_TRUE(person->IsDetached());
    XVariant left;
    value->GetName(left);
    // Either form of empty will do: a value that is not a text, or a text without characters.
    EXPECT_FALSE(left.Kind() == kVarText && !left.Text().isEmpty());
}

TEST_F(TrackInfoTest, RejectingAnAddedBoxAcceptsMovesThatCameBack)
{
    CTrackItem* there =
        Tracked(kInfoMoveBox, [&] { m_hierarchy->Relink(AsX(m_p), AsX(m_s), true); });
    XPtr<CTrackItem> holdThere(there);
    // Brings P back to Q, so the two moves together change nothing, though each is tracked.
    Tracked(kInfoMoveBox, [&] { m_hierarchy->Relink(AsX(m_p), AsX(m_q), true); });
    // X has nothing to do with P. Its rejection is just the occasion on which the moves are
    // settled.
    CTrackItem* addition = Tracked(kInfoAddBox, [&] { Add(m_r, "X"); });
    Edit([&] { Tracking().RejectItem(addition); });
    // One item was rejected, yet none is left: both moves have been accepted along with it, and P
    // stays under Q.
    EXPECT_TRUE(Tracking().Items().Empty()) << Describe().size();
    EXPECT_EQ(Shape(m_r), "R4[Q4[P4] S4]");
}

}  // namespace
}  // namespace qvtest
