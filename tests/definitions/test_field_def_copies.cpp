/*
 * Checks what happens to the contents of a field when its type, its project context or its file
 * version changes. The map tests start from MappedField, a formula field whose map gives texts for
 * texts, and follow that map through type changes, undo and redo, and remapping onto other
 * objects. One test reads back the type words that writing leaves in a save context. The last one
 * puts a locale that uses decimal commas into the fixture's host and shows that typed-in texts are
 * read through it when the conversion is given a field or project.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <map>

#include "core/XRefMapper.h"
#include "definitions/CMapsTo6.h"
#include "definitions/FieldDefFixture.h"
#include "definitions/ValueConversions.h"
#include "storage/XSaveInfo.h"
#include "styles/CFormula6.h"
#include "styles/CPictureUrl.h"

using namespace ywx;
using namespace qvtest;

namespace {

// The length passed is 0, so the width of T has to match what the property reads: uint32_t for the
// type word, int16_t for the kind.
template <class T>
void SetValue(CDataUnknown* object, int32_t id, T value)
{
    object->SetProperty(id, &value, 0);
}

XVariant Text(const char* text)
{
    return XVariant::InitString(QString::fromLatin1(text));
}

QString ResultText(const CMapsTo6& map, const char* key)
{
    XVariant out;
    if (!map.Lookup(Text(key), out, false)) {
        return QStringLiteral("<none>");
    }
    if (out.Kind() == kVarNumber) {
        return QString::number(out.GetDouble());
    }
    QString text;
    out.GetString(text);
    return text;
}

// Edits recorded by the project itself, so that they can be undone.
class FieldDefMapTest : public FieldDefTest {
protected:
    FieldDefMapTest()
    {
        // Registers the value-map undo entry as start-up does.
        CFieldDef::BindCreator();
        m_project->SetChangeRecorder(nullptr);
    }

    // One call is one undo step, so a type change and the map conversion it causes are undone
    // together.
    template <class Edit>
    void InDoing(Edit edit)
    {
        m_project->BeginDoing(0, 0, true);
        edit();
        m_project->EndDoing(kResultOk, false);
    }

    // A formula field whose value map gives texts for texts.
    CFieldDef* MappedField()
    {
        CFieldDef* field = nullptr;
        InDoing([&] {
            field = MakeField();
            SetValue<int16_t>(field, kFieldPropKind, kFieldDefKindFormula);
        });
        // GoogleTest's fatal assertions cannot be used in a function that returns a value, so a
        // failure is reported as null and the callers assert on it.
        if (!field || !field->FormulaRecord()) {
            return nullptr;
        }
        XPtr<CMapsTo6> map(new CMapsTo6(m_project.Get()));
        // "12.5" can be read as a number and "x" cannot, so the map holds one result of each sort
        // for a change to the number type.
        map->AddMapping(Text("a"), Text("12.5"), false);
        map->AddMapping(Text("b"), Text("x"), false);
        // Put into the record directly, outside a doing, so the undo steps in the tests do not
        // cover the map's creation.
        field->FormulaRecord()->maps = map;
        return field;
    }
};

}  // namespace

TEST_F(FieldDefMapTest, TypeChangeConvertsTheValueMapAndUndoPutsTheOldOneBack)
{
    CFieldDef* field = MappedField();
    ASSERT_NE(field, nullptr);
    XPtr<CDataUnknown> held(field);
    // This reference lets the old map be compared after the field has moved on to a new one.
    XPtr<CMapsTo6> old(field->GetValueMap());

    // The formula bit has to be part of the word, since the field must stay a formula field to
    // keep its map.
    const uint32_t number = kTypeWordNumber | kTypeWordFormulaBit;
    InDoing([&] { SetValue<uint32_t>(field, kFieldPropTypeWord, number); });
    ASSERT_EQ(field->GetTypeWord(), number);
    CMapsTo6* converted = field->GetValueMap();
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(converted, old.Get()) << "the old map is kept aside, not changed";
    EXPECT_EQ(converted->GetResultType(), static_cast<int32_t>(number));
    EXPECT_EQ(ResultText(*converted, "a"), QStringLiteral("12.5"));
    EXPECT_EQ(ResultText(*old, "a"), QStringLiteral("12.5"));
    // The old map keeps both its texts and its result type, because undo puts back this very
    // object.
    EXPECT_EQ(old->GetResultType(), static_cast<int32_t>(kTypeWordGeneral));

    m_project->UndoRedoCommand(-1);
    // Only the data type is compared, as the field still carries the formula bit after the undo.
    EXPECT_EQ(field->GetTypeWord() & kTypeWordDataTypeMask, kTypeWordGeneral & 0xFFu);
    EXPECT_EQ(field->GetValueMap(), old.Get());

    m_project->UndoRedoCommand(1);
    EXPECT_EQ(field->GetTypeWord(), number);
    // The redone map need not be the object seen before the undo, so its type and contents are
    // checked instead of its address.
    ASSERT_NE(field->GetValueMap(), nullptr);
    EXPECT_EQ(field->GetValueMap()->GetResultType(), static_cast<int32_t>(number));
    EXPECT_EQ(ResultText(*field->GetValueMap(), "a"), QStringLiteral("12.5"));
}

TEST_F(FieldDefMapTest, NumbersBecomeTextsAsTheFieldShowedThem)
{
    CFieldDef* field = MappedField();
    ASSERT_NE(field, nullptr);
    const uint32_t number = kTypeWordNumber | kTypeWordFormulaBit;
    InDoing([&] { SetValue<uint32_t>(field, kFieldPropTypeWord, number); });
    ASSERT_NE(field->GetValueMap(), nullptr);
    const uint32_t text = kTypeWordGeneral | kTypeWordFormulaBit;
    InDoing([&] { SetValue<uint32_t>(field, kFieldPropTypeWord, text); });
    ASSERT_NE(field->GetValueMap(), nullptr);
    // The text "12.5" became a number in the first change, and the second formats that number as
    // the field shows it. The result therefore has the formatter's prefix and is not the original
    // text.
    EXPECT_EQ(ResultText(*field->GetValueMap(), "a"), QStringLiteral("number:12.5"));
}

TEST_F(FieldDefMapTest, WritingEntersTheWrittenWordInTheSaveContext)
{
    // One object is both the action and the save information, so what AcceptAction enters during
    // writing can be asked for right afterwards.
    class CContextLog final : public XAction, public CSaveInfo {
    public:
        explicit CContextLog(int32_t version) : m_version(version) {}
        const int32_t* GetFormatVersion() override { return &m_version; }
        int32_t m_version;
    };
    CFieldDef* email = MakeField(kTypeWordEmail | kTypeWordRestrictionBit);
    CFieldDef* plain = MakeField(kTypeWordNumber);
    ASSERT_TRUE(email && plain);
    CContextLog older(0x600F2);
    email->AcceptAction(older);
    uint32_t word = 0;
    ASSERT_TRUE(older.GetWrittenFieldType(email->GetId(), word));
    EXPECT_EQ(word, static_cast<uint32_t>(kTypeWordGeneral)) << "the word as written";
    // Nothing is entered for a field until it has been written itself; the same question succeeds
    // once plain has accepted the action.
    EXPECT_FALSE(older.GetWrittenFieldType(plain->GetId(), word));
    plain->AcceptAction(older);
    ASSERT_TRUE(older.GetWrittenFieldType(plain->GetId(), word));
    EXPECT_EQ(word, static_cast<uint32_t>(kTypeWordNumber));
}

namespace {

// An object without an entry maps to null, which RemapReferences takes as "no counterpart". The
// keys are bare pointers and keep nothing alive; only the values hold references.
class CTableMapper final : public XRefMapper {
public:
    XPtr<CDataUnknown> MapObject(CDataUnknown* object) override
    {
        const auto found = m_table.find(object);
        return found == m_table.end() ? XPtr<CDataUnknown>() : found->second;
    }
    std::map<CDataUnknown*, XPtr<CDataUnknown>> m_table;
};

}  // namespace

TEST_F(FieldDefMapTest, RemappingReplacesFormatsAndThePicturesOfAClonedMap)
{
    CFieldDef* field = MappedField();
    ASSERT_NE(field, nullptr);
    CDataCached* font = field->GetPrimaryFormat();
    ASSERT_NE(font, nullptr);
    XPtr<XProperty> courier;
    ASSERT_TRUE(CreateProperty(&courier, kPropTextStyle));
    auto& text = dynamic_cast<XPropT<CTextStyle>&>(*courier);
    text.GetRecord().SetFaceName(u"Courier");
    text.SetMask(CTextStyle::kMaskFaceName | CTextStyle::kMaskCharSet);
    CDataCached* otherFont = m_project->InternValue(courier.Get(), kTypeLogFont);
    ASSERT_NE(otherFont, nullptr);
    // With equal fonts the remapping would change nothing that could be seen.
    ASSERT_NE(otherFont, font);

    XPtr<CPictureUrl> photo;
    XPtr<CPictureUrl> copy;
    ASSERT_TRUE(CPictureUrl::InternAddress(m_project.Get(), &photo, QStringLiteral("/a.png"),
                                           CPictureUrl::kKindPath));
    ASSERT_TRUE(CPictureUrl::InternAddress(m_project.Get(), &copy, QStringLiteral("/b.png"),
                                           CPictureUrl::kKindPath));
    XPtr<CMapsTo6> pictures(new CMapsTo6(m_project.Get()));
    // The result type is set before pictures are added, as the map starts out giving texts.
    ASSERT_TRUE(pictures->SetResultType(kTypeWordPicture));
    ASSERT_TRUE(pictures->AddMapping(
        Text("a"), XVariant::InitObject(static_cast<CDataCached*>(photo.Get())), true));
    // The result here is copy, which the mapper knows only as a target and not as a key. It has no
    // counterpart, so this entry must be missing from the remapped map.
    ASSERT_TRUE(pictures->AddMapping(
        Text("gone"), XVariant::InitObject(static_cast<CDataCached*>(copy.Get())), false));
    field->FormulaRecord()->maps = pictures;

    CTableMapper mapper;
    mapper.m_table[font] = XPtr<CDataUnknown>(otherFont);
    mapper.m_table[photo.Get()] = XPtr<CDataUnknown>(copy.Get());
    field->RemapReferences(mapper);
    EXPECT_EQ(field->GetPrimaryFormat(), otherFont);
    EXPECT_EQ(field->GetSecondaryFormat(), nullptr) << "no counterpart given";

    CMapsTo6* remapped = field->GetValueMap();
    ASSERT_NE(remapped, nullptr);
    EXPECT_NE(remapped, pictures.Get()) << "the copy's map is a clone";
    XVariant out;
    ASSERT_TRUE(remapped->Lookup(Text("a"), out, false));
    // The cast goes through CDataCached, the base under which the object was put into the map, so
    // that the addresses can be compared.
    EXPECT_EQ(out.GetObject(), static_cast<XObj*>(static_cast<CDataCached*>(copy.Get())));
    // The key was added as the default one, and the clone has to carry that over along with the
    // result.
    EXPECT_TRUE(remapped->IsDefaultKey(Text("a")));
    EXPECT_FALSE(remapped->Lookup(Text("gone"), out, false)) << "a picture with no counterpart";
    // The map from before the remapping still gives the first picture, so the clone shares no
    // entries with it.
    ASSERT_TRUE(pictures->Lookup(Text("a"), out, false));
    EXPECT_EQ(out.GetObject(), static_cast<XObj*>(static_cast<CDataCached*>(photo.Get())));
}

namespace {

// A user locale that writes decimals with a comma and dates as day.month.year.
class CCommaLocale final : public CObj, public qvtest::CLocaleInfoStub {
public:
    // The German locale reads "1,5" as 1.5 and rejects "1.5x". The result is reported through ok,
    // because a failed read gives 0, which is also a valid number.
    bool ParseAmount(const QString& text, double& out, const CAmountStyle*) override
    {
        bool ok = false;
        out = QLocale(QLocale::German).toDouble(text.trimmed(), &ok);
        return ok;
    }
    bool ParseMoneyWithStyle(const QString& text, int64_t& out, const CMoneyStyle*) override
    {
        double number = 0;
        if (!ParseAmount(text, number, nullptr)) {
            return false;
        }
        // Amounts count ten-thousandths of a unit, so "3,25" becomes 32500.
        out = static_cast<int64_t>(number * 10000);
        return true;
    }
    // Texts "pic:NAME" name pictures at the example address; nothing else does.
    int32_t ResolveLinkTarget(const QString& text, QString& out) override
    {
        out.clear();
        if (!text.startsWith(QStringLiteral("pic:"))) {
            return 0;
        }
        // Skips the four characters of "pic:", so "pic:ann.jpg" keeps just the file name.
        out = QStringLiteral("https://example.com/") + text.mid(4);
        return CPictureUrl::kKindUrl;
    }
    bool ParseDate(const QString& text, double& out) override
    {
        const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
        // Dates are days counted from 30 December 1899, so 01.01.1900 gives 2. For an invalid date
        // Qt's daysTo gives 0, and the return value tells the two apart.
        out = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
        return date.isValid();
    }
};

}  // namespace

TEST_F(FieldDefTest, TypedInTextsAreReadInTheUsersLocale)
{
    // The locale has to be in place before the first conversion, since the conversions find it
    // through the field's project.
    m_fieldHost->m_locale = XPtr<XLocaleInfo>(new CCommaLocale);
    CFieldDef* field = MakeField();
    ASSERT_NE(field, nullptr);

    XVariant number = Text("1,5");
    ASSERT_TRUE(ToNumber(number, field));
    EXPECT_DOUBLE_EQ(number.GetDouble(), 1.5);
    XVariant money = Text("3,25");
    ASSERT_TRUE(ToMoney(money, nullptr, m_project.Get()));
    EXPECT_EQ(money.GetAmount(), 32500);
    XVariant date = Text("01.01.1900");
    ASSERT_TRUE(ToDate(date, field));
    EXPECT_DOUBLE_EQ(date.GetDouble(), 2.0);
    XVariant plain = Text("1.5x");
    EXPECT_FALSE(ToNumber(plain, field));
    // A failed conversion also empties the value, so the typed text cannot be read from it
    // afterwards.
    EXPECT_EQ(plain.Kind(), kVarEmpty);

    // The locale service also says which texts name pictures.
    XVariant picture = Text("pic:ann.jpg");
    // Success replaces the text in the variant with a picture object, which the cast below takes
    // out.
    ASSERT_TRUE(ToObject(picture, field));
    auto* shared = dynamic_cast<CPictureUrl*>(picture.GetObject());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->name, QStringLiteral("https://example.com/ann.jpg"));
    XVariant path = Text("/photos/ann.png");
    EXPECT_FALSE(ToObject(path, field)) << "the service does not take it for a picture";

    // Without a project, texts are read in the plain forms.
    XVariant c = Text("1.5");
    ASSERT_TRUE(ToNumber(c, nullptr));
    EXPECT_DOUBLE_EQ(c.GetDouble(), 1.5);
    XVariant comma = Text("1,5");
    // The plain form has no decimal comma, so a text that was read above with the field is refused
    // without one.
    EXPECT_FALSE(ToNumber(comma, nullptr));
}
