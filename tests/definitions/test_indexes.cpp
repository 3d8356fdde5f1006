/*
 * Checks that an index keeps its columns in step with the fields of the project and that it keeps
 * and writes its look. The tests make fields and indexes in a model project, change or delete
 * fields inside an edit, and compare the ordered list of column ids, often again after Undo or
 * Redo. Built-in indexes are fetched by the ids -2 and -3 and behave differently from ordinary
 * ones: -2 also accepts formula fields, and -3 refills itself when it has no column.
 */
#include <gtest/gtest.h>

#include "definitions/CIndex.h"
#include "reports/CIndexItem.h"
#include "reports/ReportModelFixture.h"
#include "styles/CIndexStyle.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

using namespace ywx;

class IndexTest : public ReportModelTest {
protected:
    // The smart pointer ends with this call, so the caller gets a plain pointer that relies on the
    // project to keep the index. It is null when the object found is not a CIndex.
    CIndex* BuiltIn(int32_t id)
    {
        XPtr<CDataUnknown> found;
        m_project->FindObject(kTypeIndex, id, &found);
        return dynamic_cast<CIndex*>(found.Get());
    }
    CIndex* MakeIndex()
    {
        XPtr<XChIndex> made;
        m_project->CreateIndex(&made);
        auto* index = dynamic_cast<CIndex*>(made.Get());
        EXPECT_NE(index, nullptr);
        return index;
    }
    // The ids come in column order, so comparing two lists checks position as well as membership.
    static std::vector<int32_t> Columns(const CIndex* index)
    {
        std::vector<int32_t> ids;
        for (CIndexItem* item : index->Items().Items()) {
            ids.push_back(item->GetId());
        }
        return ids;
    }
    CFieldDef* MakeFormulaField()
    {
        CFieldDef* field = MakeField();
        CSetUpScope setUp(*m_project);
        const int16_t formula = kFieldDefKindFormula;
        field->SetProperty(kFieldPropKind, &formula, 0);
        return field;
    }
};

TEST_F(IndexTest, OnlyStoredFieldsBecomeColumnsExceptInTheIndexOfEveryField)
{
    CFieldDef* stored = MakeField();
    CFieldDef* formula = MakeFormulaField();
    ASSERT_EQ(formula->GetKind(), kFieldDefKindFormula);
    CIndex* plain = MakeIndex();
    CIndex* every = BuiltIn(-2);
    ASSERT_TRUE(plain && every);
    // The ordinary index refuses both a formula field and an id that names no field, while index
    // -2 accepts the same formula field.
    EXPECT_FALSE(plain->CreateItem(nullptr, formula->GetId(), nullptr));
    EXPECT_FALSE(plain->CreateItem(nullptr, 9999, nullptr));
    EXPECT_TRUE(every->CreateItem(nullptr, formula->GetId(), nullptr));

    // A field that has its column moves it.
    ASSERT_TRUE(plain->CreateItem(nullptr, stored->GetId(), nullptr));
    CFieldDef* other = MakeField();
    ASSERT_TRUE(plain->CreateItem(nullptr, other->GetId(), nullptr));
    XPtr<XObj> moved;
    // The third argument is the item to insert before. The field already has a column, so {stored,
    // other} becomes {other, stored} and no second column appears.
    ASSERT_TRUE(plain->CreateItem(&moved, other->GetId(), plain->Items().Front()));
    EXPECT_EQ(Columns(plain), (std::vector<int32_t>{other->GetId(), stored->GetId()}));
    Undo();
    EXPECT_EQ(Columns(plain), (std::vector<int32_t>{stored->GetId(), other->GetId()}));

    // A field that becomes a formula field leaves the ordinary index only.
    {
        CDoingScope doing(m_project.Get());
        const int16_t kind = kFieldDefKindFormula;
        stored->SetProperty(kFieldPropKind, &kind, 0);
    }
    EXPECT_EQ(Columns(plain), std::vector<int32_t>{other->GetId()});
    // The stored field was never put in this index, so the check shows that a formula column
    // already there survives the edit.
    EXPECT_EQ(Columns(every), std::vector<int32_t>{formula->GetId()});
}

TEST_F(IndexTest, AnEmptiedBuiltInIndexTakesANameTextOrOtherField)
{
    // Made before the other fields, so a refill that took the first field it met would pick it.
    // None of the expected lists contains it.
    CFieldDef* picture = MakeField(kTypeWordPicture);
    CFieldDef* number = MakeField(kTypeWordNumber);
    CFieldDef* text = MakeField(kTypeWordGeneral);
    CFieldDef* name = MakeField(kTypeWordPersonName);
    CFieldDef* spare = MakeField(kTypeWordNumber);
    CIndex* builtIn = BuiltIn(-3);
    CIndex* plain = MakeIndex();
    ASSERT_TRUE(builtIn && plain);
    // An empty built-in index takes a column when any field goes; an ordinary one stays empty.
    ASSERT_TRUE(Columns(builtIn).empty());
    // The deleted field has no column here; its deletion alone makes the empty index take the name
    // field.
    Delete(spare);
    EXPECT_EQ(Columns(builtIn), std::vector<int32_t>{name->GetId()});
    EXPECT_TRUE(Columns(plain).empty());
    Undo();
    // The refill belongs to the same edit as the deletion, so one Undo takes back both.
    EXPECT_TRUE(Columns(builtIn).empty());

    ASSERT_TRUE(builtIn->CreateItem(nullptr, text->GetId(), nullptr));
    ASSERT_TRUE(plain->CreateItem(nullptr, text->GetId(), nullptr));
    ASSERT_EQ(Columns(builtIn), std::vector<int32_t>{text->GetId()});

    Delete(text);
    EXPECT_EQ(Columns(builtIn), std::vector<int32_t>{name->GetId()});
    EXPECT_TRUE(Columns(plain).empty());
    // With text and name gone, the number field is next, although the older picture field is still
    // there.
    Delete(name);
    EXPECT_EQ(Columns(builtIn), std::vector<int32_t>{number->GetId()});
    (void)picture;
}

TEST_F(IndexTest, FieldsDeletedInOneEditRefillABuiltInIndexOnceWithAFieldThatIsLeft)
{
    CFieldDef* number = MakeField(kTypeWordNumber);
    CFieldDef* text = MakeField(kTypeWordGeneral);
    CFieldDef* name = MakeField(kTypeWordPersonName);
    CIndex* builtIn = BuiltIn(-3);
    ASSERT_TRUE(builtIn && builtIn->CreateItem(nullptr, text->GetId(), nullptr));
    {
        // The column goes first, then the field a refill would pick next.
        ywx::CDoingScope doing(m_project.Get());
        m_project->ExecuteCommand(ywx::XCommand::InitKind4ForObject(text));
        m_project->ExecuteCommand(ywx::XCommand::InitKind4ForObject(name));
    }
    EXPECT_EQ(Columns(builtIn), std::vector<int32_t>{number->GetId()});
    Undo();
    EXPECT_EQ(Columns(builtIn), std::vector<int32_t>{text->GetId()});
    Redo();
    EXPECT_EQ(Columns(builtIn), std::vector<int32_t>{number->GetId()});
}

TEST_F(IndexTest, AFieldTurnedPictureLeavesEveryIndex)
{
    CFieldDef* field = MakeField();
    CIndex* plain = MakeIndex();
    CIndex* every = BuiltIn(-2);
    ASSERT_TRUE(plain->CreateItem(nullptr, field->GetId(), nullptr));
    ASSERT_TRUE(every->CreateItem(nullptr, field->GetId(), nullptr));
    {
        CDoingScope doing(m_project.Get());
        // Unlike a formula field, a picture field is not kept by index -2 either.
        const uint32_t word = kTypeWordPicture;
        field->SetProperty(kFieldPropTypeWord, &word, 0);
    }
    EXPECT_TRUE(Columns(plain).empty());
    EXPECT_TRUE(Columns(every).empty());
    Undo();
    EXPECT_EQ(Columns(plain), std::vector<int32_t>{field->GetId()});
}

TEST_F(IndexTest, AnIndexKeepsItsLookAndWritesIt)
{
    // An index made between BeginEdit and EndEdit gets a default name, while the one made below
    // without that pair has an empty name.
    m_project->BeginEdit();
    CIndex* read = MakeIndex();
    m_project->EndEdit();
    QString name;
    read->GetDisplayName(name);
    EXPECT_EQ(name, QStringLiteral("Directory1"));

    CIndex* index = MakeIndex();
    index->GetDisplayName(name);
    EXPECT_TRUE(name.isEmpty());
    ASSERT_NE(index->Background(false), nullptr);
    m_changes.m_lines.clear();
    {
        CDoingScope doing(m_project.Get());
        // The index is given the background it already holds, which must record no change; the log
        // was cleared first so that only this edit counts.
        const int32_t held = index->Background(false)->GetId();
        index->SetProperty(kIndexPropFirstBackground, &held, 0);
    }
    EXPECT_TRUE(m_changes.m_lines.empty());

    XPropAuto<CPropT<CIndexStyle, kPropIndexStyle>> style(CIndexStyle::kAllFieldsMask);
    style.gridLines = 1;
    style.rowBackground2 = style.rowBackground1;
    style.rowBackground2.kind = CBackgroundValue::kSimpleColor;
    style.rowBackground2.color = 0x00ABCDEF;
    // The mask is narrowed from all fields to the two groups changed above.
    style.mask = CIndexStyle::kMaskRowBackground2 | CIndexStyle::kMaskGridLines;
    {
        CDoingScope doing(m_project.Get());
        index->SetStyle(&style);
        index->SetProperty(kPropIdName, u"People", 6);
    }
    CIndexStyle look(0);
    ASSERT_TRUE(index->GetIndexStyle(look));
    EXPECT_EQ(look.gridLines, 1);
    EXPECT_EQ(look.rowBackground2.color, 0x00ABCDEFu);

    CModelWriteLog log(0xB00F2);
    index->WriteProperties(log);
    // The comparison fixes the order of the written ids as well as their set.
    EXPECT_EQ(log.m_ids, (std::vector<int32_t>{42, 26, 48, 3}));
}

}  // namespace
}  // namespace qvtest
