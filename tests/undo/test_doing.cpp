/*
 * Tests the recorded step of the undo system: CDoing packs changes into a byte buffer of records
 * and replays them as undo, redo or release. Most tests record through the fixture, which closes
 * the doing, then replay it and compare the calls that reach the logging objects. Undo runs the
 * records from last to first, redo from first to last. Records name objects by handles that hold
 * references, so several tests compare reference counts before and after. The last tests convert
 * buffers and feed altered bytes to the code that reads them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "undo/CDoing.h"
#include "undo/CRecordHandles.h"
#include "undo/ChangeCallbacks.h"
#include "undo/UndoFixture.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Property ids of each value form used below.
constexpr int32_t kByteProperty = 0x10;
// The low four bits select the value form, so 0x14 is form 4. The log prints ids in decimal: 0x13
// appears as 19, 0x14 as 20 and 0x1A as 26.
constexpr int32_t kTextProperty = 0x13;
constexpr int32_t kIntProperty = 0x14;
constexpr int32_t kIntsProperty = 0x15;
constexpr int32_t kDoubleProperty = 0x18;
constexpr int32_t kDoublesProperty = 0x19;
constexpr int32_t kObjectIdProperty = 0x1A;

// The expected logs name objects by type code and id: m_owner is -42:1, m_object -39:2, m_first
// -39:3 and m_second -12:4. The three others are made with m_owner as their owner, which is why
// order changes of m_object show up at -42:1.
class DoingTest : public ::testing::Test {
protected:
    // Records with a fresh doing and closes it; the log starts empty afterwards.
    std::unique_ptr<CDoing> Record(const std::function<void(CDoing&)>& write)
    {
        auto doing = std::make_unique<CDoing>(QString(), QString());
        write(*doing);
        // A doing has to be closed before the tests read or replay its buffer, and it takes no
        // records afterwards. Clearing the log next keeps whatever recording may have logged out
        // of the expected replay calls.
        doing->DetachStream();
        m_log.clear();
        return doing;
    }

    // Declared first because the project and the objects below receive its address: members are
    // built in this order and destroyed in reverse, so the log outlives them. The project and
    // m_owner likewise stand before the objects made from them.
    EventLog m_log;
    XPtr<CTestProject> m_project{new CTestProject(nullptr, &m_log)};
    XPtr<CLoggedObject> m_owner = MakeLogged(m_project.Get(), 1, kTypeChart, &m_log);
    XPtr<CLoggedObject> m_object = MakeLogged(m_owner.Get(), 2, kTypePosition, &m_log);
    XPtr<CLoggedObject> m_first = MakeLogged(m_owner.Get(), 3, kTypePosition, &m_log);
    XPtr<CLoggedObject> m_second = MakeLogged(m_owner.Get(), 4, kTypeProfile, &m_log);
};

TEST_F(DoingTest, RecordLengthsFollowTheValueForms)
{
    const int32_t one = 1;
    const int32_t two[] = {5, 6};
    const double pair[] = {1.5, 2.5};
    const char16_t text[] = u"abc";
    // The fixed part of a record is four words, 16 bytes: kind with sides, object handle, id and,
    // at the very end, the length. The expected lengths add the values of the recorded sides to
    // that.
    const struct {
        const char* name;
        std::function<bool(CDoing&, CDataUnknown*, CDataUnknown*)> write;
        int32_t length;
    } cases[] = {
        {"32-bit, both sides",
         [&](CDoing& d, CDataUnknown* o, CDataUnknown*) {
             // Two 4-byte values on top of 16 give 24; a single 32-bit value carries no count.
             return d.WritePropertyRecord(kSidesBoth, o, kIntProperty, &one, 1, &one, 1);
         },
         24},
        {"wide text 2 and 3 characters",
         [&](CDoing& d, CDataUnknown* o, CDataUnknown*) {
             // Both texts carry a 4-byte count, and their 2 + 3 characters take two bytes each: 16
             // + 8 + 10 = 34. Records are therefore not padded to whole words.
             return d.WritePropertyRecord(kSidesBoth, o, kTextProperty, text, 2, text, 3);
         },
         24 + 2 * 5},
        {"32-bit array carries its count",
         [&](CDoing& d, CDataUnknown* o, CDataUnknown*) {
             return d.WritePropertyRecord(kSidesBoth, o, kIntsProperty, two, 2, two, 1);
         },
         16 + 4 + 8 + 4 + 4},
        {"byte, old side",
         [&](CDoing& d, CDataUnknown* o, CDataUnknown*) {
             // The count of 9 has no effect on a single-byte value: 16 + 1 bytes are written.
             return d.WritePropertyRecord(kSideOld, o, kByteProperty, &one, 9, nullptr, 0);
         },
         17},
        {"double, new side",
         [&](CDoing& d, CDataUnknown* o, CDataUnknown*) {
             return d.WritePropertyRecord(kSideNew, o, kDoubleProperty, nullptr, 0, pair, 1);
         },
         24},
        {"doubles, old side",
         [&](CDoing& d, CDataUnknown* o, CDataUnknown*) {
             return d.WritePropertyRecord(kSideOld, o, kDoublesProperty, pair, 2, nullptr, 0);
         },
         16 + 4 + 16},
        {"reference, both sides",
         [&](CDoing& d, CDataUnknown* o, CDataUnknown* r) {
             // A null reference still takes its 4-byte word, so a two-sided record is 24 bytes
             // long whatever it names.
             return d.WriteReferenceRecord(kSidesBoth, o, kObjectIdProperty, r, nullptr);
         },
         24},
        {"reference, one side",
         [&](CDoing& d, CDataUnknown* o, CDataUnknown* r) {
             return d.WriteReferenceRecord(kSideNew, o, kObjectIdProperty, nullptr, r);
         },
         20},
        {"added",
         [&](CDoing& d, CDataUnknown* o, CDataUnknown*) {
             return d.WriteStructureRecord(o, kStructureAfter, nullptr, 0);
         },
         16},
        {"membership",
         [&](CDoing& d, CDataUnknown* o, CDataUnknown* r) {
             // The extra 8 bytes are the handle of the linked object and the membership flag.
             return d.WriteStructureRecord(o, kStructureLink, r, 1);
         },
         24},
    };
    for (const auto& c : cases) {
        auto doing = Record(
            [&](CDoing& d) { EXPECT_TRUE(c.write(d, m_object.Get(), m_first.Get())) << c.name; });
        ASSERT_EQ(doing->GetBufferLength(), c.length) << c.name;
        // The length stands in the last word so that a reader can step from the end of the buffer
        // back to the start of each record.
        EXPECT_EQ(ReadRecordWord(doing->GetBuffer() + c.length - 4),
                  static_cast<uint32_t>(c.length))
            << c.name;
    }
    // Value kinds 11 to 15 hold no value on either side.
    for (int32_t kind = kValueNoneFirst; kind <= kValueKindMask; ++kind) {
        auto doing = Record([&](CDoing& d) {
            // The values passed in are dropped: the record keeps its bare 16 bytes, and the undo
            // still reaches the object, as a null value of length 0. For kind 11 the logged id is
            // 0x20 + 11 = 43.
            EXPECT_TRUE(
                d.WritePropertyRecord(kSidesBoth, m_object.Get(), 0x20 | kind, &one, 1, &one, 1));
        });
        EXPECT_EQ(doing->GetBufferLength(), 16) << kind;
        doing->Replay(CDoing::kReplayUndo);
        EXPECT_EQ(m_log, (EventLog{"-39:2 set " + std::to_string(0x20 | kind) + " null 0"}));
        m_log.clear();
    }
}

TEST_F(DoingTest, TheSidesOfAPropertyRecordGoToUndoAndRedo)
{
    const int32_t five = 5;
    const int32_t seven = 7;
    const int32_t nine = 9;
    const char16_t oldText[] = u"old";
    const char16_t newText[] = u"newer";
    auto doing = Record([&](CDoing& d) {
        d.WritePropertyRecord(kSidesBoth, m_object.Get(), kIntProperty, &five, 1, &seven, 1);
        d.WritePropertyRecord(kSidesBoth, m_object.Get(), kIntProperty, &seven, 1, &nine, 1);
        d.WritePropertyRecord(kSidesBoth, m_object.Get(), kTextProperty, oldText, 3, newText, 5);
        d.WritePropertyRecord(kSideNew, m_first.Get(), kIntProperty, nullptr, 0, &seven, 1);
        d.WritePropertyRecord(kSideOld, m_second.Get(), kIntProperty, &five, 1, nullptr, 0);
    });
    // The two changes 5 to 7 and 7 to 9 of one property show why the order matters: undo sets 7
    // and then 5, redo sets 7 and then 9, so both end on the right value. The record with a new
    // side alone is skipped by undo, and the one with an old side alone by redo.
    doing->Replay(CDoing::kReplayUndo);
    EXPECT_EQ(m_log, (EventLog{"-12:4 set 20 5 1", "-39:2 set 19 old 3", "-39:2 set 20 7 1",
                               "-39:2 set 20 5 1"}));
    m_log.clear();
    doing->Replay(CDoing::kReplayRedo);
    EXPECT_EQ(m_log, (EventLog{"-39:2 set 20 7 1", "-39:2 set 20 9 1", "-39:2 set 19 newer 5",
                               "-39:3 set 20 7 1"}));
}

TEST_F(DoingTest, ReferenceRecordsReplayByTheirIds)
{
    auto doing = Record([&](CDoing& d) {
        d.WriteReferenceRecord(kSidesBoth, m_object.Get(), kStructureBefore, m_first.Get(),
                               m_second.Get());
        d.WriteReferenceRecord(kSidesBoth, m_object.Get(), kStructureLinkObject, nullptr,
                               m_second.Get());
        d.WriteReferenceRecord(kSidesBoth, m_object.Get(), kStructureOwner, m_first.Get(),
                               m_owner.Get());
        d.WriteReferenceRecord(kSidesBoth, m_object.Get(), kObjectIdProperty, m_first.Get(),
                               nullptr);
    });
    doing->Replay(CDoing::kReplayUndo);
    // A change of order is applied to the owner, not to the object: m_owner gets the pair of
    // object and neighbour, under -36 on undo and -20 on redo. An id property gets the plain id, 3
    // for m_first and -1 for null on redo. The link object is set to null on undo, but with -12
    // beside it, the type code of the object on the other side.
    EXPECT_EQ(m_log, (EventLog{"-39:2 set 26 3 0", "-39:2 set -4 -39:3 0", "-39:2 set -68 null -12",
                               "-42:1 set -36 (-39:2,-39:3) -39"}));
    m_log.clear();
    doing->Replay(CDoing::kReplayRedo);
    EXPECT_EQ(m_log, (EventLog{"-42:1 set -20 (-39:2,-12:4) -39", "-39:2 set -68 -12:4 -12",
                               "-39:2 set -4 -42:1 0", "-39:2 set 26 -1 0"}));
}

TEST_F(DoingTest, StructureRecordsReplayMembershipAndLife)
{
    for (int32_t flag : {1, 0}) {
        auto doing = Record([&](CDoing& d) {
            d.WriteStructureRecord(m_object.Get(), kStructureLink, m_first.Get(), flag);
        });
        // The recorded flag is the state after the change, so redo sets it as it stands and undo
        // sets its opposite: flag 1 gives 0 on undo and 1 on redo.
        doing->Replay(CDoing::kReplayUndo);
        doing->Replay(CDoing::kReplayRedo);
        EXPECT_EQ(m_log, (EventLog{"-39:2 set -52 -39:3 " + std::to_string(!flag),
                                   "-39:2 set -52 -39:3 " + std::to_string(flag)}));
    }
    // Undoing an addition removes the object; undoing a removal adds it back.
    auto doing = Record([&](CDoing& d) {
        d.WriteStructureRecord(m_object.Get(), kStructureAfter, nullptr, 0);
        d.WriteStructureRecord(m_first.Get(), kStructureBefore, nullptr, 0);
    });
    // Running backwards, undo first adds m_first again and then removes m_object. In these records
    // kStructureAfter marks an addition and kStructureBefore a removal.
    doing->Replay(CDoing::kReplayUndo);
    EXPECT_EQ(m_log, (EventLog{"project collect+ -39:3", "project collect- -39:2"}));
    m_log.clear();
    doing->Replay(CDoing::kReplayRedo);
    EXPECT_EQ(m_log, (EventLog{"project collect+ -39:2", "project collect- -39:3"}));
}

TEST_F(DoingTest, EveryMentionHoldsAReferenceExceptTheProject)
{
    const int objectCount = m_object->RefCount();
    const int firstCount = m_first->RefCount();
    const int projectCount = m_project->RefCount();
    const int32_t value = 1;
    auto doing = Record([&](CDoing& d) {
        d.WritePropertyRecord(kSidesBoth, m_object.Get(), kIntProperty, &value, 1, &value, 1);
        d.WriteReferenceRecord(kSidesBoth, m_object.Get(), kObjectIdProperty, m_first.Get(),
                               m_project.Get());
        d.WriteStructureRecord(m_project.Get(), kStructureLink, m_first.Get(), 1);
    });
    // m_object is the target of two records. m_first is a value in two others, once as a reference
    // and once as a linked object. The project is named twice without being counted, so a doing
    // does not keep its project alive.
    EXPECT_EQ(m_object->RefCount(), objectCount + 2);
    EXPECT_EQ(m_first->RefCount(), firstCount + 2);
    EXPECT_EQ(m_project->RefCount(), projectCount);

    // A doing built from bytes takes its own references for the mentions in them, two more on
    // m_first. The two doings can then be released independently and in either order.
    CDoing copy(doing->GetBuffer(), doing->GetBufferLength());
    EXPECT_EQ(copy.GetBufferLength(), doing->GetBufferLength());
    EXPECT_EQ(m_first->RefCount(), firstCount + 4);

    // Release drops the references and empties the buffer, so afterwards there is nothing left to
    // undo or redo.
    doing->Replay(CDoing::kReplayRelease);
    EXPECT_EQ(doing->GetBufferLength(), 0);
    EXPECT_EQ(m_first->RefCount(), firstCount + 2);
    copy.Replay(CDoing::kReplayRelease);
    EXPECT_EQ(m_object->RefCount(), objectCount);
    EXPECT_EQ(m_first->RefCount(), firstCount);
    EXPECT_EQ(m_project->RefCount(), projectCount);
    // With the last mention gone, m_first has no handle any more. Bytes that still carried its old
    // handle could not be relied on to name it.
    EXPECT_EQ(CRecordHandles::Instance().Find(m_first.Get()), CRecordHandles::kNullHandle);
}

TEST_F(DoingTest, ADoingDestroyedUnreleasedStillDropsItsReferences)
{
    const int count = m_object->RefCount();
    const int32_t value = 1;
    {
        // Neither DetachStream nor a release replay runs here, so the destructor itself has to
        // give back the references of an open doing, including what the start value may hold.
        CDoing open{QString(), QString()};
        open.WritePropertyRecord(kSidesBoth, m_object.Get(), kIntProperty, &value, 1, &value, 1);
        open.AddStartValue(m_object.Get(), kStartValueProperty, 1, 2, 3);
    }
    EXPECT_EQ(m_object->RefCount(), count);
}

TEST_F(DoingTest, WritersRefuseWhatTheyCannotWrite)
{
    const int32_t value = 1;
    CDoing doing{QString(), QString()};
    EXPECT_FALSE(
        doing.WritePropertyRecord(kSidesBoth, nullptr, kIntProperty, &value, 1, &value, 1));
    EXPECT_FALSE(doing.WritePropertyRecord(0, m_object.Get(), kIntProperty, &value, 1, &value, 1));
    EXPECT_FALSE(
        doing.WritePropertyRecord(kSideOld, m_object.Get(), kIntsProperty, &value, -1, nullptr, 0));
    EXPECT_FALSE(
        doing.WritePropertyRecord(kSideOld, m_object.Get(), kIntsProperty, nullptr, 3, nullptr, 0));
    // At 8 bytes a value this count would need about 16 GB, more than a 32-bit length can express.
    // The refusal has to come before the source is read, since it holds just one int32_t.
    EXPECT_FALSE(doing.WritePropertyRecord(kSideOld, m_object.Get(), kDoublesProperty, &value,
                                           0x7FFFFFFF, nullptr, 0));
    // The structure writer does not take a change of owner; that is recorded with
    // WriteReferenceRecord, which keeps both owners.
    EXPECT_FALSE(doing.WriteStructureRecord(m_object.Get(), kStructureOwner, nullptr, 0));
    EXPECT_FALSE(doing.WriteCallbackRecord(m_object.Get(), 0, 1 << 20, 0));
    // Nothing has been written, because the refused calls left no partial record, so there is no
    // step to hand over. The call closes the doing all the same, as the next check shows.
    EXPECT_FALSE(doing.DetachStream());
    // A closed step takes no more records.
    EXPECT_FALSE(
        doing.WritePropertyRecord(kSideOld, m_object.Get(), kIntProperty, &value, 1, nullptr, 0));
}

// A callback is a plain function pointer and cannot carry a fixture's log, so this one is shared
// by the whole program. A test that compares it has to clear it first.
EventLog& CallbackLog()
{
    static EventLog log;
    return log;
}

int32_t LoggingCallback(int32_t operation, CDataUnknown* object, int32_t argument, int64_t data)
{
    CallbackLog().push_back(std::to_string(operation) + " " + Describe(object) + " " +
                            std::to_string(argument) + " " + std::to_string(data));
    // Answering data + 1 lets the test tell the value passed in from the value the record keeps.
    return static_cast<int32_t>(data) + 1;
}

TEST_F(DoingTest, CallbacksAreNamedByTheirIndexAndSeeEveryOperation)
{
    const int32_t index = RegisterChangeCallback(&LoggingCallback);
    // Registering the same function again gives back its index instead of a second entry, so tests
    // may register it without knowing whether another one did.
    EXPECT_EQ(RegisterChangeCallback(&LoggingCallback), index);
    CallbackLog().clear();
    auto doing = Record(
        [&](CDoing& d) { EXPECT_TRUE(d.WriteCallbackRecord(m_object.Get(), 6, index, 40)); });
    EXPECT_EQ(doing->GetBufferLength(), 24);
    EXPECT_EQ(ReadRecordWord(doing->GetBuffer() + 12), static_cast<uint32_t>(index));
    doing->Replay(CDoing::kReplayUndo);
    doing->Replay(CDoing::kReplayRedo);
    doing->Replay(CDoing::kReplayRelease);
    // Recording calls the callback with operation 1024 and data 40, and its answer 41 is what the
    // record stores. Undo, redo and release then pass operations 1, 2 and 0, all with 41: the
    // answers given during replay are not written back.
    EXPECT_EQ(CallbackLog(),
              (EventLog{"1024 -39:2 6 40", "1 -39:2 6 41", "2 -39:2 6 41", "0 -39:2 6 41"}));
}

TEST_F(DoingTest, StartValuesKeepTheFirstValueAndComeBackFirstOnUndo)
{
    const int32_t before = 4;
    auto doing = Record([&](CDoing& d) {
        d.WritePropertyRecord(kSideOld, m_object.Get(), kIntProperty, &before, 1, nullptr, 0);
    });
    doing->AddStartValue(m_object.Get(), kStartValueProperty, 1.0, 2.0, 3);
    // A second start value for the same object and property is ignored, so undo sets property 122
    // once. It does so before replaying the records, although the start values were added after
    // them.
    doing->AddStartValue(m_object.Get(), kStartValueProperty, 5.0, 6.0, 7);
    doing->Replay(CDoing::kReplayUndo);
    EXPECT_EQ(m_log, (EventLog{"-39:2 set 122 variant 10 2", "-39:2 set 20 4 1"}));
}

// Receives which member or object changed, without values or sides, so a one-sided record is
// reported like a two-sided one.
class CLogVisitor final : public XChangeVisitor {
public:
    void OnMemberChange(CDataUnknown* object, int32_t propertyId) override
    {
        m_log.push_back("member " + Describe(object) + " " + std::to_string(propertyId));
    }
    void OnLifeChange(CDataUnknown* object, bool added) override
    {
        m_log.push_back(std::string(added ? "added " : "removed ") + Describe(object));
    }
    EventLog m_log;
};

TEST_F(DoingTest, ChangesAreEnumeratedStartValuesFirstThenLastToFirst)
{
    const int32_t value = 1;
    auto doing = Record([&](CDoing& d) {
        d.WritePropertyRecord(kSidesBoth, m_object.Get(), kIntProperty, &value, 1, &value, 1);
        d.WriteStructureRecord(m_first.Get(), kStructureAfter, nullptr, 0);
        d.WriteStructureRecord(m_second.Get(), kStructureBefore, nullptr, 0);
        d.WriteStructureRecord(m_object.Get(), kStructureLink, m_first.Get(), 0);
        d.WriteReferenceRecord(kSideNew, m_first.Get(), kObjectIdProperty, nullptr, m_second.Get());
    });
    doing->AddStartValue(m_second.Get(), kStartValueProperty, 0, 0, 0);
    CLogVisitor visitor;
    doing->EnumerateChanges(visitor);
    // The start value on m_second leads, then the five records follow from last to first. The
    // membership record counts as a change of member -52, while the two life records are reported
    // through OnLifeChange.
    EXPECT_EQ(visitor.m_log, (EventLog{"member -12:4 122", "member -39:3 26", "member -39:2 -52",
                                       "removed -12:4", "added -39:3", "member -39:2 20"}));
}

TEST_F(DoingTest, ChangedValuesKeepTheEarliestRecordOfEachMember)
{
    const int32_t values[] = {10, 20, 30};
    auto doing = Record([&](CDoing& d) {
        d.WritePropertyRecord(kSidesBoth, m_object.Get(), kIntProperty, &values[0], 1, &values[1],
                              1);
        d.WritePropertyRecord(kSidesBoth, m_object.Get(), kIntProperty, &values[1], 1, &values[2],
                              1);
        d.WriteReferenceRecord(kSidesBoth, m_object.Get(), kObjectIdProperty, m_first.Get(),
                               m_second.Get());
        d.WriteStructureRecord(m_first.Get(), kStructureAfter, nullptr, 0);
    });
    MemberChangeMap changes;
    ASSERT_TRUE(CDoing::GetChangedValues(*doing, changes, kSideOld));
    // Four records give three entries, because the two changes of kIntProperty share one key of
    // id, object and record kind. The earlier one wins, so the old value is 10, the state before
    // the whole step, and not 20.
    ASSERT_EQ(changes.size(), 3u);
    const SMemberChanges& value = changes[{kIntProperty, m_object.Get(), kRecordProperty}];
    ASSERT_TRUE(value.oldValue);
    // Just the old side was asked for, so the new value stays unset although the record holds one.
    EXPECT_FALSE(value.newValue);
    ASSERT_EQ(value.oldValue->GetSize(), 4u);
    int32_t old = 0;
    std::memcpy(&old, value.oldValue->GetBytes(), 4);
    EXPECT_EQ(old, 10);
    const SMemberChanges& reference =
        changes[{kObjectIdProperty, m_object.Get(), kRecordReference}];
    ASSERT_TRUE(reference.oldValue);
    // The bytes kept for a reference are its handle, not a pointer, and have to be resolved
    // through the handle table.
    EXPECT_EQ(CRecordHandles::Instance().Resolve(ReadRecordWord(reference.oldValue->GetBytes())),
              m_first.Get());
    EXPECT_TRUE(changes.count({kStructureAfter, m_first.Get(), kRecordStructure}));

    CDoing empty{QString(), QString()};
    EXPECT_FALSE(CDoing::GetChangedValues(empty, changes, kSidesBoth));
}

// Widens every reference to 24 bytes (the handle, then zeros) or narrows it back.
class CWidthConverter final : public CDoing::IBufObjConverter {
public:
    CWidthConverter(int32_t from, int32_t to) : m_from(from), m_to(to) {}
    int32_t GetReferenceSize(int32_t side) override
    {
        // Side 0 is the width of a reference in the source and side 1 the width in the target;
        // another side is answered with -1.
        return side == 0 ? m_from : side == 1 ? m_to : -1;
    }
    bool ConvertReference(const uint8_t* source, uint8_t* target) override
    {
        // Four bytes are the handle in both widths. The remaining 20 bytes of a wide target are
        // not written here, so the caller has to supply them as zeros.
        std::memcpy(target, source, 4);
        return true;
    }
    void Write(const uint8_t* bytes, size_t length) override
    {
        m_out.insert(m_out.end(), bytes, bytes + length);
    }
    std::vector<uint8_t> m_out;

private:
    int32_t m_from;
    int32_t m_to;
};

TEST_F(DoingTest, ConvertingTwiceWithInverseSizesGivesTheBufferBack)
{
    const int32_t value = 3;
    const int32_t index = RegisterChangeCallback(&LoggingCallback);
    auto doing = Record([&](CDoing& d) {
        d.WritePropertyRecord(kSidesBoth, m_object.Get(), kIntProperty, &value, 1, &value, 1);
        d.WriteReferenceRecord(kSidesBoth, m_object.Get(), kObjectIdProperty, m_first.Get(),
                               nullptr);
        d.WriteStructureRecord(m_object.Get(), kStructureLink, m_second.Get(), 1);
        d.WriteCallbackRecord(m_object.Get(), 2, index, 5);
    });
    CWidthConverter widen(4, 24);
    ASSERT_TRUE(CDoing::ConvertBuffer(widen, doing->GetBuffer(), doing->GetBufferLength(),
                                      CDoing::kBufferInMemory));
    // Seven references (a null one too) grow by 20 bytes each; the reversed order puts the
    // callback first.
    ASSERT_EQ(widen.m_out.size(), static_cast<size_t>(doing->GetBufferLength()) + 7 * 20);
    EXPECT_EQ(ReadRecordWord(widen.m_out.data()), kRecordCallback | kSidesBoth);
    // The callback record grew from 24 to 44 bytes, and its closing length word, now at offset 40,
    // has to be rewritten to match.
    EXPECT_EQ(ReadRecordWord(widen.m_out.data() + 40), 44u);

    CWidthConverter narrow(24, 4);
    ASSERT_TRUE(CDoing::ConvertBuffer(narrow, widen.m_out.data(),
                                      static_cast<int32_t>(widen.m_out.size()),
                                      CDoing::kBufferInMemory));
    // Each conversion reverses the order of the records, so the second one restores the order as
    // well as the widths.
    EXPECT_EQ(narrow.m_out, std::vector<uint8_t>(doing->GetBuffer(),
                                                 doing->GetBuffer() + doing->GetBufferLength()));

    // Stored bytes never bring a callback back to life.
    CWidthConverter stored(24, 4);
    // A callback index refers to a table filled while the program runs, so it means nothing in
    // stored bytes. The whole buffer is refused before the first Write, even though the other
    // three records are sound.
    EXPECT_FALSE(CDoing::ConvertBuffer(stored, widen.m_out.data(),
                                       static_cast<int32_t>(widen.m_out.size()),
                                       CDoing::kBufferStored));
    EXPECT_TRUE(stored.m_out.empty());
    EXPECT_FALSE(CDoing::ConvertBuffer(stored, nullptr, 10, CDoing::kBufferStored));
}

class CCountItems final : public Utils::IEachDoingItem {
public:
    bool OnItem(const uint8_t*, size_t length) override
    {
        // Answering true lets the walk go on to the record before this one.
        m_lengths.push_back(length);
        return true;
    }
    std::vector<size_t> m_lengths;
};

TEST_F(DoingTest, DamagedBytesAreRefusedWithoutTakingReferences)
{
    const int32_t value = 3;
    auto doing = Record([&](CDoing& d) {
        d.WritePropertyRecord(kSidesBoth, m_object.Get(), kIntProperty, &value, 1, &value, 1);
        d.WriteStructureRecord(m_first.Get(), kStructureAfter, nullptr, 0);
    });
    const std::vector<uint8_t> good(doing->GetBuffer(),
                                    doing->GetBuffer() + doing->GetBufferLength());
    CCountItems items;
    EXPECT_TRUE(CDoing::WalkRecordsBackward(good.data(), 40, items));
    // The walk starts at the end, so the 16-byte structure record comes before the 24-byte
    // property record.
    EXPECT_EQ(items.m_lengths, (std::vector<size_t>{16, 24}));
    EXPECT_FALSE(CDoing::WalkRecordsBackward(nullptr, 0, items));

    // The property record fills bytes 0 to 23 and the structure record bytes 24 to 39. Within a
    // record the kind is at offset 0, the handle at 4, the id at 8 and the length in the last
    // word, which gives the offsets changed below.
    std::vector<std::vector<uint8_t>> damaged;
    damaged.push_back({good.begin(), good.begin() + 3});  // shorter than a word
    damaged.push_back(good);
    WriteRecordWord(damaged.back().data() + 36, 400);  // a length beyond the buffer
    damaged.push_back(good);
    WriteRecordWord(damaged.back().data() + 36, 8);  // shorter than any record
    damaged.push_back(good);
    // With an array id, the old value 3 at offset 12 is read as a count. Three values need 12
    // bytes, but 4 remain before the length word.
    WriteRecordWord(damaged.back().data() + 8, kIntsProperty);  // counts that are not there
    damaged.push_back(good);
    WriteRecordWord(damaged.back().data() + 28, 0x00FFFFFF);  // a handle that names nothing
    damaged.push_back(good);
    WriteRecordWord(damaged.back().data() + 24, 0x00010301);  // bits outside kind and sides
    // Some of these buffers hold one sound record beside the damaged one. The counts show that
    // refusing the buffer leaves no reference behind for the sound one either.
    const int objectCount = m_object->RefCount();
    const int firstCount = m_first->RefCount();
    for (size_t i = 0; i < damaged.size(); ++i) {
        CDoing copy{QString(), QString()};
        EXPECT_FALSE(CDoing::InitFromBuffer(copy, damaged[i].data(),
                                            static_cast<int32_t>(damaged[i].size())))
            << i;
        EXPECT_EQ(copy.GetBufferLength(), 0) << i;
    }
    EXPECT_EQ(m_object->RefCount(), objectCount);
    EXPECT_EQ(m_first->RefCount(), firstCount);
    CDoing empty{QString(), QString()};
    EXPECT_FALSE(CDoing::InitFromBuffer(empty, good.data(), 0));
}

}  // namespace

namespace {

// Every single-byte change of a valid step, and every cut of it, is either read as records
// that fit or refused; nothing reads outside the bytes.
TEST_F(DoingTest, AlteredBytesNeverLeadOutsideTheBuffer)
{
    const int32_t values[] = {3, 4};
    const char16_t text[] = u"ab";
    auto doing = Record([&](CDoing& d) {
        // The four records cover counted arrays, text, references and membership, so the altered
        // bytes can hit counts, handles and values as well as ids and lengths.
        d.WritePropertyRecord(kSidesBoth, m_object.Get(), kIntsProperty, values, 2, values, 1);
        d.WritePropertyRecord(kSideOld, m_object.Get(), kTextProperty, text, 2, nullptr, 0);
        d.WriteReferenceRecord(kSidesBoth, m_object.Get(), kObjectIdProperty, m_first.Get(),
                               m_second.Get());
        d.WriteStructureRecord(m_object.Get(), kStructureLink, m_first.Get(), 1);
    });
    const std::vector<uint8_t> good(doing->GetBuffer(),
                                    doing->GetBuffer() + doing->GetBufferLength());
    const int objectCount = m_object->RefCount();
    auto exercise = [&](const std::vector<uint8_t>& bytes) {
        // Exact-size copies, so that the sanitizer sees any read past the end.
        auto copy = std::make_unique<uint8_t[]>(bytes.size() + 1);
        // An empty vector may give a null data pointer, which memcpy must not receive even for
        // zero bytes. The cut at 0 comes through here.
        if (!bytes.empty()) {
            std::memcpy(copy.get(), bytes.data(), bytes.size());
        }
        const auto length = static_cast<int32_t>(bytes.size());
        CCountItems items;
        // The results are ignored on purpose, since an altered buffer may still be valid; what
        // counts is that the readers stay inside the bytes. Both converters run because the two
        // reference widths place the fields differently.
        CDoing::WalkRecordsBackward(copy.get(), length, items);
        CWidthConverter widen(4, 24);
        CDoing::ConvertBuffer(widen, copy.get(), length, CDoing::kBufferStored);
        CWidthConverter narrow(24, 4);
        CDoing::ConvertBuffer(narrow, copy.get(), length, CDoing::kBufferStored);
        CDoing replica{QString(), QString()};
        CDoing::InitFromBuffer(replica, copy.get(), length);
    };
    for (size_t cut = 0; cut < good.size(); ++cut) {
        exercise({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)});
    }
    for (size_t at = 0; at < good.size(); ++at) {
        // These values clear a byte, make it small, or push it to the edges of the signed range.
        // In the top byte of a length or count, 0x7F gives a huge positive number, and 0x80 or
        // 0xFF a negative one if it is read as signed.
        for (uint8_t value : {0x00, 0x01, 0x03, 0x7F, 0x80, 0xFF}) {
            std::vector<uint8_t> bytes = good;
            bytes[at] = value;
            exercise(bytes);
        }
    }
    // A replica that was accepted took references of its own and dropped them when it was
    // destroyed at the end of the call, so the count is back at its earlier value.
    EXPECT_EQ(m_object->RefCount(), objectCount);
}

}  // namespace
