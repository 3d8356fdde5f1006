/*
 * Checks the tracking object's change items and the doings stored under them: which properties
 * they write, which sets are recorded as changes, how the lists are ordered, and how an earlier
 * item matching a given one is found. One log lists what an object writes about itself, another
 * what the project records while a function runs. The search tests build a step by hand, detach
 * its stream before reading its buffer, and replay it for release once the buffer is no longer
 * needed.
 */
#include <gtest/gtest.h>

#include "TrackingFixture.h"
#include "styles/CTrackingStyle.h"
#include "styles/XPropT.h"
#include "undo/CUndoActionScope.h"
#include "undo/TrackInfo.h"
#include "undo/TrackSearches.h"
#include "undo/UndoFixture.h"

namespace qvtest {
namespace {

// The properties an object writes: "id" or, for the small fixed-size values, "id=value".
class CTrackWriteLog final : public XAction {
public:
    // The version pointer is kept, not copied, so the number it points to must outlive the log.
    explicit CTrackWriteLog(const int32_t* version) : m_version(version) {}
    const int32_t* GetFormatVersion() override { return m_version; }
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        std::string line = std::to_string(id);
        // The low four bits of a property id give the kind of its value: 20 is 0x14 and 36 is
        // 0x24, so both are of kind 4. A value is dereferenced only when it is non-null with
        // length 0, and with the width of its kind; reading an int16_t as int32_t would run past
        // its storage.
        if (value && length == 0 && (id & 0xF) == kValueLong) {
            line += "=" + std::to_string(*static_cast<const int32_t*>(value));
        } else if (value && length == 0 && (id & 0xF) == kValueShort) {
            line += "=" + std::to_string(*static_cast<const int16_t*>(value));
        } else if (value && length == 0 && (id & 0xF) == kValueObjectId) {
            line += "=" + std::to_string(*static_cast<const int32_t*>(value));
        } else {
            // Everything else, null values included, is logged by length alone, so 113#4 means
            // property 113 came with length 4 and its bytes are not compared.
            line += "#" + std::to_string(length);
        }
        m_log.push_back(line);
    }
    const int32_t* m_version;
    std::vector<std::string> m_log;
};

std::vector<std::string> WrittenBy(CDataHolded& object, const int32_t* version = nullptr)
{
    CTrackWriteLog log(version);
    object.WriteProperties(log);
    return log.m_log;
}

class TrackItemsTest : public TrackingTest {
protected:
    XPtr<CTrackItem> NewItem(int32_t id = kNextFreeId)
    {
        XPtr<CTrackItem> item;
        Edit([&] { Tracking().CreateObjectTyped(kTypeTrackItem, item, id); });
        return item;
    }
    XPtr<CTrackDoing> NewDoing(int32_t id = kNextFreeId)
    {
        XPtr<CTrackDoing> doing;
        Edit([&] { Tracking().CreateObjectTyped(kTypeTrackDoing, doing, id); });
        return doing;
    }
    // The changes the project records while the function runs.
    std::vector<std::string> Recorded(const std::function<void()>& change)
    {
        // m_changes is shared by all calls within a test, so an earlier call's entries would
        // otherwise be returned again.
        m_changes.m_log.clear();
        m_project->SetChangeRecorder(&m_changes);
        change();
        m_project->SetChangeRecorder(nullptr);
        return m_changes.m_log;
    }
};

TEST_F(TrackItemsTest, TheTrackingWritesItsOptionsAndKeepsTheSwitchInBitZero)
{
    EXPECT_EQ(WrittenBy(Tracking()),
              (std::vector<std::string>{"20=0", "36=-2", "52=-2", "68=-2", "100=0"}));
    const int32_t flags = 6;
    Edit([&] { Tracking().SetProperty(kTrackingPropEnabled, &flags, 0); });
    // The 7 expected below comes from two sets: the flags 6 (binary 110) leave bit 0 clear, then
    // switching on sets it, while the 5 itself goes to property 100. The flags already there must
    // survive the switch.
    Edit([&] { EXPECT_TRUE(Tracking().SetTracking(5)); });
    EXPECT_EQ(WrittenBy(Tracking()),
              (std::vector<std::string>{"20=7", "36=-2", "52=-2", "68=-2", "100=5"}));
    XPropAuto<CPropT<CTrackingStyle, kPropTrackingStyle>> style(0);
    ASSERT_TRUE(Tracking().GetStyle(style, 0));
    EXPECT_EQ(style.GetMask(), CTrackingStyle::kAllFieldsMask);
    EXPECT_EQ(style.GetMarkedMask(), 0xF1u);
    EXPECT_EQ(style.trackingOn, 1);
    EXPECT_EQ(style.trackingValue, 5);
    CTrackingStyle asked(CTrackingStyle::kMaskTrackingValue);
    ASSERT_TRUE(Tracking().GetTrackingStyle(asked));
    EXPECT_EQ(asked.mask, CTrackingStyle::kMaskTrackingValue);
    EXPECT_EQ(asked.trackingValue, 5);
    // The same values again record nothing.
    EXPECT_TRUE(Recorded([&] { Tracking().SetTracking(5); }).empty());
}

// The combine change alone would leave an item when the action ends. The switch is already on, so
// setting it to 1 changes no value, yet the set still empties the pending doing and no item
// remains.
TEST_F(TrackItemsTest, SettingTheSwitchToItsValueStillDropsWhatThePendingDoingHeld)
{
    m_boxes = BuildChart(*m_project, 1);
    Edit([&] { Tracking().SetTracking(1); });
    Edit([&] {
        CUndoActionScope action(&Tracking(), kChangeEdit);
        SetCombine(m_boxes[0], 2);
        const int32_t on = 1;
        Tracking().SetProperty(kTrackingPropEnabled, &on, 0);
    });
    EXPECT_TRUE(Tracking().Items().Empty());
}

TEST_F(TrackItemsTest, AnItemKeepsItsCodeAuthorAndTime)
{
    // Set before the item is created, because the item takes its time from the clock at creation.
    m_clock->m_now = 45000.5;
    XPtr<CTrackItem> item = NewItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetFlags(), 1);
    EXPECT_EQ(WrittenBy(*item), (std::vector<std::string>{"2=1", "40#0", "19#3"}));
    EXPECT_DOUBLE_EQ(item->GetTime(), 45000.5);
    const int16_t flags = 0x104;
    EXPECT_EQ(Recorded([&] { item->SetProperty(kItemPropFlags, &flags, 2); }),
              (std::vector<std::string>{"Change 2"}));
    EXPECT_EQ(item->GetChangeKind(), kChangeDelete);
    EXPECT_TRUE(Recorded([&] { item->SetProperty(kItemPropFlags, &flags, 2); }).empty());
    const char16_t text[] = u"Grace";
    // Length 0 means the text up to its terminator, so all of Grace is taken; a length of 3 takes
    // the first three characters, Gra.
    item->SetProperty(kItemPropText, text, 0);
    EXPECT_EQ(item->Text(), QStringLiteral("Grace"));
    item->SetProperty(kItemPropText, text, 3);
    EXPECT_EQ(item->Text(), QStringLiteral("Gra"));
    const QString given = QStringLiteral("given");
    QString out;
    EXPECT_EQ(item->GetText(&given, out), given);
    EXPECT_TRUE(out.isEmpty());
    // No change information of another kind; a deletion's, empty without doings.
    XPtr<XObj> info;
    EXPECT_FALSE(item->GetAddInfo(&info));
    EXPECT_FALSE(item->GetDeleteInfo(nullptr));
    ASSERT_TRUE(item->GetDeleteInfo(&info));
    const auto caster = XPtr<nmTrack::ICaster>::Cast(info.Get());
    ASSERT_TRUE(caster);
    // The information of a deletion also answers as edit and as move information, but not as an
    // addition.
    EXPECT_NE(caster->AsDelInfo(), nullptr);
    EXPECT_EQ(caster->AsAddInfo(), nullptr);
    EXPECT_NE(caster->AsEditInfo(), nullptr);
    EXPECT_NE(caster->AsMoveInfo(), nullptr);
    XPtr<nmTrack::IHumanInfo> subject;
    EXPECT_FALSE(caster->AsDelInfo()->GetSubjectInfo(subject));
    // Nothing depends on it.
    EXPECT_TRUE(item->CanReject());
}

TEST_F(TrackItemsTest, ADoingWritesItsStepButNeverItsSnapshot)
{
    XPtr<CTrackDoing> doing = NewDoing();
    ASSERT_TRUE(doing);
    const std::vector<std::string> current{"113#4", "4=0", "74=-1", "49#0", "81#0", "100=0"};
    EXPECT_EQ(WrittenBy(*doing), current);
    const int32_t newer = kFirstVersionWithKeptObjects;
    EXPECT_EQ(WrittenBy(*doing, &newer), current);
    // A null version writes the same list as the first version with kept objects. The older
    // 0x900F2 drops the first entry, 113#4, which is the kept list: 4 bytes for a count of 0 and
    // nothing after it.
    const int32_t older = 0x900F2;
    EXPECT_EQ(WrittenBy(*doing, &older),
              (std::vector<std::string>(current.begin() + 1, current.end())));

    XPtr<CTrackItem> item = NewItem();
    const int32_t itemId = item->GetId();
    // Linking goes through the item's id: the set puts the doing into that item's list, and -1,
    // the value a new doing writes, takes it out again.
    Edit([&] { doing->SetProperty(kDoingPropItem, &itemId, 0); });
    EXPECT_EQ(item->Doings(), (std::vector<CTrackDoing*>{doing.Get()}));
    EXPECT_EQ(WrittenBy(*doing)[2], "74=" + std::to_string(itemId));
    const int32_t none = -1;
    Edit([&] { doing->SetProperty(kDoingPropItem, &none, 0); });
    EXPECT_TRUE(item->Doings().empty());
}

TEST_F(TrackItemsTest, ADoingRecordsOnlyRealChanges)
{
    XPtr<CTrackDoing> doing = NewDoing();
    const uint8_t souls[] = {1, 2, 3};
    const uint8_t emptyStep[] = {1};
    const int32_t four = 4;
    // An empty list of kept objects is what a new doing has.
    std::vector<uint8_t> kept;
    AppendRecordWord(kept, 0);
    // The extra member is passed on as the third argument of SetProperty: a byte count for
    // buffers, 0 for a plain number.
    struct SCase {
        int32_t id;
        const void* value;
        int32_t extra;
    };
    const SCase cases[] = {
        {kDoingPropState, &four, 0},
        {kDoingPropStamp, &four, 0},
        {kDoingPropSouls, souls, 3},
        {kDoingPropStoredData, emptyStep, 1},
    };
    for (const SCase& entry : cases) {
        EXPECT_EQ(Recorded([&] {
                      // Each case is set twice on the same doing. The first set must record
                      // exactly one change and the second none, so a set has to be compared with
                      // the value already held.
                      Edit([&] { doing->SetProperty(entry.id, entry.value, entry.extra); });
                  }).size(),
                  1u)
            << entry.id;
        EXPECT_TRUE(Recorded([&] {
                        Edit([&] { doing->SetProperty(entry.id, entry.value, entry.extra); });
                    }).empty())
            << entry.id;
    }
    // Both values equal what a new doing already has: the kept list is a single zero count of 4
    // bytes and the snapshot is null, so neither set counts as a change.
    EXPECT_TRUE(Recorded([&] {
                    Edit([&] {
                        doing->SetProperty(kDoingPropKeptObjects, kept.data(), 4);
                        doing->SetProperty(kDoingPropSnapshot, nullptr, 0);
                    });
                }).empty());
}

TEST_F(TrackItemsTest, KeptObjectsAndStepsFromOutsideAreTakenOnlyWhenWhole)
{
    XPtr<CTrackDoing> doing = NewDoing();
    std::vector<uint8_t> kept;
    // The layout is a count followed by two words for the object, the second being its type code:
    // three words make the 12 bytes passed below. Written out again, the list must give the same
    // bytes.
    AppendRecordWord(kept, 1);
    AppendRecordWord(kept, 0);
    AppendRecordWord(kept, static_cast<uint32_t>(kTypeTracking));
    Edit([&] { doing->SetProperty(kDoingPropKeptObjects, kept.data(), 12); });
    ASSERT_EQ(doing->KeptObjects().size(), 1u);
    EXPECT_EQ(doing->SerializeKeptObjects(), kept);
    std::vector<uint8_t> lying = kept;
    // A count of 2 would need 20 bytes, but 12 are there. The other buffer has 0xFFFFFFFF as its
    // count, which is -1 when read as a signed number. Both are turned down whole: the list of one
    // object stays and nothing is recorded.
    WriteRecordWord(lying.data(), 2);
    std::vector<uint8_t> negative = kept;
    WriteRecordWord(negative.data(), 0xFFFFFFFF);
    for (const auto& bad : {lying, negative}) {
        EXPECT_TRUE(Recorded([&] {
                        Edit([&] {
                            doing->SetProperty(kDoingPropKeptObjects, bad.data(),
                                               static_cast<int32_t>(bad.size()));
                        });
                    }).empty());
        EXPECT_EQ(doing->KeptObjects().size(), 1u);
    }
    // A stored step that does not check out leaves the doing without one.
    const uint8_t damaged[] = {1, 40, 0, 0, 0};
    Edit([&] { doing->SetProperty(kDoingPropStoredData, damaged, 5); });
    EXPECT_FALSE(doing->Keeper().GetStoredData());
    EXPECT_FALSE(doing->Keeper().GetLiveDoing());

    // Steps and snapshots held in memory name objects by handle: a file brings neither.
    EventLog log;
    XPtr<CLoggedObject> object = MakeLogged(m_project.Get(), 1, kTypeFieldVal, &log);
    auto step = std::make_unique<CDoing>(QString(), QString());
    const int32_t value = 1;
    step->WritePropertyRecord(kSidesBoth, object.Get(), 0x14, &value, 0, &value, 0);
    step->DetachStream();
    // In read mode the records are ignored; the same bytes are taken once the mode is off. It has
    // to be switched off before the second set, or that one would be ignored as well.
    Tracking().SetReadFileMode(true);
    Edit(
        [&] { doing->SetProperty(kDoingPropRecords, step->GetBuffer(), step->GetBufferLength()); });
    EXPECT_FALSE(doing->Keeper().GetStoredData());
    Tracking().SetReadFileMode(false);
    Edit(
        [&] { doing->SetProperty(kDoingPropRecords, step->GetBuffer(), step->GetBufferLength()); });
    EXPECT_TRUE(doing->Keeper().GetStoredData());
    EXPECT_EQ(doing->Keeper().GetUnidCache().size(), 1u);
    step->Replay(CDoing::kReplayRelease);
}

TEST_F(TrackItemsTest, DoingsOfAnItemGoInIdOrder)
{
    XPtr<CTrackItem> item = NewItem();
    XPtr<CTrackDoing> nine = NewDoing(9);
    XPtr<CTrackDoing> five = NewDoing(5);
    const int32_t itemId = item->GetId();
    Edit([&] {
        // The larger id is linked first, so a list in order of linking would give 9, 5. The
        // expected forward order, 5, 9, comes from the ids.
        nine->SetProperty(kDoingPropItem, &itemId, 0);
        five->SetProperty(kDoingPropItem, &itemId, 0);
    });
    for (bool reverse : {false, true}) {
        CTrackItem::CDoingCollector collector(reverse);
        EXPECT_TRUE(item->EnumerateDoings(&collector));
        std::vector<int32_t> ids;
        for (CTrackDoing* doing : collector.Doings()) {
            ids.push_back(doing->GetId());
        }
        EXPECT_EQ(ids, reverse ? (std::vector<int32_t>{9, 5}) : (std::vector<int32_t>{5, 9}));
    }
    EXPECT_FALSE(item->EnumerateDoings(nullptr));
    XPtr<XChTrackItem> found;
    EXPECT_FALSE(Tracking().FindItem(9, found));
    // Removing the item takes its doings with it.
    Edit([&] { m_project->RemoveObject(item.Get()); });
    EXPECT_TRUE(Tracking().Doings().Empty());
    // The test's own reference keeps the doing alive after its removal, so its state can still be
    // asked.
    EXPECT_TRUE(nine->IsDetached());
}

TEST_F(TrackItemsTest, MovesThatChangeNothingRecordNothing)
{
    XPtr<CTrackItem> first = NewItem();
    XPtr<CTrackItem> second = NewItem();
    // Newest first after each move before the front; the list is (first, second) as attached.
    ASSERT_EQ(Tracking().Items().Items(), (std::vector<CTrackItem*>{first.Get(), second.Get()}));
    // A pair is the item to move and the item it should stand before, with null for the end of the
    // list. The three pairs ask for a place the item already has: before itself, before its
    // present successor, and at the end when it is last.
    SObjectPair self{first.Get(), first.Get()};
    SObjectPair successor{first.Get(), second.Get()};
    SObjectPair last{second.Get(), nullptr};
    for (const SObjectPair* pair : {&self, &successor, &last}) {
        EXPECT_TRUE(
            Recorded([&] {
                Edit([&] { Tracking().SetProperty(kStructureBefore, pair, kTypeTrackItem); });
            }).empty());
    }
    SObjectPair front{second.Get(), first.Get()};
    EXPECT_EQ(Recorded([&] {
                  Edit([&] { Tracking().SetProperty(kStructureBefore, &front, kTypeTrackItem); });
              }),
              (std::vector<std::string>{"RefNewFirst -20"}));
    EXPECT_EQ(Tracking().Items().Items(), (std::vector<CTrackItem*>{second.Get(), first.Get()}));
}

// ---- searching recorded changes ----

// Items whose one doing records an edit, add, move or delete of test objects.
class TrackSearchTest : public TrackItemsTest {
protected:
    XPtr<CLoggedObject> Object(int32_t id, int32_t typeCode)
    {
        return MakeLogged(m_project.Get(), id, typeCode, &m_log);
    }
    // One item of the code with one doing whose records are written by the function.
    CTrackItem* ItemOf(int32_t code, const std::function<void(CDoing&)>& write)
    {
        // The records are written before the item exists; the doing is then made from them and
        // linked by id, in one edit with the item's flags. The step is released only after
        // CreateTrackDoing has used it. The raw pointer returned relies on the project to keep the
        // item alive.
        CDoing step{QString(), QString()};
        write(step);
        step.DetachStream();
        XPtr<CTrackItem> item = NewItem();
        const auto flags = static_cast<int16_t>(code);
        const int32_t itemId = item->GetId();
        Edit([&] {
            item->SetProperty(kItemPropFlags, &flags, 2);
            XPtr<CTrackDoing> doing;
            Tracking().CreateTrackDoing(doing, code, step);
            doing->SetProperty(kDoingPropItem, &itemId, 0);
        });
        step.Replay(CDoing::kReplayRelease);
        return item.Get();
    }
    static void Edit99(CDoing& step, CDataUnknown* object, int32_t propertyId)
    {
        // Old and new value are both 1: the tests using this tell records apart by object and
        // property id.
        const int32_t value = 1;
        step.WritePropertyRecord(kSidesBoth, object, propertyId, &value, 0, &value, 0);
    }

    EventLog m_log;
};

// Visits objects in role 1 and keeps their ids in visit order.
class CTrackVisitLog final : public Utils::IBufObjEnumer {
public:
    int32_t GetRecordMask() override { return 3; }
    bool Visit(CDataUnknown* object, int32_t, int32_t, int32_t role) override
    {
        if (role == Utils::kRoleObject && object) {
            m_ids.push_back(object->GetId());
        }
        return true;
    }
    std::vector<int32_t> m_ids;
};

TEST_F(TrackSearchTest, RecordsAreWalkedFromTheLastAndTheLastMatchWins)
{
    CTrackVisitLog visits;
    EXPECT_FALSE(WalkRecords(visits, nullptr, 0));
    const uint8_t none[1] = {0};
    EXPECT_FALSE(WalkRecords(visits, none, 0));
    XPtr<CLoggedObject> first = Object(1, kTypeFieldVal);
    XPtr<CLoggedObject> second = Object(2, kTypeFieldVal);
    CDoing step{QString(), QString()};
    Edit99(step, first.Get(), 0x14);
    Edit99(step, second.Get(), 0x14);
    step.DetachStream();
    EXPECT_TRUE(WalkRecords(visits, step.GetBuffer(), step.GetBufferLength()));
    EXPECT_EQ(visits.m_ids, (std::vector<int32_t>{2, 1}));
    CTracking::CUndoComparer::CCmp compare(kChangeEdit);
    // Because the walk runs backwards, the comparer meets the later record first and keeps it:
    // both edits fit kChangeEdit, and the result is the second object.
    WalkRecords(compare, step.GetBuffer(), step.GetBufferLength());
    ASSERT_TRUE(compare.Found());
    EXPECT_EQ(compare.Result().object.Get(), second.Get());
    step.Replay(CDoing::kReplayRelease);
}

TEST_F(TrackSearchTest, ItemsMatchWhenTheyChangeTheSameThingTheSameWay)
{
    XPtr<CLoggedObject> value = Object(1, kTypeFieldVal);
    XPtr<CLoggedObject> box = Object(2, kTypePosition);
    const int32_t edit = kChangeOnData | kChangeEdit;
    const int32_t move = kChangeOnBoxes | kChangeMove;
    const int32_t add = kChangeOnBoxes | kChangeAdd;
    auto editOf = [&](int32_t propertyId) {
        return ItemOf(edit, [&](CDoing& step) { Edit99(step, value.Get(), propertyId); });
    };
    // Items are appended in creation order, while the list is read as newest first. So this one,
    // made first, stands at the front and counts as the newest, and those made after it count as
    // earlier.
    CTrackItem* older = editOf(0x14);
    CTrackItem* sameValue = editOf(0x24);
    CTrackItem* special = editOf(99);
    CTrackItem* moved = ItemOf(move, [&](CDoing& step) {
        step.WriteReferenceRecord(kSidesBoth, box.Get(), kStructureOwner, value.Get(), nullptr);
    });
    CTrackItem* added = ItemOf(add, [&](CDoing& step) {
        step.WriteStructureRecord(box.Get(), kStructureAfter, nullptr, 0);
    });
    CTrackItem* addedAgain = ItemOf(add, [&](CDoing& step) {
        step.WriteStructureRecord(box.Get(), kStructureAfter, nullptr, 0);
    });

    const CTracking::CItemUndoComparer bySameValue(sameValue);
    ASSERT_TRUE(bySameValue.HasMatch());
    EXPECT_FALSE(bySameValue(sameValue));
    // Properties 0x14 and 0x24 of the same object differ and still match, while an edit of
    // property 99 matches another edit of 99 but neither of these.
    EXPECT_TRUE(bySameValue(older));
    EXPECT_FALSE(bySameValue(special));
    EXPECT_FALSE(bySameValue(moved));
    const CTracking::CItemUndoComparer bySpecial(special);
    EXPECT_FALSE(bySpecial(older));
    EXPECT_TRUE(CTracking::CItemUndoComparer(editOf(99))(special));
    EXPECT_FALSE(CTracking::CItemUndoComparer(moved)(sameValue));
    // Two adds do not match even with the same object and the same record, so the search for this
    // item below finds nothing either.
    EXPECT_FALSE(CTracking::CItemUndoComparer(addedAgain)(added));
    // The newest earlier item that matches; itself never.
    EXPECT_EQ(FindUndoneItem(Tracking(), older).Get(), sameValue);
    EXPECT_FALSE(FindUndoneItem(Tracking(), added));
}

}  // namespace
}  // namespace qvtest
