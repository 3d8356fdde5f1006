/*
 * Checks how a field format picks, caches, writes and restores the shared style records of its
 * field. The fixture builds a level design from interned records, adds one text and one picture
 * field, and creates a box whose formats start out with the design's records. Tests fetch a format
 * from the box, change it inside an edit scope, and compare its four record slots, its cache
 * masks, the change log and the reported update flags.
 */
#include <gtest/gtest.h>

#include "core/XRefMapper.h"
#include "definitions/CDesignItem.h"
#include "entities/CFieldFmt.h"
#include "model/LevelDesignFixture.h"
#include "styles/CFieldValStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

// The low byte tells the two kinds apart: 1 for text, 5 for picture.
constexpr uint32_t kTextWord = 0x0101;
constexpr uint32_t kPictureWord = 0x0105;
constexpr int32_t kTextField = 7;
constexpr int32_t kPictureField = 8;
constexpr COLORREF kRuleColor = 0x00ABCDEF;

// A restriction set with one rule: every text look it adjusts turns the rule colour.
class CColourRule final : public CObj, public XChClamping {
public:
    bool IsEmptyClamping() override { return false; }
    // Counts the call whatever the property is, but recolours text looks only. The counter lets a
    // test tell a fresh computation from a cached answer.
    void UpdateDependentItems(XProperty& property, XChPosition* /*position*/,
                              int32_t index) override
    {
        ++m_calls;
        m_lastIndex = index;
        if (auto* text = dynamic_cast<XPropT<CTextStyle>*>(&property)) {
            text->color = kRuleColor;
            // Added to the mask so that the colour counts as set even if the look came without
            // one.
            text->mask |= CTextStyle::kMaskColor;
        }
    }
    int m_calls = 0;
    // The index of the latest call; the tests expect the field id here.
    int32_t m_lastIndex = 0;
};

// Builds the design before the box, because the formats take their records from the design when
// they are created. Tests that compare the log clear it first.
class FieldFmtTest : public LevelDesignTest {
protected:
    FieldFmtTest()
    {
        CSetUpScope setUp(*m_project);
        AddFieldDef(kTextField, kTextWord);
        AddFieldDef(kPictureField, kPictureWord);
        m_font = Intern<CTextStyle, kPropTextStyle>(kTypeLogFont, u"Arial");
        // Left out of the design below, so no new format starts with it; tests use it as the
        // record to change to.
        m_otherFont = Intern<CTextStyle, kPropTextStyle>(kTypeLogFont, u"Verdana");
        m_textFmt = Intern<CTextStyle, kPropTextStyle>(kTypeTextFmt, u"Arial");
        m_shadow = Intern<CShadowStyle, kPropTextShadow>(kTypeShadow, nullptr);
        m_picture = Intern<CQvImageStyle, kPropImageStyle>(kTypePictureFmt, nullptr);
        m_background = Intern<CQvImageStyle, kPropImageStyle>(kTypeBckFmt, nullptr);
        m_boxFmt = Intern<CQvImageStyle, kPropImageStyle>(kTypeBoxFmt, nullptr);
        // Each style kind lists the records that together make up its look: a text look is split
        // over a font and a text format, an image look over picture, background and box. The same
        // shadow record serves both text and picture fields.
        AddItem(kPropTextStyle, {m_font, m_textFmt});
        AddItem(kPropTextShadow, {m_shadow});
        AddItem(kPropImageStyle, {m_picture, m_background, m_boxFmt});
        AddItem(kPropPictureShadow, {m_shadow});
        UseDesign();
        m_box = Person(m_root, 10);
        m_project->SetChangeRecorder(&m_changes);
    }
    // Looks the format up on the current m_box, so a test that replaces the box gets the new box's
    // formats. The pointer is borrowed, and null if there is no such format or it is not the real
    // class.
    CFieldFmt* Format(int32_t fieldId)
    {
        XPtr<XChField> found;
        return m_box->FindFieldFormat(fieldId, &found) ? dynamic_cast<CFieldFmt*>(found.Get())
                                                       : nullptr;
    }
    // Changes a record slot the way a property write does: by the id of the record, not by a
    // pointer to it.
    static void SetId(CDataUnknown* object, int32_t propertyId, int32_t id)
    {
        object->SetProperty(propertyId, &id, 0);
    }
    uint32_t Reported(CDataUnknown* object) { return m_project->GetUpdateInfo().GetFlags(object); }

    XPtr<CDataCached> m_font, m_otherFont, m_textFmt, m_shadow, m_picture, m_background, m_boxFmt;
    CPosition* m_box = nullptr;

private:
    // Members are initialised before the constructor body runs, so the box made there already gets
    // real field formats.
    CCreatorBindings m_real{{kTypeFieldFmt, &CFieldFmt::Creator}};
};

// Slot 1 is used by picture fields only and stays null for text; slots 2 to 4 hold different
// record types depending on the field kind.
TEST_F(FieldFmtTest, NewFormatsTakeTheLevelDesignsRecordsByFieldKind)
{
    CFieldFmt* text = Format(kTextField);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(m_font && m_textFmt && m_shadow && m_picture);
    EXPECT_FALSE(text->IsPictureField());
    EXPECT_EQ(text->Record(CFieldFmt::kSlot1), nullptr);
    EXPECT_EQ(text->Record(CFieldFmt::kSlot2), m_font.Get());
    EXPECT_EQ(text->Record(CFieldFmt::kSlot3), m_textFmt.Get());
    EXPECT_EQ(text->Record(CFieldFmt::kSlot4), m_shadow.Get());
    EXPECT_TRUE(text->HasCaches());
    // The caches exist from the start but hold nothing until a style is read through them.
    EXPECT_EQ(text->StyleCacheMask(), 0U);

    CFieldFmt* picture = Format(kPictureField);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->IsPictureField());
    EXPECT_EQ(picture->Record(CFieldFmt::kSlot1), m_picture.Get());
    EXPECT_EQ(picture->Record(CFieldFmt::kSlot2), m_background.Get());
    EXPECT_EQ(picture->Record(CFieldFmt::kSlot3), m_boxFmt.Get());
    EXPECT_EQ(picture->Record(CFieldFmt::kSlot4), m_shadow.Get());

    const int32_t* kinds = nullptr;
    ASSERT_EQ(picture->GetPropIds(&kinds), 3);
    EXPECT_EQ(kinds[1], kPropImageStyle);
    ASSERT_EQ(text->GetPropIds(&kinds), 3);
    EXPECT_EQ(kinds[2], kPropTextShadow);
}

// A picture field written for 0x600F2 stores only 74 and 80, while 0x700F2 adds 106, 122 and 138.
// Version 0 reaches the format as a null version and gives the full list, as the newer version
// does. Text fields store the same four ids either way; 80 is the display flags.
TEST_F(FieldFmtTest, StoredPropertiesDependOnFieldKindAndTargetVersion)
{
    struct SCase {
        int32_t field;
        int32_t version;
        std::vector<int32_t> ids;
    };
    const SCase cases[] = {
        {kPictureField, 0x600F2, {74, 80}},
        {kPictureField, 0x700F2, {74, 106, 122, 138, 80}},
        {kPictureField, 0, {74, 106, 122, 138, 80}},
        {kTextField, 0x600F2, {26, 42, 58, 80}},
        {kTextField, 0, {26, 42, 58, 80}},
    };
    for (const SCase& c : cases) {
        CPropertyWriter writer;
        writer.m_version = c.version;
        Format(c.field)->WriteProperties(writer);
        EXPECT_EQ(writer.m_ids, c.ids) << c.field << " " << c.version;
    }
}

TEST_F(FieldFmtTest, ReferencesFollowTheStoredRecords)
{
    class CReferences final : public XAction {
    public:
        void OnReference(CDataUnknown* object) override
        {
            m_types.push_back(object->GetTypeCode());
        }
        const int32_t* GetFormatVersion() override { return &m_version; }
        int32_t m_version = 0x600F2;
        std::vector<int32_t> m_types;
    };
    CReferences old;
    // For this older version a picture format reports just its field definition and picture
    // record, although its other slots are filled. That matches the shorter property list: a
    // record whose id is not stored must not be reported either.
    Format(kPictureField)->WriteReferences(old);
    EXPECT_EQ(old.m_types, (std::vector<int32_t>{kTypeFieldDef, kTypePictureFmt}));
    CReferences text;
    Format(kTextField)->WriteReferences(text);
    EXPECT_EQ(text.m_types,
              (std::vector<int32_t>{kTypeFieldDef, kTypeLogFont, kTypeTextFmt, kTypeShadow}));
}

// Covers the life of the caches: filled by a read with flag 1, reused by the next such read, and
// dropped only for the style whose record changes.
TEST_F(FieldFmtTest, RecordChangesStaleOnlyTheCacheThatDerivesFromThem)
{
    XPtr<CColourRule> rule(new CColourRule);
    m_chart->m_clamping = XPtr<XObj>(static_cast<XChClamping*>(rule.Get()));
    CFieldFmt* text = Format(kTextField);

    // The look goes in with an empty mask and comes back with all fields marked, so an empty mask
    // asks for everything.
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> look(0);
    ASSERT_TRUE(text->GetStyle(look, 1));
    EXPECT_EQ(look.color, kRuleColor);
    EXPECT_EQ(look.GetMarkedMask(), CTextStyle::kAllFieldsMask);
    EXPECT_EQ(rule->m_lastIndex, kTextField);
    XPropAuto<CPropT<CShadowStyle, kPropTextShadow>> shadow(0);
    ASSERT_TRUE(text->GetStyle(shadow, 1));
    EXPECT_NE(text->StyleCacheMask(), 0U);
    EXPECT_NE(text->ShadowCacheMask(), 0U);

    // A second read comes from the cache.
    const int calls = rule->m_calls;
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> again(CTextStyle::kMaskColor);
    ASSERT_TRUE(text->GetStyle(again, 1));
    // An unchanged call count shows that the rule did not run again. The cache holds the whole
    // look, yet the answer is cut down to the one field asked for.
    EXPECT_EQ(rule->m_calls, calls);
    EXPECT_EQ(again.GetMask(), static_cast<uint32_t>(CTextStyle::kMaskColor));

    // Without the flag the records answer directly.
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> direct(CTextStyle::kMaskColor);
    ASSERT_TRUE(text->GetStyle(direct, 0));
    EXPECT_NE(direct.color, kRuleColor);

    CDoingScope step(m_project.Get());
    // Cleared so that the flag checked below can only come from the font change.
    m_project->GetUpdateInfo().SetFlags(m_box, 0);
    m_changes.m_log.clear();
    SetId(text, kFieldFmtPropFont, m_otherFont->GetId());
    EXPECT_EQ(text->Record(CFieldFmt::kSlot2), m_otherFont.Get());
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Ref 26"});
    EXPECT_EQ(Reported(m_box) & kFieldFmtChangedBox, kFieldFmtChangedBox);
    // The font feeds the text look, so that cache is emptied; the shadow look does not depend on
    // it and stays cached.
    EXPECT_EQ(text->StyleCacheMask(), 0U);
    EXPECT_NE(text->ShadowCacheMask(), 0U);

    // The same record again changes nothing.
    m_changes.m_log.clear();
    SetId(text, kFieldFmtPropFont, m_otherFont->GetId());
    EXPECT_TRUE(m_changes.m_log.empty());
    m_chart->m_clamping.ResetObjectPtr();
}

TEST_F(FieldFmtTest, TogglingTheCachesTwiceRestoresThem)
{
    XPtr<CColourRule> rule(new CColourRule);
    m_chart->m_clamping = XPtr<XObj>(static_cast<XChClamping*>(rule.Get()));
    CFieldFmt* text = Format(kTextField);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> look(0);
    ASSERT_TRUE(text->GetStyle(look, 1));
    ASSERT_NE(text->StyleCacheMask(), 0U);

    CDoingScope step(m_project.Get());
    m_changes.m_log.clear();
    // This property carries no value: each write flips the caches, so null is passed and two
    // writes cancel out.
    text->SetProperty(kFieldFmtPropCaches, nullptr, 0);
    EXPECT_FALSE(text->HasCaches());
    EXPECT_EQ(text->StyleCacheMask(), 0U);
    // Without caches a restricted read still answers the restricted look.
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> uncached(CTextStyle::kMaskColor);
    ASSERT_TRUE(text->GetStyle(uncached, 1));
    EXPECT_EQ(uncached.color, kRuleColor);
    // The restricted look was computed for this one read and not stored.
    EXPECT_EQ(text->StyleCacheMask(), 0U);

    text->SetProperty(kFieldFmtPropCaches, nullptr, 0);
    EXPECT_TRUE(text->HasCaches());
    // The caches return empty; the look read before the first toggle is not brought back.
    EXPECT_EQ(text->StyleCacheMask(), 0U);
    EXPECT_EQ(text->ShadowCacheMask(), 0U);
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"Change 140", "Change 140"}));
    m_chart->m_clamping.ResetObjectPtr();
}

// Text and picture fields answer different style kinds. Reading a foreign kind is refused and
// clears the caller's masks, so that stale fields are not taken for an answer; writing one is
// ignored without a log entry.
TEST_F(FieldFmtTest, KindsOfTheOtherFieldKindAnswerFalseAndWriteNothing)
{
    CFieldFmt* text = Format(kTextField);
    CFieldFmt* picture = Format(kPictureField);
    XPropAuto<CPropT<CQvImageStyle, kPropImageStyle>> image(CQvImageStyle::kAllFieldsMask);
    EXPECT_FALSE(text->GetStyle(image, 0));
    EXPECT_EQ(image.GetMask(), 0U);
    EXPECT_EQ(image.GetMarkedMask(), 0U);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> font(CTextStyle::kAllFieldsMask);
    EXPECT_FALSE(picture->GetStyle(font, 0));
    XPropAuto<CPropT<CShadowStyle, kPropPictureShadow>> shadow(0);
    EXPECT_FALSE(text->GetStyle(shadow, 0));
    EXPECT_TRUE(picture->GetStyle(shadow, 0));

    CDoingScope step(m_project.Get());
    m_changes.m_log.clear();
    XPropAuto<CPropT<CQvImageStyle, kPropImageStyle>> write(CQvImageStyle::kAllFieldsMask);
    text->SetStyle(write);
    font.SetFaceName(u"Verdana");
    // The mask is set again after the refused read, which clears it in the image case above. With
    // an empty mask the write would carry no fields and prove nothing.
    font.SetMask(CTextStyle::kAllFieldsMask);
    picture->SetStyle(font);
    EXPECT_TRUE(m_changes.m_log.empty());
}

// One look with a face name and a colour is split over two records. The log shows reference
// changes, 26 and 42, and no value changes: the format moves to other records and leaves the
// shared ones as they are.
TEST_F(FieldFmtTest, TextLookWritesGoToTheFontAndTextFormatRecords)
{
    CFieldFmt* text = Format(kTextField);
    CDoingScope step(m_project.Get());
    m_changes.m_log.clear();
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> look(CTextStyle::kMaskFaceName |
                                                       CTextStyle::kMaskColor);
    look.SetFaceName(u"Verdana");
    look.color = 0x0000FF;
    text->SetStyle(look);
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"Ref 26", "Ref 42"}));
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> read(0);
    ASSERT_TRUE(text->GetStyle(read, 0));
    EXPECT_EQ(read.FaceName(), QStringLiteral("Verdana"));
    EXPECT_EQ(read.color, 0x0000FFU);
}

TEST_F(FieldFmtTest, DisplayFlagsRecordOnceAndShowAsTheValueFlag)
{
    CFieldFmt* text = Format(kTextField);
    CDoingScope step(m_project.Get());
    m_changes.m_log.clear();
    XPropAuto<CPropT<CFieldValStyle, kPropFieldValStyle>> shown(CFieldValStyle::kMaskFlag);
    shown.flag = 1;
    text->SetStyle(shown);
    // The repeated write finds the flag already set and must add no second log line.
    text->SetStyle(shown);
    EXPECT_EQ(text->DisplayFlags(), 1);
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Change 80"});

    XPropAuto<CPropT<CFieldValStyle, kPropFieldValStyle>> read(0);
    ASSERT_TRUE(text->GetStyle(read, 0));
    EXPECT_EQ(read.flag, 1);
    // The value field is marked as answered too, but its content is the empty kind: a format knows
    // how a value is shown, not what it is.
    EXPECT_EQ(read.GetMask(), CFieldValStyle::kMaskFlag | CFieldValStyle::kMaskValue);
    EXPECT_EQ(read.GetMarkedMask(), CFieldValStyle::kAllFieldsMask);
    EXPECT_EQ(read.value.Kind(), kVarEmpty);
}

TEST_F(FieldFmtTest, ChartRefreshFieldsReportTheirDisplayFlagsOnTheChart)
{
    XPtr<CDataUnknown> found;
    ASSERT_TRUE(m_project->FindObject(kTypeFieldDef, kTextField, &found));
    auto* def = dynamic_cast<CTypedFieldDef*>(found.Get());
    ASSERT_NE(def, nullptr);
    // Set on the definition before the write, since the format is expected to consult its field
    // when the display flags change. The chart's flags are zeroed first so that the result belongs
    // to this write.
    def->m_refresh = true;
    CDoingScope step(m_project.Get());
    m_project->GetUpdateInfo().SetFlags(m_chart, 0);
    const uint8_t flags = 1;
    Format(kTextField)->SetProperty(kFieldFmtPropDisplayFlags, &flags, 0);
    EXPECT_EQ(Reported(m_chart) & kFieldFmtChangedChartRefresh, kFieldFmtChangedChartRefresh);
}

// The same unknown id has two meanings. While a file is being read, it leaves the record from the
// level design in place, as does id 0; in an edit it empties the slot.
TEST_F(FieldFmtTest, FileRecordsThatNameNothingKeepTheLevelLook)
{
    CFieldFmt* text = Format(kTextField);
    {
        // The inner block ends the quiet reading before the edit below opens.
        CDataFactory::CQuietScope reading(*m_project);
        SetId(text, kFieldFmtPropFont, 9999);
        SetId(text, kFieldFmtPropTextShadow, 0);
    }
    EXPECT_EQ(text->Record(CFieldFmt::kSlot2), m_font.Get());
    EXPECT_EQ(text->Record(CFieldFmt::kSlot4), m_shadow.Get());

    // An edit that names no record empties the slot.
    CDoingScope step(m_project.Get());
    SetId(text, kFieldFmtPropFont, 9999);
    EXPECT_EQ(text->Record(CFieldFmt::kSlot2), nullptr);
}

// The change comes in two calls around the new type word. The first, made while the definition
// still has its old word, empties the text slots and drops the caches; the second fills the slots
// for the new kind and turns the caches on again.
TEST_F(FieldFmtTest, FieldTypeChangeSwapsTheRecordsForTheNewKind)
{
    CFieldFmt* format = Format(kTextField);
    XPtr<CDataUnknown> found;
    ASSERT_TRUE(m_project->FindObject(kTypeFieldDef, kTextField, &found));
    auto* def = dynamic_cast<CTypedFieldDef*>(found.Get());
    ASSERT_NE(def, nullptr);

    CDoingScope step(m_project.Get());
    m_changes.m_log.clear();
    format->OnFieldWordChanging(def, kPictureWord);
    EXPECT_EQ(format->Record(CFieldFmt::kSlot2), nullptr);
    EXPECT_EQ(format->Record(CFieldFmt::kSlot4), nullptr);
    EXPECT_FALSE(format->HasCaches());
    // The word must be switched between the two calls: the second reads the new kind from the
    // definition and gets the old word as its argument.
    def->m_typeWord = kPictureWord;
    format->OnFieldWordChanged(def, kTextWord);
    EXPECT_TRUE(format->HasCaches());
    EXPECT_TRUE(format->IsPictureField());
    EXPECT_EQ(format->Record(CFieldFmt::kSlot1), m_picture.Get());
    EXPECT_EQ(format->Record(CFieldFmt::kSlot3), m_boxFmt.Get());
    EXPECT_EQ(format->Record(CFieldFmt::kSlot4), m_shadow.Get());
    // The order is part of the check: text references 26, 42 and 58 are emptied, the caches go off
    // and on as two entries of 140, then picture references 74, 106, 122 and 138 are filled.
    EXPECT_EQ(m_changes.m_log,
              (std::vector<std::string>{"Ref 26", "Ref 42", "Ref 58", "Change 140", "Change 140",
                                        "Ref 74", "Ref 106", "Ref 122", "Ref 138"}));

    // A change within one kind leaves the records alone.
    m_changes.m_log.clear();
    format->OnFieldWordChanging(def, kPictureWord | 0x100);
    EXPECT_TRUE(m_changes.m_log.empty());
}

TEST_F(FieldFmtTest, LevelDataChangeRestylesTheText)
{
    CFieldFmt* format = Format(kTextField);
    {
        // The format is first moved away from the level's font in an edit of its own, so that
        // finding Arial at the end can only come from the restyling.
        CDoingScope step(m_project.Get());
        SetId(format, kFieldFmtPropFont, m_otherFont->GetId());
    }
    XPtr<CDataUnknown> found;
    ASSERT_TRUE(m_project->FindObject(kTypeFieldDef, kTextField, &found));
    auto* def = dynamic_cast<XChFieldDef*>(found.Get());
    CDesignItem* item = m_design->m_items[kPropTextStyle].Get();
    XPtr<XProperty> held;
    ASSERT_TRUE(CreateProperty(&held, kPropTextStyle));
    auto* text = dynamic_cast<XPropT<CTextStyle>*>(held.Get());
    text->SetFaceName(u"Arial");
    // All fields are marked as given, so the held property describes a complete text look and not
    // just a face name.
    text->SetMask(CTextStyle::kAllFieldsMask);
    item->SetHeld(held);
    CDoingScope step(m_project.Get());
    // Makes the format take its look from the design item again, which now holds Arial, in place
    // of the Verdana record set above.
    format->OnFieldFlagChanging(def);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> read(CTextStyle::kMaskFaceName);
    ASSERT_TRUE(format->GetStyle(read, 0));
    EXPECT_EQ(read.FaceName(), QStringLiteral("Arial"));
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// A formula field's value is an object of the box itself, found under the field's id; other fields
// get theirs from the person behind the record.
TEST_F(FieldFmtTest, ValuesComeFromTheBoxForFormulasAndFromThePersonOtherwise)
{
    constexpr int32_t kFormulaField = 9;
    {
        CSetUpScope setUp(*m_project);
        AddFieldDef(kFormulaField, kTextWord, kFieldDefKindFormula);
    }
    // The constructor's box was made before the formula field existed, so a new box is needed for
    // one that has a format for it.
    m_box = Person(m_root, 20);
    CFieldFmt* formula = Format(kFormulaField);
    ASSERT_NE(formula, nullptr);
    XPtr<XObj> value;
    ASSERT_TRUE(formula->GetValue(value));
    XPtr<CDataUnknown> own;
    ASSERT_TRUE(m_box->FindObject(kTypeFieldVal, kFormulaField, &own));
    EXPECT_EQ(value->AsDataObject(), own.Get());
    EXPECT_EQ(formula->GetBaseType(), 1);
    EXPECT_EQ(formula->GetTypeWord(), kTextWord);

    // The fixture's records have no person: nothing to show.
    CFieldFmt* personal = Format(kTextField);
    // Preset to a real object so that the null check below proves the failed call clears it.
    value = XPtr<XObj>(static_cast<XObj*>(m_box));
    EXPECT_FALSE(personal->GetValue(value));
    EXPECT_TRUE(value.IsNull());
    XVariant name;
    EXPECT_FALSE(personal->GetName(name));
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// Three changes made in one edit scope form a single step, so one command takes back the record,
// the display flags and the cache toggle together, and one more redoes them. The scope has to
// close before the undo runs.
TEST_F(FieldFmtTest, UndoPutsRecordsFlagsAndCachesBack)
{
    CFieldFmt* text = Format(kTextField);
    // The project's own recorder keeps the undo steps.
    m_project->SetChangeRecorder(nullptr);
    {
        CDoingScope step(m_project.Get());
        SetId(text, kFieldFmtPropFont, m_otherFont->GetId());
        const uint8_t flags = 1;
        text->SetProperty(kFieldFmtPropDisplayFlags, &flags, 0);
        text->SetProperty(kFieldFmtPropCaches, nullptr, 0);
    }
    EXPECT_FALSE(text->HasCaches());
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(text->Record(CFieldFmt::kSlot2), m_font.Get());
    EXPECT_EQ(text->DisplayFlags(), 0);
    EXPECT_TRUE(text->HasCaches());
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(text->Record(CFieldFmt::kSlot2), m_otherFont.Get());
    EXPECT_EQ(text->DisplayFlags(), 1);
    EXPECT_FALSE(text->HasCaches());
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// The mapper answers with the same font whatever it is asked, so its call count shows which slots
// are offered for remapping: the font and the text format, but not the shadow.
TEST_F(FieldFmtTest, CopiesRemapOnlyTheTextRecords)
{
    class CToOtherFont final : public XRefMapper {
    public:
        explicit CToOtherFont(CDataCached* target) : m_target(target) {}
        XPtr<CDataUnknown> MapObject(CDataUnknown* /*object*/) override
        {
            ++m_calls;
            return XPtr<CDataUnknown>(m_target);
        }
        CDataCached* m_target;
        int m_calls = 0;
    };
    CToOtherFont mapper(m_otherFont.Get());
    CFieldFmt* text = Format(kTextField);
    text->RemapReferences(mapper);
    EXPECT_EQ(mapper.m_calls, 2);
    EXPECT_EQ(text->Record(CFieldFmt::kSlot2), m_otherFont.Get());
    // This slot normally holds a text format record, yet it takes the font it is given: the
    // remapping relies on the mapper to return a record of the right type.
    EXPECT_EQ(text->Record(CFieldFmt::kSlot3), m_otherFont.Get());
    EXPECT_EQ(text->Record(CFieldFmt::kSlot4), m_shadow.Get());
    Format(kPictureField)->RemapReferences(mapper);
    // The count stays at 2, so a picture format asks the mapper nothing.
    EXPECT_EQ(mapper.m_calls, 2);
}

}  // namespace
}  // namespace qvtest
