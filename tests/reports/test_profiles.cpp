/*
 * Checks how profiles, the items they list and the sub-profiles of composite ones behave inside a
 * project. The tests build objects through the fixture's helpers, change them by property, style
 * or direct call, then compare the resulting order, kind, references and recorded change lines,
 * often again after Undo() and Redo(). Other tests look at which properties are written for a
 * given version, at what a deleted field or profile leaves behind, and at how registered rules and
 * options decide which profiles are offered. The helpers return plain pointers, so a test that
 * deletes an object and still needs it must hold a reference of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "definitions/HeldRecords.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "reports/CProfile.h"
#include "reports/CProfileItem.h"
#include "reports/ReportModelFixture.h"
#include "styles/CPictureUrl.h"
#include "styles/CProfileStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"
#include "undo/DependentItems.h"

namespace qvtest {
namespace {

using namespace ywx;

// A box of a kind whose looks the rules may change.
class CProfileTargetBox final : public CObj, public XChPosition {
public:
    int32_t GetKindCode() override { return kLinkSubordinate; }
};

// Rules that hide the listed sub-profiles from every target.
class CHidingRules final : public Utils::XDependentItemsUpdater {
public:
    // Answers only for a property that carries a CProfileStyle record and gives 0 for others. The
    // position is ignored, so the hidden set does not depend on the target.
    uint32_t UpdateDependentItems(XProperty& property, XChPosition*, CDataUnknown*,
                                  int32_t) override
    {
        auto* style = RecordOf<CProfileStyle>(property);
        if (!style) {
            return 0;
        }
        style->profileSet = m_hidden;
        // The bit goes both into the record's mask and into the result, so the record says that
        // its set is filled and the caller learns which field was changed.
        style->mask |= CProfileStyle::kMaskProfileSet;
        return CProfileStyle::kMaskProfileSet;
    }
    std::set<int32_t> m_hidden;
};

// Rule sets that give nothing themselves, in place of the project's for a test's lifetime.
class CNeutralRuleSets {
public:
    // Binding the fake hands back the function that was bound before. It is kept so that the
    // destructor can restore it, even when an ASSERT leaves the test early.
    CNeutralRuleSets()
        : m_old(BindCreateFunction(kTypeClamping,
                                   &MakeFake<CFakeEntity<XNoInterface>, kTypeClamping>))
    {
    }
    ~CNeutralRuleSets() { BindCreateFunction(kTypeClamping, m_old); }
    // A copy would bind the old function again when it dies, which could end the replacement while
    // the first object is still alive.
    CNeutralRuleSets(const CNeutralRuleSets&) = delete;
    CNeutralRuleSets& operator=(const CNeutralRuleSets&) = delete;

private:
    CreateFunction m_old;
};

// Helpers shared by the tests below. They report failures with EXPECT, since the ASSERT macros of
// GoogleTest can return only from functions without a result.
class ProfileModelTest : public ReportModelTest {
protected:
    // The local reference ends with the call, so the returned pointer stays valid only as long as
    // the project, an undo step or the caller keeps the profile.
    CProfile* MakeProfile()
    {
        XPtr<XChProfile> made;
        m_project->CreateProfile(&made);
        auto* profile = dynamic_cast<CProfile*>(made.Get());
        EXPECT_NE(profile, nullptr);
        return profile;
    }

    // A composite profile listing the others in its first list.
    CProfile* MakeComposite(std::initializer_list<CProfile*> subs)
    {
        // The profile starts empty and becomes composite through its first accepted sub-profile.
        // With no arguments it would stay empty. The order of the arguments is the order of the
        // list.
        CProfile* composite = MakeProfile();
        for (CProfile* sub : subs) {
            EXPECT_TRUE(composite->AddSubProfile(false, sub));
        }
        return composite;
    }

    // Gives the ids in list order, so that a test can compare a whole list at once. The flag picks
    // the second list instead of the first.
    static std::vector<int32_t> SubIds(CProfile* profile, bool second = false)
    {
        std::vector<int32_t> ids;
        for (CProfile* sub : profile->SubProfiles(second).Items()) {
            ids.push_back(sub->GetId());
        }
        return ids;
    }

    static std::vector<int32_t> ItemIds(CProfile* profile)
    {
        std::vector<int32_t> ids;
        for (CProfileItem* item : profile->Items().Items()) {
            ids.push_back(item->GetId());
        }
        return ids;
    }

    // Without a predecessor to stand before, the item goes to the end. For an id already in the
    // list no item is made: the existing one is moved and returned.
    static CProfileItem* Insert(CProfile* profile, int32_t id, CProfileItem* before = nullptr)
    {
        XPtr<XChProfileItem> item;
        EXPECT_TRUE(profile->InsertItem(&item, id, before));
        return dynamic_cast<CProfileItem*>(item.Get());
    }

    // The value is handed over as an address with length 0, so nothing tells the receiver its
    // width. T must therefore be the exact type the property reads, which is why callers cast to
    // uint8_t or uint32_t. The scope closes on return, so each call is a step of its own for
    // Undo().
    template <class T>
    static void Set(CDataUnknown* object, int32_t id, T value, CProject& project)
    {
        CDoingScope doing(&project);
        object->SetProperty(id, &value, 0);
    }
};

TEST_F(ProfileModelTest, ItemsKeepTheirOrderThroughMovesUndoAndRedo)
{
    CFieldDef* a = MakeField();
    CFieldDef* b = MakeField();
    CFieldDef* c = MakeField();
    CProfile* profile = MakeProfile();
    Insert(profile, a->GetId());
    Insert(profile, b->GetId());
    CProfileItem* third = Insert(profile, c->GetId());
    EXPECT_EQ(profile->Kind(), kProfileKindItems);
    ASSERT_EQ(ItemIds(profile), (std::vector<int32_t>{a->GetId(), b->GetId(), c->GetId()}));

    // Inserting a listed id moves its item: before the first one, and back after the second.
    CProfileItem* first = profile->Items().Front();
    // The same object must come back, not a new item with the same id, so pointers to it stay good
    // across a move.
    EXPECT_EQ(Insert(profile, c->GetId(), first), third);
    EXPECT_EQ(ItemIds(profile), (std::vector<int32_t>{c->GetId(), a->GetId(), b->GetId()}));
    EXPECT_TRUE(m_changes.Has("move -20"));
    Undo();
    EXPECT_EQ(ItemIds(profile), (std::vector<int32_t>{a->GetId(), b->GetId(), c->GetId()}));
    Redo();
    EXPECT_EQ(ItemIds(profile), (std::vector<int32_t>{c->GetId(), a->GetId(), b->GetId()}));

    // The first item moved to the end comes back to the front.
    Insert(profile, c->GetId());
    EXPECT_EQ(ItemIds(profile), (std::vector<int32_t>{a->GetId(), b->GetId(), c->GetId()}));
    // Here the moved item had no predecessor to return behind, unlike in the first undo, where c
    // went back after b. With c, a, b turned into a, b, c, the step must put c in front again.
    Undo();
    EXPECT_EQ(ItemIds(profile), (std::vector<int32_t>{c->GetId(), a->GetId(), b->GetId()}));

    // A listed id is refused by the list itself.
    XPtr<CDataUnknown> twin;
    // Making the second item for a succeeds. It is the attaching that keeps ids unique, so the
    // list still has three items afterwards.
    ASSERT_TRUE(CProfileItem::Create(profile, a->GetId(), twin));
    EXPECT_FALSE(profile->AttachChild(twin.Get()));
    EXPECT_EQ(profile->Items().Size(), 3u);
}

TEST_F(ProfileModelTest, AnIteratorOutlivesEveryOtherReferenceToItsProfile)
{
    CFieldDef* a = MakeField();
    XPtr<XIterator> items;
    {
        // This reference keeps the profile usable until the end of the block, past its removal
        // from the project.
        XPtr<CProfile> profile(MakeProfile());
        Insert(profile.Get(), a->GetId());
        profile->GetItems(items);
        ASSERT_EQ(items->GetCount(), 1);
        Delete(profile.Get());
    }
    // The undo step of the deletion can bring the profile back and so keeps it alive. Clearing the
    // steps drops that reference.
    m_project->ClearUndoSteps();
    // Only the iterator holds the removed profile now; its emptied list still answers.
    XPtr<XObj> next;
    EXPECT_FALSE(items->Next(next));
    // The count was 1 before the deletion, so the iterator reads the live list and not a copy
    // taken when it was made.
    EXPECT_EQ(items->GetCount(), 0);
}

TEST_F(ProfileModelTest, ATemplateMakesAnyProfileAnHtmlOneThroughEmpty)
{
    CProfile* sub = MakeProfile();
    CProfile* composite = MakeComposite({sub});
    ASSERT_EQ(composite->Kind(), kProfileKindComposite);
    m_changes.m_lines.clear();
    {
        CDoingScope doing(m_project.Get());
        // The length counts UTF-16 units: the four characters of the template without the
        // terminating zero.
        composite->SetProperty(kProfilePropTemplate, u"<p/>", 4);
    }
    // Going from composite to empty and from there to HTML are two changes, so the line is there
    // twice.
    EXPECT_EQ(m_changes.Count("value 112"), 2u);
    EXPECT_EQ(composite->Kind(), kProfileKindHtml);
    EXPECT_EQ(composite->TemplateText(), QStringLiteral("<p/>"));
    // The sub-profile list is kept although the profile is no longer composite.
    EXPECT_EQ(SubIds(composite), std::vector<int32_t>{sub->GetId()});
    Undo();
    EXPECT_EQ(composite->Kind(), kProfileKindComposite);
    EXPECT_TRUE(composite->TemplateText().isEmpty());
}

TEST_F(ProfileModelTest, SettingASubProfileTwiceAppendsThenRemovesItWithItsCell)
{
    CProfile* sub = MakeProfile();
    CProfile* profile = MakeProfile();
    const int32_t id = sub->GetId();
    // Writing a profile's id to this property works as a switch: an id not yet listed is appended,
    // and the last listed one is taken out when written again.
    Set(profile, kProfilePropFirstSub, id, *m_project);
    EXPECT_EQ(profile->Kind(), kProfileKindComposite);
    EXPECT_EQ(SubIds(profile), std::vector<int32_t>{id});
    // The pair names the sub-profile first and its cell value second.
    const int32_t cell[2] = {id, 7};
    {
        CDoingScope doing(m_project.Get());
        profile->SetProperty(kProfilePropCellValue, cell, 0);
    }
    EXPECT_EQ(profile->CellValue(id), 7);

    m_changes.m_lines.clear();
    // The sub-profile is the only one and thus also the last, so the second write removes it. Its
    // cell entry goes with it, which is why both the value and the reference line are recorded.
    Set(profile, kProfilePropFirstSub, id, *m_project);
    EXPECT_TRUE(SubIds(profile).empty());
    EXPECT_TRUE(m_changes.Has("value 214"));
    EXPECT_TRUE(m_changes.Has("reference 138"));
    Undo();
    EXPECT_EQ(SubIds(profile), std::vector<int32_t>{id});
    // The undo has to restore the value 7 as well as the list entry. An entry made anew would
    // answer 0.
    EXPECT_EQ(profile->CellValue(id), 7);
    // Takes the sub-profile out again, so that the write below meets a profile with no cell entry
    // for that id.
    Redo();
    // Without a cell entry a value is ignored.
    {
        CDoingScope doing(m_project.Get());
        profile->SetProperty(kProfilePropCellValue, cell, 0);
    }
    // An id without an entry also reads as 0, so this result alone does not tell a missing entry
    // from a value of 0.
    EXPECT_EQ(profile->CellValue(id), 0);
}

TEST_F(ProfileModelTest, SubProfileListsTakeOnlyProfilesThatAreNotCompositeOnce)
{
    CProfile* sub = MakeProfile();
    CProfile* other = MakeProfile();
    CProfile* composite = MakeComposite({sub, other});
    CProfile* outer = MakeProfile();
    // This profile, a composite one and one listed but not last are left out.
    Set(composite, kProfilePropFirstSub, composite->GetId(), *m_project);
    Set(outer, kProfilePropFirstSub, composite->GetId(), *m_project);
    Set(composite, kProfilePropFirstSub, sub->GetId(), *m_project);
    // None of the three writes took effect. The last one names sub, which stands before other:
    // only the last entry is removed by a repeated write, so the list stays as it was.
    EXPECT_EQ(SubIds(composite), (std::vector<int32_t>{sub->GetId(), other->GetId()}));
    EXPECT_TRUE(SubIds(outer).empty());
    // The direct call keeps the same rules as the property, but tells the caller of the refusal by
    // returning false.
    EXPECT_FALSE(outer->AddSubProfile(false, composite));
    EXPECT_FALSE(outer->AddSubProfile(false, outer));
    // Refused additions must not change the kind either: it turns composite only with an accepted
    // sub-profile.
    EXPECT_EQ(outer->Kind(), kProfileKindEmpty);
}

TEST_F(ProfileModelTest, AnUndoneSubProfileMovePutsItBackAfterItsFormerPredecessor)
{
    CProfile* a = MakeProfile();
    CProfile* b = MakeProfile();
    CProfile* c = MakeProfile();
    CProfile* composite = MakeComposite({a, b, c});
    const std::vector<int32_t> start{a->GetId(), b->GetId(), c->GetId()};
    m_changes.m_lines.clear();
    // The first argument is the profile to stand before and the second the one to move, so a, b, c
    // becomes c, a, b. A null first argument means the end of the list.
    composite->MoveSubProfile(a, c);
    EXPECT_EQ(SubIds(composite), (std::vector<int32_t>{c->GetId(), a->GetId(), b->GetId()}));
    // The whole move is recorded as one pair of before and after, not as a removal followed by an
    // addition.
    EXPECT_EQ(m_changes.Count("value-after 229"), 1u);
    EXPECT_EQ(m_changes.Count("value-before 229"), 1u);
    Undo();
    EXPECT_EQ(SubIds(composite), start);
    Redo();
    EXPECT_EQ(SubIds(composite), (std::vector<int32_t>{c->GetId(), a->GetId(), b->GetId()}));
    Undo();
    // The first one moved away goes back to the front.
    composite->MoveSubProfile(nullptr, a);
    EXPECT_EQ(SubIds(composite), (std::vector<int32_t>{b->GetId(), c->GetId(), a->GetId()}));
    Undo();
    EXPECT_EQ(SubIds(composite), start);
}

TEST_F(ProfileModelTest, AddingAListedProfileMovesItToTheEndOfTheChosenList)
{
    CProfile* a = MakeProfile();
    CProfile* b = MakeProfile();
    CProfile* composite = MakeComposite({a, b});
    // A profile stands in one of the two lists at a time, so adding it to the second takes it out
    // of the first.
    EXPECT_TRUE(composite->AddSubProfile(true, a));
    EXPECT_EQ(SubIds(composite), std::vector<int32_t>{b->GetId()});
    EXPECT_EQ(SubIds(composite, true), std::vector<int32_t>{a->GetId()});
    EXPECT_TRUE(composite->AddSubProfile(false, a));
    // Coming back does not restore the old place: a stood before b and now follows it.
    EXPECT_EQ(SubIds(composite), (std::vector<int32_t>{b->GetId(), a->GetId()}));
    EXPECT_TRUE(SubIds(composite, true).empty());
    EXPECT_EQ(composite->CellValue(a->GetId()), 0);
}

TEST_F(ProfileModelTest, ADeletedProfileLeavesTheListsOfEveryComposite)
{
    CProfile* a = MakeProfile();
    CProfile* b = MakeProfile();
    CProfile* first = MakeComposite({a, b});
    CProfile* second = MakeComposite({b});
    // Puts a in the second list here, while it is in the first list of the other composite, so
    // that the deletion has to search both lists.
    EXPECT_TRUE(second->AddSubProfile(true, a));
    // Keeps a valid while it is out of the project.
    XPtr<CProfile> hold(a);
    Delete(a);
    EXPECT_EQ(SubIds(first), std::vector<int32_t>{b->GetId()});
    EXPECT_EQ(SubIds(second), std::vector<int32_t>{b->GetId()});
    EXPECT_TRUE(SubIds(second, true).empty());
    Undo();
    // One undo brings back the profile and its places: a is again before b in one composite and in
    // the second list of the other.
    EXPECT_EQ(SubIds(first), (std::vector<int32_t>{a->GetId(), b->GetId()}));
    EXPECT_EQ(SubIds(second, true), std::vector<int32_t>{a->GetId()});
}

TEST_F(ProfileModelTest, AProfileMadeWhileAFileIsReadIsNamedProfile1)
{
    // The edit bracket stands for reading a file. Only the profile made inside it gets a name; the
    // one made after EndEdit() stays unnamed.
    m_project->BeginEdit();
    CProfile* read = MakeProfile();
    m_project->EndEdit();
    QString name;
    read->GetDisplayName(name);
    EXPECT_EQ(name, QStringLiteral("Profile1"));
    CProfile* made = MakeProfile();
    made->GetDisplayName(name);
    EXPECT_TRUE(name.isEmpty());
}

TEST_F(ProfileModelTest, NewItemsTakeTheirValueLookFromTheirFieldOrTheirLabel)
{
    CFieldDef* text = MakeField();
    CFieldDef* picture = MakeField(kTypeWordPicture);
    CProfile* profile = MakeProfile();
    CProfileItem* plain = Insert(profile, text->GetId());
    CProfileItem* image = Insert(profile, picture->GetId());
    // No field has this id. The insertion still succeeds, and the item has to do without a field's
    // records.
    CProfileItem* loose = Insert(profile, 9000);
    ASSERT_TRUE(plain && image && loose);

    // Without a field definition the value looks like the label.
    ASSERT_NE(loose->Record(CProfileItem::kSlotLabelFont), nullptr);
    // Pointers are compared, so the value slots must share the label's records and not merely hold
    // equal ones.
    EXPECT_EQ(loose->Record(CProfileItem::kSlotValueA),
              loose->Record(CProfileItem::kSlotLabelFont));
    EXPECT_EQ(loose->Record(CProfileItem::kSlotValueB),
              loose->Record(CProfileItem::kSlotLabelTextFormat));
    EXPECT_EQ(loose->Record(CProfileItem::kSlotValueShadow),
              loose->Record(CProfileItem::kSlotLabelShadow));

    const SFieldRecords records = FieldRecordsOf(picture);
    ASSERT_NE(records.picture, nullptr);
    EXPECT_TRUE(image->IsPictureValue());
    EXPECT_EQ(image->Record(CProfileItem::kSlotPictureFormat), records.picture.Get());
    EXPECT_FALSE(plain->IsPictureValue());
    const int32_t* kinds = nullptr;
    ASSERT_EQ(image->GetPropIds(&kinds), 4);
    // Both forms answer four kinds and share the first two. The last two depend on whether the
    // value is a picture.
    EXPECT_EQ(std::vector<int32_t>(kinds, kinds + 4), (std::vector<int32_t>{29, 28, 6, 55}));
    plain->GetPropIds(&kinds);
    EXPECT_EQ(std::vector<int32_t>(kinds, kinds + 4), (std::vector<int32_t>{29, 28, 4, 5}));

    // The kinds of the other form are not answered.
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> valueText(0);
    XPropAuto<CPropT<CQvImageStyle, kPropImageStyle>> valueImage(0);
    // A refused kind is told by the result, so callers have to check it before they use the
    // record.
    EXPECT_FALSE(image->GetStyle(valueText, 0));
    EXPECT_TRUE(image->GetStyle(valueImage, 0));
    EXPECT_FALSE(plain->GetStyle(valueImage, 0));
    EXPECT_TRUE(plain->GetStyle(valueText, 0));

    // Without a name of its own an item shows its field's.
    const QString title = QStringLiteral("Title");
    {
        // The field is named after its item was made. The item can show the title only by asking
        // its field at the time of the call, not from a copy taken at insertion.
        CSetUpScope setUp(*m_project);
        text->SetProperty(kPropIdName, title.utf16(), static_cast<int32_t>(title.size()));
    }
    QString shown;
    plain->GetDisplayName(shown);
    EXPECT_EQ(shown, title);
    {
        CDoingScope doing(m_project.Get());
        plain->SetProperty(kPropIdName, u"X", 1);
    }
    plain->GetDisplayName(shown);
    EXPECT_EQ(shown, QStringLiteral("X"));
}

TEST_F(ProfileModelTest, ReferencesRecordEachSortUnderItsOwnProperty)
{
    CFieldDef* field = MakeField();
    CFieldDef* shown = MakeField();
    CProfile* profile = MakeProfile();
    CProfileItem* item = Insert(profile, field->GetId());
    XPtr<CPictureUrl> picture;
    ASSERT_TRUE(CPictureUrl::InternAddress(m_project.Get(), &picture, QStringLiteral("/a.png"),
                                           ywxpu::IPUPicture::kKindPath));
    // The first reference holds either a picture or a field. Setting one sort replaces the other.
    Set(item, kItemPropFirstPicture, picture->GetId(), *m_project);
    EXPECT_EQ(item->Reference(false), picture.Get());
    m_changes.m_lines.clear();
    Set(item, kItemPropFirstField, shown->GetId(), *m_project);
    // The old reference is recorded under the picture's property and the new one under the
    // field's, so a listener following a single id sees only half of the exchange.
    EXPECT_EQ(m_changes.m_lines,
              (std::vector<std::string>{"reference-before 202", "reference-after 234"}));
    Undo();
    // The undo brings the picture back although the step was a write to the field property.
    EXPECT_EQ(item->Reference(false), picture.Get());
    Redo();
    EXPECT_EQ(item->Reference(false), shown);

    // A deleted field definition leaves both references.
    Set(item, kItemPropSecondField, shown->GetId(), *m_project);
    m_changes.m_lines.clear();
    // The field is now both the first and the second reference, and each is cleared and recorded
    // under its own id.
    Delete(shown);
    EXPECT_EQ(item->Reference(false), nullptr);
    EXPECT_EQ(item->Reference(true), nullptr);
    EXPECT_TRUE(m_changes.Has("reference 234"));
    EXPECT_TRUE(m_changes.Has("reference 218"));
    Undo();
    EXPECT_EQ(item->Reference(false), shown);
    EXPECT_EQ(item->Reference(true), shown);
}

TEST_F(ProfileModelTest, AFieldTurningPictureAndBackSwapsTheValueLook)
{
    CFieldDef* field = MakeField();
    CProfile* profile = MakeProfile();
    CProfileItem* item = Insert(profile, field->GetId());
    CDataCached* textFont = item->Record(CProfileItem::kSlotValueA);
    ASSERT_NE(textFont, nullptr);

    m_changes.m_lines.clear();
    // The change is made on the field alone. The item must follow by itself and take over the
    // field's picture format record.
    Set(field, kFieldPropTypeWord, static_cast<uint32_t>(kTypeWordPicture), *m_project);
    ASSERT_TRUE(item->IsPictureValue());
    const SFieldRecords records = FieldRecordsOf(field);
    EXPECT_EQ(item->Record(CProfileItem::kSlotPictureFormat), records.picture.Get());
    // This slot is filled in both forms, so a record in it does not tell which form the item has.
    // IsPictureValue() does.
    EXPECT_NE(item->Record(CProfileItem::kSlotValueA), nullptr);
    for (const char* line : {"reference 90", "reference 106", "reference 266", "reference 122",
                             "reference 282", "reference 298", "reference 314"}) {
        EXPECT_TRUE(m_changes.Has(line)) << line;
    }

    m_changes.m_lines.clear();
    Set(field, kFieldPropTypeWord, static_cast<uint32_t>(kTypeWordGeneral), *m_project);
    EXPECT_FALSE(item->IsPictureValue());
    EXPECT_NE(item->Record(CProfileItem::kSlotValueA), nullptr);
    EXPECT_TRUE(m_changes.Has("reference 122"));
    EXPECT_TRUE(m_changes.Has("reference 90"));
    // Takes back only the second change of type, which leaves the item in its picture form.
    Undo();
    EXPECT_TRUE(item->IsPictureValue());
}

TEST_F(ProfileModelTest, ProfileStylesMapOptionsKindAndCells)
{
    CProfile* a = MakeProfile();
    CProfile* b = MakeProfile();
    CProfile* c = MakeProfile();
    CProfile* composite = MakeComposite({a, b, c});
    const int32_t* kinds = nullptr;
    ASSERT_EQ(composite->GetPropIds(&kinds), 4);
    EXPECT_EQ(std::vector<int32_t>(kinds, kinds + 4), (std::vector<int32_t>{30, 0, 4, 1}));

    // A content shorter than the first list sets the leading cells only.
    XPropAuto<CPropT<CProfileStyle, kPropProfileStyle>> style(CProfileStyle::kMaskLayoutData |
                                                              CProfileStyle::kMaskOption4);
    // Two values of four bytes for three sub-profiles: a gets 7, b gets 8, and c keeps its 0.
    const int32_t cells[] = {7, 8};
    style.layoutData = XVariant::InitBytes(sizeof(cells), cells);
    // The mask given to the constructor marks which fields SetStyle() applies. This option needs
    // its bit there as well as its value here.
    style.profileOptions = CProfileStyle::kOptionFollowSelection;
    {
        CDoingScope doing(m_project.Get());
        composite->SetStyle(&style);
    }
    EXPECT_EQ(composite->CellValue(a->GetId()), 7);
    EXPECT_EQ(composite->CellValue(b->GetId()), 8);
    EXPECT_EQ(composite->CellValue(c->GetId()), 0);
    EXPECT_NE(composite->Options() & CProfileStyle::kOptionFollowSelection, 0u);

    XPropAuto<CPropT<CProfileStyle, kPropProfileStyle>> read(0);
    ASSERT_TRUE(composite->GetStyle(read, 0));
    EXPECT_EQ(read.profileKind, kProfileKindComposite);
    // Although the record came in with an empty mask, all its fields are filled and marked.
    EXPECT_EQ(read.GetMarkedMask(), CProfileStyle::kAllFieldsMask);
    // The content holds one value of four bytes for each sub-profile of the first list, here 3 * 4
    // = 12, including the cell that was never set.
    ASSERT_EQ(read.layoutData.Bytes().size(), 12);

    // An item-list profile has no content to give.
    CFieldDef* field = MakeField();
    // The item turns the empty profile a into one of the item-list kind.
    Insert(a, field->GetId());
    XPropAuto<CPropT<CProfileStyle, kPropProfileStyle>> content(CProfileStyle::kMaskLayoutData);
    EXPECT_TRUE(a->GetStyle(content, 0));
    // The call succeeds even though the wanted field cannot be given. The cleared bit is the only
    // sign, so a caller has to look at the mask and not just at the result.
    EXPECT_EQ(content.mask & CProfileStyle::kMaskLayoutData, 0u);
}

// What a profile writes for a version: which properties, and the low option byte.
struct SProfileWriteCase {
    int32_t version;
    bool composite;
    std::vector<int32_t> written;
    std::vector<int32_t> left;
    int lowOptions;
};

TEST_F(ProfileModelTest, WritingLeavesOutWhatOlderVersionsDoNotKnow)
{
    CProfile* sub = MakeProfile();
    CProfile* composite = MakeComposite({sub});
    CProfile* plain = MakeProfile();
    for (CProfile* profile : {composite, plain}) {
        // Sets the two lowest option bits, 1 and 2, so that the cases can show which of them a
        // version keeps.
        Set(profile, kProfilePropOptionsLow, static_cast<uint8_t>(3), *m_project);
    }
    // For 0x5FFF2 the option byte 3 is written as 1, without bit 2; from 0x600F2 on it is written
    // whole. At 0x700F2 a composite profile also writes its list and cell properties, while a
    // plain one leaves them out. An id in neither list of a case is not checked, such as 26 for
    // 0x700F2.
    const SProfileWriteCase cases[] = {
        {0x5FFF2, true, {26, 48}, {74, 90, 96, 138, 214, 154, 170, 186, 202}, 1},
        {0x600F2, true, {26, 48, 74}, {90, 96, 138, 214, 154, 170, 186, 202}, 3},
        {0x700F2, true, {48, 74, 90, 96, 138, 214, 170, 186, 202}, {}, 3},
        {0x700F2, false, {48, 74, 90, 96}, {138, 214, 170, 186, 202}, 3},
    };
    for (const SProfileWriteCase& test : cases) {
        // Keeps the option byte on its way and passes each property on to the base class, without
        // which Wrote() would not know of it.
        struct CBytes final : CModelWriteLog {
            using CModelWriteLog::CModelWriteLog;
            void OnProperty(int32_t id, const void* value, int32_t length) override
            {
                if (id == kProfilePropOptionsLow) {
                    std::memcpy(&low, value, 1);
                }
                CModelWriteLog::OnProperty(id, value, length);
            }
            // Stays 0 when the property is not written. No case expects 0, so a missing property
            // fails the check below.
            uint8_t low = 0;
        } log(test.version);
        (test.composite ? composite : plain)->WriteProperties(log);
        for (int32_t id : test.written) {
            EXPECT_TRUE(log.Wrote(id)) << std::hex << test.version << " " << std::dec << id;
        }
        for (int32_t id : test.left) {
            EXPECT_FALSE(log.Wrote(id)) << std::hex << test.version << " " << std::dec << id;
        }
        EXPECT_EQ(log.low, test.lowOptions) << std::hex << test.version;
    }
}

TEST_F(ProfileModelTest, ItemsWriteTheirTextsOnlyWhenSetAndTheLinkFromItsVersion)
{
    CFieldDef* field = MakeField();
    CProfile* profile = MakeProfile();
    CProfileItem* item = Insert(profile, field->GetId());
    // A new item has neither text, so even this high version must not get them.
    CModelWriteLog empty(0xB00F2);
    item->WriteProperties(empty);
    EXPECT_FALSE(empty.Wrote(kItemPropStaticText));
    EXPECT_FALSE(empty.Wrote(kItemPropLink));
    {
        CDoingScope doing(m_project.Get());
        item->SetProperty(kItemPropStaticText, u"static", 6);
        // The length 0 does not make the link empty: it counts as set and is written below.
        item->SetProperty(kItemPropLink, u"https://example.org", 0);
    }
    // 0x710F1 and 0x710F2 are neighbours, so the pair fixes the exact version from which the link
    // is written.
    for (const auto& [version, link] :
         {std::pair{0x700F2, false}, std::pair{0x710F1, false}, std::pair{0x710F2, true}}) {
        CModelWriteLog log(version);
        item->WriteProperties(log);
        EXPECT_TRUE(log.Wrote(kItemPropStaticText));
        EXPECT_EQ(log.Wrote(kItemPropLink), link) << std::hex << version;
    }
    CModelWriteLog old(0x600F2);
    item->WriteProperties(old);
    EXPECT_FALSE(old.Wrote(kItemPropLabelShadow));
    EXPECT_FALSE(old.Wrote(kItemPropFirstImagePicture));
    // Unlike the texts, the field reference is written although it was never set.
    EXPECT_TRUE(old.Wrote(kItemPropFirstField));
}

TEST_F(ProfileModelTest, ADeletedFieldTakesItsItemOutOfEveryItemList)
{
    CFieldDef* kept = MakeField();
    CFieldDef* gone = MakeField();
    CProfile* first = MakeProfile();
    CProfile* second = MakeProfile();
    for (CProfile* profile : {first, second}) {
        Insert(profile, kept->GetId());
        Insert(profile, gone->GetId());
    }
    // Keeps the field alive after its removal.
    XPtr<CDataUnknown> hold(gone);
    Delete(gone);
    EXPECT_EQ(ItemIds(first), std::vector<int32_t>{kept->GetId()});
    EXPECT_EQ(ItemIds(second), std::vector<int32_t>{kept->GetId()});
    Undo();
    // A single undo restores the field together with its item in both profiles, each at its former
    // place.
    EXPECT_EQ(ItemIds(first), (std::vector<int32_t>{kept->GetId(), gone->GetId()}));
    EXPECT_EQ(ItemIds(second), (std::vector<int32_t>{kept->GetId(), gone->GetId()}));
}

TEST_F(ProfileModelTest, SubProfileQueriesAnswerOnlyForCompositesAndFollowTheValueRules)
{
    // The rule sets give nothing themselves: the registered rules decide.
    const CNeutralRuleSets neutral;
    // Ties the registration to the scope, so that it also ends when an ASSERT returns early. The
    // destructor's body runs before the member is destroyed, so the rules are withdrawn while they
    // still exist.
    struct SRulesInPlace {
        SRulesInPlace() { Utils::RegisterDependentItemsUpdater(&rules); }
        ~SRulesInPlace() { Utils::RegisterDependentItemsUpdater(nullptr); }
        CHidingRules rules;
    } inPlace;
    CHidingRules& rules = inPlace.rules;
    CProfile* a = MakeProfile();
    CProfile* b = MakeProfile();
    CProfile* composite = MakeComposite({a, b});
    CFieldDef* field = MakeField();
    // Makes a an item-list profile, which has no sub-profiles to ask for.
    Insert(a, field->GetId());

    XPtr<XIterator> subs;
    // A profile that is not composite refuses the query and leaves the iterator unset, so it must
    // not be used without checking the result.
    EXPECT_FALSE(a->GetSubProfiles(false, subs, nullptr));
    EXPECT_TRUE(subs.IsNull());
    ASSERT_TRUE(composite->GetSubProfiles(false, subs, nullptr));
    EXPECT_EQ(IdsOfIterator(subs.Get()), (std::vector<int32_t>{a->GetId(), b->GetId()}));

    XPtr<CProfileTargetBox> box(new CProfileTargetBox);
    rules.m_hidden = {a->GetId()};
    ASSERT_TRUE(composite->GetSubProfiles(false, subs, box.Get()));
    EXPECT_EQ(IdsOfIterator(subs.Get()), std::vector<int32_t>{b->GetId()});
    rules.m_hidden = {a->GetId(), b->GetId()};
    ASSERT_TRUE(composite->GetSubProfiles(false, subs, box.Get()));
    // With each sub-profile hidden the query still succeeds and gives an empty iterator, which
    // sets a composite apart from a profile that refuses.
    EXPECT_EQ(subs->GetCount(), 0);
}

TEST_F(ProfileModelTest, HidingAProfileFromChartsMovesEveryChartToAnotherOne)
{
    // Hierarchies make a restriction set of their own.
    const CNeutralRuleSets neutral;
    CProfile* shown = MakeProfile();
    CProfile* other = MakeProfile();
    XPtr<XChScenario> scenario;
    ASSERT_EQ(m_project->CreateScenarioWithChart(&scenario, nullptr, false), 1);
    XPtr<XChart> chart;
    // The callback stores each chart it is given, so the last one would win. The single scenario
    // made above supplies the chart used here.
    m_project->ForEachChart(
        [](XChart* found, void* context) { *static_cast<XPtr<XChart>*>(context) = found; }, &chart);
    ASSERT_TRUE(chart);
    XPtr<XChProfile> current;
    chart->GetProfile(current);
    // The chart starts with the profile that was made first, which the next step relies on.
    ASSERT_EQ(current.Get(), static_cast<XChProfile*>(shown));

    // Bit 2 of the low options takes the profile out of the choice for charts, and a chart showing
    // it has to change at once.
    Set(shown, kProfilePropOptionsLow, static_cast<uint8_t>(2), *m_project);
    chart->GetProfile(current);
    EXPECT_EQ(current.Get(), static_cast<XChProfile*>(other));
    // Makes the first profile available again, so that the two can now be hidden one after the
    // other.
    Undo();
    Set(other, kProfilePropOptionsLow, static_cast<uint8_t>(2), *m_project);
    Set(shown, kProfilePropOptionsLow, static_cast<uint8_t>(2), *m_project);
    chart->GetProfile(current);
    // With no profile left to move to, the chart ends up without one instead of keeping a hidden
    // one.
    EXPECT_TRUE(current.IsNull());
}

}  // namespace
}  // namespace qvtest
