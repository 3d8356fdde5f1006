/*
 * Runs CreateDefaultProject bare, with chart content and from templates, then reads the result
 * back through the project's own getters. The fixture first swaps fakes into the global hooks: the
 * create function of a type code, the drawing's rich text and the new-project entries. Objects the
 * project creates are then fakes that record what they were given, and a test reaches the records
 * by dynamic_cast. What a template contributes comes from the function a test puts in the entries.
 * The hooks outlive a test, so whatever is swapped has to be put back before the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DefaultProject.h"
#include "core/NewProjectEntries.h"
#include "core/ProjectFixture.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "entities/CDrawing.h"
#include "entities/CScenario.h"
#include "entities/FakeRichText.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "model/CPerson.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "styles/CBoxStyle.h"
#include "styles/CDesignItemStyle.h"

using namespace ywx;
using namespace qvtest;

namespace {

// An index that lists the field definitions it is given items for.
class CListingIndex final : public CFakeEntity<XChIndex> {
public:
    using CFakeEntity::CFakeEntity;
    int32_t GetItemCount() override { return static_cast<int32_t>(m_fields.size()); }
    // Records the id and reports success but leaves the out pointer unwritten, so a caller can
    // count on the result only, not on an item.
    bool CreateItem(XPtr<XObj>* /*out*/, int32_t fieldDefId, XObj* /*position*/) override
    {
        m_fields.push_back(fieldDefId);
        return true;
    }
    std::vector<int32_t> m_fields;
};

// The user the fixture gives the host. Both strings are expected again, unchanged, in the property
// writes of the new chart's author.
class CUser final : public CObj, public XUserInfo {
public:
    void GetUserName(QString& out) override { out = QStringLiteral("Ann"); }
    void GetUserMailAddress(QString& out) override { out = QStringLiteral("ann@example.org"); }
};

// Counts the calls of InitFromTemplate. It is global because the entry is a plain function pointer
// with no state of its own; the fixture sets it to 0 before each test.
int g_templateInits = 0;

// Succeeds without touching either project, so whatever the finished project holds or lacks is the
// work of CreateDefaultProject alone.
int32_t InitFromTemplate(CProject& /*project*/, CProject& /*templateProject*/)
{
    ++g_templateInits;
    return 0;
}

// A template's box design 0 with one list (the box itself) holding one box-style item.
class CTemplateItem final : public CFakeEntity<XChDesignItem> {
public:
    using CFakeEntity::CFakeEntity;
    // Kind and field mask have to agree with what GetStyle hands over below: a box style in which
    // only the line colour is set.
    bool GetDesignItemStyle(CDesignItemStyle& style) override
    {
        style.propKind = kPropBoxStyle;
        style.propFields = CBoxStyle::kMaskLineColor;
        return true;
    }
    bool GetStyle(XProperty& property, uint8_t) override
    {
        XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> held(CBoxStyle::kMaskLineColor);
        held.lineColor = 0x123456;
        return property.Assign(&held);
    }
};

class CTemplateList final : public CObj, public XChDesignList {
public:
    explicit CTemplateList(CDataUnknown* owner)
        : m_item(static_cast<XChDesignItem*>(new CTemplateItem(owner, 0, kTypeDesignItem)))
    {
    }
    int32_t GetId() override { return -1; }
    // Builds a new iterator for each call, so one walk over the list does not use up another.
    // GetDesignLists below does the same.
    void GetItems(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        list->Add(m_item.Root());
        out = XPtr<XIterator>(list.Get());
    }
    XPtr<XChDesignItem> m_item;
};

class CTemplateDesign final : public CFakeEntity<XChBoxDesign> {
public:
    // Takes the same three arguments as the inherited constructors of the other fakes, which lets
    // MakeFake build it. The base is constructed before m_list, so this can already be passed on
    // as the list's owner.
    CTemplateDesign(CDataUnknown* owner, int32_t id, int32_t typeCode)
        : CFakeEntity(owner, id, typeCode), m_list(new CTemplateList(this))
    {
    }
    void GetDesignLists(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        list->Add(static_cast<XChDesignList*>(m_list.Get()));
        out = XPtr<XIterator>(list.Get());
    }
    XPtr<CTemplateList> m_list;
};

// The template copy of a design template brings its box design 0.
int32_t InitWithDesign(CProject& project, CProject& /*templateProject*/)
{
    XPtr<XChBoxDesign> design;
    project.CreateBoxDesign(&design, 0);
    // A design that could not be made is reported as -1. Otherwise the test's later check that
    // design 0 is gone would also hold for one that had never existed.
    return design ? 0 : -1;
}

class DefaultProjectTest : public CProjectTest {
protected:
    DefaultProjectTest()
    {
        // A braced list is evaluated from left to right, so m_old[0] is the old field definition
        // creator and m_old[3] the old person creator. The destructor restores by these positions;
        // a new binding needs its own restore line there.
        m_old = {BindCreateFunction(kTypeFieldDef, &MakeFake<CTypedFakeFieldDef, kTypeFieldDef>),
                 BindCreateFunction(kTypeScenario, &CScenario::Creator),
                 BindCreateFunction(kTypeIndex, &MakeFake<CListingIndex, kTypeIndex>),
                 BindCreateFunction(kTypePerson, &CPerson::Creator)};
        m_oldRichText = SetDrawingRichText(&m_richText);
        // Starts each test with no entries at all, which is what makes the first template attempt
        // in ATemplateGivesItsGenerationsProjectFormat fail for missing content.
        m_oldEntries = SetNewProjectEntries({});
        m_host->m_user = XPtr<XUserInfo>(new CUser);
        g_templateInits = 0;
    }
    ~DefaultProjectTest() override
    {
        SetNewProjectEntries(m_oldEntries);
        // The hook points at the member m_richText. The destructor body runs before members are
        // destroyed, so the pointer is replaced while its target still exists.
        SetDrawingRichText(m_oldRichText);
        BindCreateFunction(kTypePerson, m_old[3]);
        BindCreateFunction(kTypeIndex, m_old[2]);
        BindCreateFunction(kTypeScenario, m_old[1]);
        BindCreateFunction(kTypeFieldDef, m_old[0]);
    }

    // A bare project made into a template of the format and kind.
    XPtr<CProject> MakeTemplate(int32_t formatId, int32_t kind)
    {
        XPtr<CProject> made;
        EXPECT_FALSE(IsFailureCode(CreateDefaultProject(&made, m_host.Get(), false, nullptr)));
        // This pair is what makes the project count as a template: ABareProjectIsAttachedAndEmpty
        // passes a bare project without it and is refused.
        made->SetCodePair(formatId, kind);
        return made;
    }

    // Lists the field definitions in the project's order, or nothing if there is no iterator. The
    // pointers are raw and own nothing, so the project has to outlive them.
    static std::vector<CTypedFakeFieldDef*> Fields(CProject& project)
    {
        XPtr<XIterator> it;
        project.GetFieldDefs(&it);
        std::vector<CTypedFakeFieldDef*> fields;
        XPtr<XObj> next;
        while (it && it->Next(next)) {
            // A definition of another class becomes a null entry and still counts, so callers
            // check the entries as well as the size.
            fields.push_back(dynamic_cast<CTypedFakeFieldDef*>(next.Get()));
            next.ResetObjectPtr();
        }
        return fields;
    }

    CFakeRichText m_richText;
    XRichText* m_oldRichText = nullptr;
    SNewProjectEntries m_oldEntries;
    std::vector<CreateFunction> m_old;
};

TEST_F(DefaultProjectTest, ABareProjectIsAttachedAndEmpty)
{
    XPtr<CProject> project;
    EXPECT_EQ(CreateDefaultProject(nullptr, m_host.Get(), false, nullptr), kNewProjectBadArguments);
    ASSERT_FALSE(IsFailureCode(CreateDefaultProject(&project, m_host.Get(), false, nullptr)));
    ASSERT_TRUE(project);
    EXPECT_FALSE(project->IsNotAttached());
    EXPECT_TRUE(Fields(*project).empty());
    XPtr<XIterator> items;
    project->GetScenarios(&items);
    EXPECT_EQ(items->GetCount(), 0);
    project->GetAuthors(&items);
    EXPECT_EQ(items->GetCount(), 0);

    // A template must be a template project.
    XPtr<CProject> made;
    EXPECT_EQ(CreateDefaultProject(&made, m_host.Get(), true, project.Get()),
              kNewProjectBadArguments);
    EXPECT_FALSE(made);
}

TEST_F(DefaultProjectTest, ANewChartHasItsFieldsTitleAuthorAndStamps)
{
    XPtr<CProject> project;
    const int32_t status = CreateDefaultProject(&project, m_host.Get(), true, nullptr);
    ASSERT_FALSE(IsFailureCode(status)) << status;
    ASSERT_TRUE(project);

    const std::vector<CTypedFakeFieldDef*> fields = Fields(*project);
    ASSERT_EQ(fields.size(), 2U);
    ASSERT_TRUE(fields[0] && fields[1]);
    EXPECT_EQ(fields[0]->m_name, QStringLiteral("Name"));
    EXPECT_EQ(fields[0]->m_type, 0x702);
    EXPECT_EQ(fields[1]->m_name, QStringLiteral("Title"));
    EXPECT_EQ(fields[1]->m_type, 0x601);
    EXPECT_EQ(fields[0]->m_class, 1);
    EXPECT_EQ(fields[1]->m_class, 1);
    // Indexes 2 and 3 are expected to list the Name field alone, and index 1 to list none.
    const std::vector<int32_t> nameOnly{fields[0]->GetId()};
    XPtr<XChIndex> index;
    ASSERT_TRUE(project->GetBuiltInIndex2(&index, true));
    EXPECT_EQ(dynamic_cast<CListingIndex*>(index.Get())->m_fields, nameOnly);
    ASSERT_TRUE(project->GetBuiltInIndex3(&index, true));
    EXPECT_EQ(dynamic_cast<CListingIndex*>(index.Get())->m_fields, nameOnly);
    ASSERT_TRUE(project->GetBuiltInIndex1(&index, true));
    EXPECT_TRUE(dynamic_cast<CListingIndex*>(index.Get())->m_fields.empty());

    XPtr<XIterator> items;
    project->GetScenarios(&items);
    EXPECT_EQ(items->GetCount(), 1);
    XPtr<XChSubChart> subChart;
    ASSERT_TRUE(project->GetMainSubChart(&subChart));
    XPtr<XChSubTitle> title;
    ASSERT_TRUE(subChart->FindSubTitle(2, title));
    XVariant text;
    title->AsDataObject()->GetName(text);
    EXPECT_EQ(text.Text(), QStringLiteral("{<<Enter Your Chart Title Here>>}"));
    XPtr<XChart> chart;
    ASSERT_TRUE(subChart->GetChart(&chart));
    // Taking the flag also clears it, so the first call gives true and the second false. An extra
    // call before these two would break the test.
    EXPECT_TRUE(chart->TakePendingFlag());
    EXPECT_FALSE(chart->TakePendingFlag());

    EXPECT_EQ(project->GetFormatId(), kNewestProjectFormat);
    EXPECT_EQ(project->GetTemplateKind(), -1);
    project->GetAuthors(&items);
    ASSERT_EQ(items->GetCount(), 1);
    XPtr<XObj> author;
    items->Next(author);
    // The cast is to a reference, so an author of another class throws and fails the test. The
    // comparison covers order and count too: an additional property write would fail it.
    const auto& written =
        dynamic_cast<CFakeEntity<XNoInterface>*>(author->AsDataObject())->m_properties;
    EXPECT_EQ(written, (std::vector<std::string>{"19 Ann", "35 ann@example.org"}));
    EXPECT_EQ(project->GetBuildText(), CProject::BuildTextOf(CProject::kBuildNumber));
}

TEST_F(DefaultProjectTest, ATemplateGivesItsGenerationsProjectFormat)
{
    XPtr<CProject> made;
    XPtr<CProject> copyTemplate = MakeTemplate(30, 0);
    ASSERT_EQ(copyTemplate->GetTemplateKind(), 0);
    // Without the template copy the content cannot be made.
    EXPECT_EQ(CreateDefaultProject(&made, m_host.Get(), true, copyTemplate.Get()),
              kNewProjectContentMissing);
    EXPECT_FALSE(made);

    SNewProjectEntries entries;
    entries.initProjectFromTemplate = &InitFromTemplate;
    SetNewProjectEntries(entries);
    // Template format and expected project format, following RoundDownToOneMod4: 30 gives 29 (7 *
    // 4 + 1) and 26 gives 25 (6 * 4 + 1).
    const int32_t cases[][2] = {{30, 29}, {26, 25}};
    for (const auto& c : cases) {
        XPtr<CProject> source = MakeTemplate(c[0], 0);
        ASSERT_FALSE(IsFailureCode(CreateDefaultProject(&made, m_host.Get(), true, source.Get())));
        EXPECT_EQ(made->GetFormatId(), c[1]);
        EXPECT_EQ(made->GetTemplateKind(), -1);
        // The Name and Title fields of a chart made without a template are not added here; fields
        // are left to the template copy, and this one brings none.
        EXPECT_TRUE(Fields(*made).empty());
    }
    // One call for each of the two cases. The failed attempt above came before the entry was set
    // and adds nothing.
    EXPECT_EQ(g_templateInits, 2);

    // A chart-format template needs the branch-template chart build.
    XPtr<CProject> chartFormat = MakeTemplate(30, 2);
    EXPECT_EQ(CreateDefaultProject(&made, m_host.Get(), true, chartFormat.Get()),
              kNewProjectContentMissing);
    // Before this call made still held the project from the loop's last round, so this also shows
    // that a failed call empties the out pointer.
    EXPECT_FALSE(made);
}

TEST_F(DefaultProjectTest, ADesignTemplateGetsTheDefaultTitleAndConsumesItsDesign)
{
    // Box designs are not among the types the fixture binds and restores, so this test keeps the
    // old creator itself.
    const CreateFunction oldDesign =
        BindCreateFunction(kTypeBoxDesign, &MakeFake<CTemplateDesign, kTypeBoxDesign>);
    SNewProjectEntries entries;
    entries.initProjectFromTemplate = &InitWithDesign;
    SetNewProjectEntries(entries);
    XPtr<CProject> source = MakeTemplate(30, 1);
    XPtr<CProject> made;
    const int32_t status = CreateDefaultProject(&made, m_host.Get(), true, source.Get());
    // Restored before the first ASSERT after the call, since a failing ASSERT leaves the function
    // at once and would keep the fake design bound for later tests.
    BindCreateFunction(kTypeBoxDesign, oldDesign);
    ASSERT_FALSE(IsFailureCode(status)) << status;
    ASSERT_TRUE(made);

    XPtr<XChSubChart> subChart;
    ASSERT_TRUE(made->GetMainSubChart(&subChart));
    // The title is the default one; the template's design is consumed.
    XPtr<XChSubTitle> title;
    ASSERT_TRUE(subChart->FindSubTitle(2, title));
    XVariant text;
    title->AsDataObject()->GetName(text);
    EXPECT_EQ(text.Text(), QStringLiteral("{<<Enter Your Chart Title Here>>}"));
    XPtr<XChBoxDesign> design;
    EXPECT_FALSE(made->FindBoxDesign(0, &design));
    EXPECT_EQ(made->GetFormatId(), 29);
}

TEST(DefaultProjectRounding, RoundDownToOneMod4)
{
    // Input and expected result: the nearest number at or below the input that leaves 1 when
    // divided by 4, so 4 gives 1 and 8 gives 5. Zero is the exception: it stays 0, where the rule
    // would give -3.
    const int32_t cases[][2] = {{1, 1}, {2, 1},   {3, 1},   {4, 1}, {5, 5},
                                {8, 5}, {29, 29}, {30, 29}, {0, 0}, {-3, -3}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundDownToOneMod4(c[0]), c[1]) << c[0];
    }
}

}  // namespace
