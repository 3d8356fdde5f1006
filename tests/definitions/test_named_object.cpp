/*
 * Checks naming, storage numbers and child lookup on a small entity inside a test project. Names
 * go in through SetProperty, whose result says whether anything changed, while a recorder attached
 * to the project logs the old and new text. Writing goes to a second log that shows which
 * properties an object puts out and in what order. The remaining tests look children up by type
 * code, id and class, and ask for children where there are none.
 */
#include <gtest/gtest.h>

#include "core/DataFixture.h"
#include "definitions/TypedCasts.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Turns each value change into a line such as "3 'Staff' -> 'staff'", so a test can compare the
// whole history at once. The other notifications are accepted and dropped.
class CNameRecorder final : public XChangeRecorder {
public:
    void RecordValueChange(CDataUnknown*, int32_t id, const void* oldValue, const void* newValue,
                           int32_t oldLength, int32_t newLength) override
    {
        // Lengths count UTF-16 units, not bytes. A null value is logged as empty text, which is
        // how the first naming shows '' as the old name.
        auto text = [](const void* value, int32_t length) {
            return value ? QString::fromUtf16(static_cast<const char16_t*>(value), length)
                         : QString();
        };
        m_log.push_back(std::to_string(id) + " '" + text(oldValue, oldLength).toStdString() +
                        "' -> '" + text(newValue, newLength).toStdString() + "'");
    }
    void RecordValueBefore(CDataUnknown*, int32_t, const void*, int32_t) override {}
    void RecordValueAfter(CDataUnknown*, int32_t, const void*, int32_t) override {}
    void RecordReferenceChange(CDataUnknown*, int32_t, CDataUnknown*, CDataUnknown*) override {}
    void RecordReferenceBefore(CDataUnknown*, int32_t, CDataUnknown*) override {}
    void RecordReferenceAfter(CDataUnknown*, int32_t, CDataUnknown*) override {}
    void RecordReferenceChangeNewFirst(CDataUnknown*, int32_t, CDataUnknown*,
                                       CDataUnknown*) override
    {
    }
    void RecordStructure(CDataUnknown*, int32_t, CDataUnknown*, int32_t) override {}
    int32_t RecordCallbackChange(CDataUnknown*, int32_t, int32_t, int64_t) override { return 0; }

    EventLog m_log;
};

// Logs each property as id/length. The value is added only for the storage number, the one
// property read here as a 32-bit integer.
class CPropertyLog final : public XAction {
public:
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        std::string line = std::to_string(id) + "/" + std::to_string(length);
        if (id == kPropIdStorageNumber) {
            // Appended in two steps: "=" + to_string(...) trips a false -Wrestrict at -O3.
            line += '=';
            line += std::to_string(*static_cast<const int32_t*>(value));
        }
        m_log.push_back(line);
    }
    EventLog m_log;
};

class NamedObjectTest : public ::testing::Test {
protected:
    NamedObjectTest() : m_project(new CTestProject)
    {
        m_project->SetChangeRecorder(&m_recorder);
        m_object = MakeEntity(m_project.Get(), 1, kTypeIndex);
    }

    // With a count of 0 the text is taken up to its terminator; a positive count takes that many
    // characters.
    int32_t SetName(const char16_t* text, int32_t count = 0)
    {
        return m_object->SetProperty(kPropIdName, text, count);
    }

    // Declared before the project, which holds a plain pointer to it, so the recorder is destroyed
    // last.
    CNameRecorder m_recorder;
    XPtr<CTestProject> m_project;
    XPtr<CTestEntity> m_object;
};

TEST_F(NamedObjectTest, NameChangesAreRecordedOnce)
{
    EXPECT_EQ(SetName(u"Staff"), kChangedName);
    EXPECT_EQ(SetName(u"Staff"), 0);
    EXPECT_EQ(SetName(u"staff"), kChangedName);  // names compare case included
    // Three calls give two entries: repeating "Staff" returned 0 and was not recorded.
    EXPECT_EQ(m_recorder.m_log, (EventLog{"3 '' -> 'Staff'", "3 'Staff' -> 'staff'"}));
    EXPECT_TRUE(m_object->HasName());

    XVariant name;
    EXPECT_TRUE(m_object->GetName(name));
    EXPECT_EQ(name.Kind(), kVarText);
    EXPECT_EQ(name.Text(), QStringLiteral("staff"));
    QString display;
    m_object->GetDisplayName(display);
    EXPECT_EQ(display, QStringLiteral("staff"));
}

TEST_F(NamedObjectTest, EmptyOrNullNamesMeanNoName)
{
    for (const char16_t* empty :
         {static_cast<const char16_t*>(u""), static_cast<const char16_t*>(nullptr)}) {
        // Named again on each pass, so that clearing is a real change for both the empty string
        // and the null pointer.
        SetName(u"Staff");
        EXPECT_EQ(SetName(empty), kChangedName);
        EXPECT_FALSE(m_object->HasName());
        XVariant name;
        // Having no name is not a failure: GetName still succeeds and answers an empty text.
        EXPECT_TRUE(m_object->GetName(name));
        EXPECT_EQ(name.Kind(), kVarText);
        EXPECT_TRUE(name.Text().isEmpty());
        EXPECT_EQ(SetName(empty), 0);
    }
    // A name from a value that is no text clears the name as well.
    SetName(u"Staff");
    m_object->SetNameFromValue(XVariant::InitInt(4));
    EXPECT_FALSE(m_object->HasName());
    m_object->SetNameFromValue(XVariant::InitString(QStringLiteral("Managers")));
    EXPECT_EQ(m_object->Name(), QStringLiteral("Managers"));
}

TEST_F(NamedObjectTest, ExplicitCountTakesExactlyThatManyCharacters)
{
    SetName(u"Headcount", 4);
    EXPECT_EQ(m_object->Name(), QStringLiteral("Head"));
}

TEST_F(NamedObjectTest, StorageNumberOnlyWhileReading)
{
    const int32_t number = 12;
    // Outside reading the number is refused without an error: the result is 0 and the key stays
    // unset.
    EXPECT_EQ(m_object->SetProperty(kPropIdStorageNumber, &number, 0), 0);
    EXPECT_EQ(m_object->GetStorageKey(), kNoStorageKey);

    CPropertyLog nothing;
    m_object->WriteProperties(nothing);
    EXPECT_EQ(nothing.m_log, (EventLog{}));

    m_project->SetPropertyQuiet(m_object.Get(), kPropIdStorageNumber, &number, 0);
    // The upper 32 bits carry the project's type code and the lower 32 bits the number, here 12.
    EXPECT_EQ(m_object->GetStorageKey(), (static_cast<int64_t>(kTypeProject) << 32) | 12);
    SetName(u"Chart");
    CPropertyLog written;
    m_object->WriteProperties(written);
    // The name comes first, as property 3 with 5 characters, then the storage number as property
    // 10 with length 0 and value 12.
    EXPECT_EQ(written.m_log, (EventLog{"3/5", "10/0=12"}));
}

TEST_F(NamedObjectTest, TypedLookupsAnswerOnlyTheWantedClass)
{
    ASSERT_TRUE(m_object->Attach());
    XPtr<CTestEntity> child = MakeEntity(m_object.Get(), 7, kTypeIndexItem);
    ASSERT_TRUE(child->Attach());

    XPtr<CTestEntity> found;
    EXPECT_TRUE(FindObjectTyped(m_object.Get(), kTypeIndexItem, 7, found));
    EXPECT_EQ(found.Get(), child.Get());
    // Starts out non-null on purpose, to show that a lookup finding an object of another class
    // empties the pointer instead of leaving the old one.
    XPtr<CTestProject> wrongClass(m_project.Get());
    EXPECT_FALSE(FindObjectTyped(m_object.Get(), kTypeIndexItem, 7, wrongClass));
    EXPECT_TRUE(wrongClass.IsNull());

    // Asked of the project through the object's factory.
    XPtr<CTestEntity> viaProject;
    EXPECT_TRUE(child->FindObjectTyped(kTypeIndex, 1, viaProject));
    EXPECT_EQ(viaProject.Get(), m_object.Get());
    // No index has id 2, so the pointer filled by the previous lookup must be emptied too.
    EXPECT_FALSE(child->FindObjectTyped(kTypeIndex, 2, viaProject));
    EXPECT_TRUE(viaProject.IsNull());

    EXPECT_TRUE(XCast<CTestEntity>(static_cast<XObj*>(child.Get())));
    XPtr<CTestProject> cast;
    EXPECT_FALSE(XCast<CTestProject>(static_cast<XObj*>(child.Get()), &cast));
    EXPECT_TRUE(cast.IsNull());
}

TEST_F(NamedObjectTest, ChildListIsNeverEmptyPointer)
{
    struct CNoChildren final : CDataTNamed {
        CNoChildren(CDataUnknown* owner) : CDataTNamed(owner, 1) {}
        int32_t GetTypeCode() override { return kTypeSummary; }
        // Answers a null iterator, the case GetChildList has to turn into a real but empty one so
        // that callers can iterate without a null check.
        void GetObjects(int32_t, XPtr<XIterator>& out) override { out.ResetObjectPtr(); }
        using CDataUnknown::GetObjects;
    };
    XPtr<CNoChildren> none(new CNoChildren(m_project.Get()));
    XPtr<XIterator> list;
    none->GetChildList(kTypeSummaryItem, list);
    ASSERT_FALSE(list.IsNull());
    EXPECT_EQ(list->GetCount(), 0);
    // Reset reports whether there is a first element, so it is false for an empty list.
    EXPECT_FALSE(list->Reset());
}

}  // namespace
