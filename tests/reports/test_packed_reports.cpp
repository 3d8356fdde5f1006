/*
 * Tests how reports are packed into a binary list and read back, together with the criteria trees
 * and text styles inside them. The fixture gives a project the fields 1 to 3; tests then pack a
 * report built in that project, or lay out bytes by hand and unpack them. Packing measures first
 * and then writes into a buffer of that size, so the two steps must agree to the byte. The
 * hand-built bytes also spell out how the layout differs between versions. A damaged report must
 * cost no more than itself: its neighbours in the list still have to be read.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ReportFixture.h"
#include "TestFiles.h"
#include "core/LocaleInfoStub.h"
#include "core/StructureValues.h"
#include "expressions/ExprCodes.h"
#include "expressions/ExprNodes.h"
#include "expressions/IFieldMap.h"
#include "reports/CReportCriteriaPacker.h"
#include "reports/CReportWrap.h"
#include "reports/LogFontBytes.h"
#include "reports/PackedReports.h"
#include "styles/CReportStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

using expression::XExprPtr;

// Stores every field under its own id but those it is told to leave out.
class CPackedFieldMap final : public expression::IFieldMap {
public:
    // A result of -1 marks a field as not storable: levels, columns and sort keys on it are
    // dropped, while a criteria that uses it keeps the whole report from being written. Returning
    // the id unchanged lets the tests foretell the packed bytes, so field 1 appears as 01 00 00
    // 00.
    int32_t GetFieldId(XChFieldDef* field) override
    {
        if (!field || m_unknown.count(field->GetId()) != 0) {
            return -1;
        }
        return field->GetId();
    }
    // Empty at first, so that fields 1 to 3 can be stored. A test has to fill it before it
    // measures or packs.
    std::set<int32_t> m_unknown;
};

// Dates as a recognisable short-date text.
class CPackedLocale final : public CObj, public CLocaleInfoStub {
public:
    void FormatDate(QString& out, double date, const QString& pattern) override
    {
        // Text comes out for an empty pattern alone, so a caller that passed some other pattern
        // would get an empty string and miss the expected bytes. The date 2 gives "short:2".
        out = pattern.isEmpty() ? QStringLiteral("short:%1").arg(date) : QString();
    }
};

// Little-endian bytes built by hand.
class CPackedBytes {
public:
    // Takes 64 bits so that tags above the signed 32-bit range and negative ids both pass without
    // a narrowing conversion; the low four bytes are kept. 0xFD0100FD becomes FD 00 01 FD, and -1
    // becomes FF FF FF FF.
    CPackedBytes& Int32(int64_t value)
    {
        for (int i = 0; i < 4; ++i) {
            // The cast to unsigned comes before the shift so that a negative value is shifted as a
            // plain bit pattern.
            m_bytes.push_back(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    // Used for the type of a constant and for its characters, which are 16 bits wide: '%' becomes
    // 25 00.
    CPackedBytes& Int16(int32_t value)
    {
        m_bytes.push_back(static_cast<char>(value & 0xFF));
        m_bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
        return *this;
    }
    CPackedBytes& Byte(int value)
    {
        m_bytes.push_back(static_cast<char>(value));
        return *this;
    }
    // Appends the bytes as they are, with neither a length nor a terminator; a caller that needs a
    // length writes it first.
    CPackedBytes& Bytes(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // A version tag and, from version 1, the name.
    CPackedBytes& Head(int version, const QByteArray& name)
    {
        // The version sits in the second byte of the tag: version 6 gives 0xFE0106FE, stored as FE
        // 06 01 FE.
        Int32(0xFE0100FE + 0x100 * version);
        // A version 0 report has no room for a name, so the name argument is ignored there. From
        // version 1 the name follows its length in bytes and has no terminating zero.
        if (version >= 1) {
            Int32(name.size()).Bytes(name);
        }
        return *this;
    }
    // No levels, columns, keys or criteria, and the summary entry of the whole report.
    CPackedBytes& EmptyBody(int version)
    {
        // The order is fixed: levels, columns, sort keys, then the criteria, where a single 0
        // stands for no tree at all.
        Int32(0).Int32(0).Int32(0).Int32(0);
        // One summary entry follows, for id -1, which is the level of the whole report and is not
        // counted among the levels above.
        Int32(1).Int32(-1);
        // Each of the four summary kinds has a count of summed fields, here 0, and from version 2
        // one more byte. That makes 16 bytes for version 1 and 20 for version 2.
        for (int kind = 0; kind < 4; ++kind) {
            Int32(0);
            if (version >= 2) {
                Byte(1);
            }
        }
        // Version 3 adds five more bytes to the entry. The body is thus 16 + 8 + 16 + 2 = 42 bytes
        // in version 1 and 16 + 8 + 20 + 5 + 2 = 51 in version 3.
        if (version >= 3) {
            Int32(0).Byte(1);
        }
        return Byte(1).Byte(0);
    }
    const QByteArray& Get() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Frames hand-built reports as a list: tag, number of reports, then each report behind its size in
// bytes. The size is taken from the bytes given, so a report that is broken inside still has a
// correct frame and the reader can find the next one.
QByteArray PackedList(const std::vector<QByteArray>& reports)
{
    CPackedBytes list;
    list.Int32(0xFD0100FD).Int32(static_cast<int64_t>(reports.size()));
    for (const QByteArray& report : reports) {
        list.Int32(report.size()).Bytes(report);
    }
    return list.Get();
}

// Holds the project under test with its three fields, plus helpers to pack and unpack single
// criteria trees without a report around them.
class PackedReportTest : public ReportTest {
protected:
    PackedReportTest()
    {
        // 1 and 3 are text fields, 2 a number field.
        for (int32_t id : {1, 2, 3}) {
            // The two types matter beyond the criteria: a column on the number field reads back
            // with another alignment than one on a text field.
            AddField(id, id == 2 ? 4 : 1);
        }
    }

    XPtr<XObj> Field(int32_t id)
    {
        // The lookup's result is not checked, so callers should ask for the ids 1 to 3 that the
        // constructor has added.
        XPtr<XChFieldDef> field;
        m_project->FindFieldDef(id, &field);
        return XPtr<XObj>(field.Root());
    }
    // Lists the reports in the order the project's iterator gives them, which the tests rely on
    // when they index the result. The pointers are raw and hold no reference, so the project has
    // to outlive them.
    std::vector<CReport*> Reports(CProject& project)
    {
        std::vector<CReport*> reports;
        XPtr<XIterator> all;
        project.GetReports(&all);
        for (const XPtr<XObj>& report : ItemsOf(all.Get())) {
            reports.push_back(dynamic_cast<CReport*>(report->AsDataObject()));
        }
        return reports;
    }
    // A project with the same fields, to read packed lists into.
    XPtr<CProject> OtherProject()
    {
        // The ids and types must match those of the constructor, since packed reports refer to
        // their fields by id.
        XPtr<CProject> project = MakeProject();
        for (int32_t id : {1, 2, 3}) {
            auto* field = dynamic_cast<CTypedFakeFieldDef*>(Create(*project, kTypeFieldDef, id));
            field->m_type = id == 2 ? 4 : 1;
        }
        return project;
    }
    // Runs the measuring step alone, which is enough to see a tree refused: MeasureNode throws
    // CConvertReportError before anything is written.
    int32_t Measure(XExprPtr& root, CPackedFieldMap& map, XLocaleInfo* locale = nullptr)
    {
        CReportCriteriaPacker packer(locale, m_project.Get(), &map);
        return packer.MeasureNode(root, false);
    }
    // Packs one tree the way a report does it: measure, allocate just that many bytes, write. The
    // same packer must do both steps in this order, because the buffer's size comes from the
    // first. MeasureNode takes the root by reference and may replace it, so PackNode has to be
    // given the root as it stands afterwards.
    QByteArray Pack(XExprPtr& root, CPackedFieldMap& map, XLocaleInfo* locale = nullptr)
    {
        CReportCriteriaPacker packer(locale, m_project.Get(), &map);
        QByteArray bytes(packer.MeasureNode(root, false), '\0');
        auto* data = reinterpret_cast<uint8_t*>(bytes.data());
        CPackWriter writer(data, data + bytes.size());
        packer.PackNode(root.Get(), writer);
        // A position short of the end means that measuring counted more than was written. EXPECT
        // is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(writer.Position(), data + bytes.size());
        return bytes;
    }
    XExprPtr Unpack(const QByteArray& bytes)
    {
        // Reading needs neither a locale nor a field map: fields are looked up by id in the
        // project itself.
        CReportCriteriaPacker packer(nullptr, m_project.Get(), nullptr);
        CPackReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
        return packer.UnpackNode(reader);
    }
    // Builds "field, operator, constant", with the field on the left. The false keeps the constant
    // in its own type instead of turning it to text.
    static XExprPtr Compare(XObj* field, const XVariant& value, int32_t code)
    {
        return XExprPtr(
            new expression::CExprBinaryNode(new expression::CExprValueNode(field),
                                            new expression::CExprConstNode(value, false), code));
    }

    CPackedFieldMap m_map;
};

TEST_F(PackedReportTest, EmptyAndForeignListsChangeNothing)
{
    // Even with no reports there is a list of eight bytes: the tag FD 00 01 FD and a count of 0.
    EXPECT_EQ(PackReports(*m_project, m_map, nullptr), QByteArray::fromHex("fd0001fd00000000"));
    // The first byte is FE where the list's tag has FD. The count of 1 behind it must not be acted
    // on.
    const QByteArray foreign = QByteArray::fromHex("fe0001fd01000000");
    EXPECT_FALSE(UnpackReports(*m_project, foreign, nullptr, nullptr));
    // Two bytes end inside the tag, so there is nothing to compare in full and the list is refused
    // as well.
    EXPECT_FALSE(UnpackReports(*m_project, QByteArray("\xfd\x00", 2), nullptr, nullptr));
    EXPECT_TRUE(Reports(*m_project).empty());
}

TEST_F(PackedReportTest, MeasureIsWhatPackWrites)
{
    CReport* report = AddReport();
    {
        CSetUpScope setUp(*m_project);
        report->SetPropertyById(kPropIdName, u"R", 1);
    }
    CReportWrap wrap(*report, *m_project);
    const int32_t size = MeasureReport(wrap, m_map, nullptr);
    // The first seven terms are the tag, the name's length, the one letter "R" and four zero
    // counts for levels, columns, keys and criteria. The 35 equals what EmptyBody writes after
    // those counts from version 3: 8 + 20 + 5 + 2. The 276 is four times the 69 bytes of a text
    // style. In sum the report takes 337 bytes.
    EXPECT_EQ(size, 4 + 4 + 1 + 4 + 4 + 4 + 4 + 35 + 276 + 1);
    // Eight spare bytes of 0xAA stand behind the measured size. The writer is told to end before
    // them, and the first of them is checked later to show that nothing ran over.
    std::vector<uint8_t> bytes(static_cast<size_t>(size) + 8, 0xAA);
    CPackWriter writer(bytes.data(), bytes.data() + size);
    PackReport(writer, wrap, m_map, nullptr);
    EXPECT_EQ(writer.Position(), bytes.data() + size);
    EXPECT_EQ(bytes[static_cast<size_t>(size)], 0xAA);
    // The writer's own tag.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<uint8_t>{0xFE, 0x06, 0x01, 0xFE}));
}

TEST_F(PackedReportTest, TextStylesPackIntoSixtyNineBytes)
{
    CTextStyle style(CTextStyle::kAllFieldsMask);
    style.SetFaceName(u"Caf\u00E9");
    style.logFont.lfHeight = -11;
    style.logFont.lfWeight = 700;
    style.logFont.lfItalic = 1;
    style.color = 0x00332211;
    // The 69 bytes are 1 for the flag, 60 for the font, 4 for the colour and 4 more at the end.
    // Within the font, 28 bytes of numbers come before the face name.
    uint8_t bytes[kPackedTextStyleBytes] = {};
    CPackWriter writer(bytes, bytes + sizeof bytes);
    PackTextStyle(writer, style);
    EXPECT_EQ(bytes[0], 0);
    // The fourth letter of the face, index 3, fits in a single byte, so the name is stored with
    // 8-bit characters. The offset is the flag's one byte plus the font's 28 bytes of numbers.
    EXPECT_EQ(bytes[1 + 28 + 3], 0xE9);  // the face in the ANSI code page
    // The colour starts at 1 + 60 = 61 with its lowest byte, so 0x00332211 begins with 0x11.
    EXPECT_EQ(bytes[61], 0x11);
    EXPECT_EQ(std::vector<uint8_t>(bytes + 65, bytes + 69),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0}));

    CPackReader reader(bytes, sizeof bytes);
    // Starts with an empty mask, so that the 0xFF found below must come from the reading.
    CTextStyle read(0);
    UnpackTextStyle(reader, read);
    EXPECT_EQ(reader.Remaining(), 0);
    EXPECT_EQ(read.FaceName(), QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(read.logFont.lfHeight, -11);
    EXPECT_EQ(read.logFont.lfItalic, 1);
    EXPECT_EQ(read.color, 0x00332211u);
    EXPECT_EQ(read.logFont.lfOutPrecision, kOutPrecisionTrueTypeOnly);
    EXPECT_EQ(read.mask, 0xFFu);

    // Absent: one byte, the style kept.
    const uint8_t absent = 1;
    CPackReader one(&absent, 1);
    UnpackTextStyle(one, read);
    // The height is still -11 from the read before, which shows that an absent style leaves its
    // target alone. This check depends on reading into the same object.
    EXPECT_EQ(read.logFont.lfHeight, -11);
    // A height of 100 or more is no real font.
    bytes[1] = static_cast<uint8_t>(-120);
    CPackReader huge(bytes, sizeof bytes);
    UnpackTextStyle(huge, read);
    // The whole style falls back, not just its height: face, weight and colour are replaced too,
    // although their bytes were still good.
    EXPECT_EQ(read.FaceName(), QStringLiteral("Arial"));
    EXPECT_EQ(read.logFont.lfHeight, -12);
    EXPECT_EQ(read.logFont.lfWeight, 400);
    EXPECT_EQ(read.color, 0u);
    // Cut short after the flag: damage.
    CPackReader cut(bytes, 40);
    EXPECT_THROW(UnpackTextStyle(cut, read), CConvertReportError);
}

TEST_F(PackedReportTest, ReportsReadBackIntoAnotherProject)
{
    CReport* report = AddReport();
    {
        CDoingScope edit(m_project.Get());
        report->SetPropertyById(kPropIdName, u"Staff", 5);
        // The report's own level goes in between the two field levels on purpose; it must still
        // come out last when read back.
        for (int32_t id : {1, kReportLevelId, 2}) {
            XPtr<XChRepGroupItem> level;
            report->InsertGroupItem(id, level, nullptr);
            XPtr<XChRepSummary> summary;
            level->GetSummary(id == 2 ? kSummaryTotals : kSummaryAverage, summary);
            // The fields are linked as 3, then 1, and come back as 1, 3: the order of linking is
            // not kept.
            for (int32_t summed : {3, 1}) {
                summary.Root()->AsDataObject()->SetPropertyById(kStructureLink,
                                                                Field(summed)->AsDataObject(), 0);
            }
            XPropAuto<CPropT<CRepGroupStyle, kPropRepGroupStyle>> type(CRepGroupStyle::kMaskType);
            // Level 2 gets a type other than the rest so that the check after reading can tell
            // whether the type was carried for the right level.
            type.type = id == 2 ? 2 : 1;
            level.Root()->AsDataObject()->SetStyle(type);
        }
        for (int32_t id : {2, 3}) {
            XPtr<XChRepSelItem> column;
            report->InsertSelItem(id, column, nullptr);
            column.Root()->AsDataObject()->SetPropertyById(kPropIdName, u"Named", 5);
        }
        for (int32_t id : {3, 1}) {
            XPtr<XChRepSortItem> key;
            report->InsertSortItem(id, key, nullptr);
            // A sort key takes its direction through its name: a true value makes it descending.
            // Key 3 is therefore descending and key 1 ascending.
            key.Root()->AsDataObject()->SetName(XVariant::InitBool(id == 3));
        }
        XPropAuto<CPropT<CReportStyle, kPropReportStyle>> settings(CReportStyle::kMaskCriteria |
                                                                   CReportStyle::kMaskPercentage |
                                                                   CReportStyle::kMaskLandscape);
        // The tree is "field 1 contains ale AND NOT field 3 is hidden". It takes in a comparison,
        // a negation and a hidden test, so that several kinds of node pass through both the writer
        // and the reader.
        auto* contains = new expression::CExprBinaryNode(
            new expression::CExprValueNode(Field(1).Get()),
            new expression::CExprConstNode(XVariant::InitString(QStringLiteral("ale")), false),
            expression::kOpContains);
        auto* notHidden = new expression::CExprNotNode(
            new expression::CExprIsHiddenNode(Field(3).Get(), expression::kIsHidden));
        // The last argument, 1, joins the two sides with AND, as IsAnd confirms after the reading.
        settings.criteria = XPtr<CExpression>(
            new CExpression(new expression::CExprLogNode(contains, notHidden, 1), nullptr));
        settings.percentage = 1;
        settings.landscape = 1;
        report->SetStyle(settings);
        XPropAuto<CPropT<CTextStyle, kPropReportTextStyle1>> header(CTextStyle::kAllFieldsMask);
        // The current style has to be fetched before it is changed. The mask covers all fields, so
        // SetStyle writes the whole object back, and fields not touched here would otherwise lose
        // their values.
        report->GetStyle(header, 0);
        header.SetFaceName(u"Georgia");
        header.logFont.lfHeight = -14;
        header.logFont.lfUnderline = 1;
        header.color = 0x0000FF;
        report->SetStyle(header);
    }
    const QByteArray packed = PackReports(*m_project, m_map, nullptr);

    // A second project is used so that what is found there can have come from nowhere but the
    // packed bytes.
    XPtr<CProject> other = OtherProject();
    ASSERT_TRUE(UnpackReports(*other, packed, nullptr, nullptr));
    const std::vector<CReport*> read = Reports(*other);
    ASSERT_EQ(read.size(), 1u);
    CReport& copy = *read[0];
    EXPECT_EQ(copy.Name(), QStringLiteral("Staff"));
    std::vector<int32_t> levels;
    for (CRepGroupItem* level : copy.GroupItems().Items()) {
        levels.push_back(level->GetId());
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{1, 2, -1}));
    CRepGroupStyle type(CRepGroupStyle::kMaskType);
    copy.GroupItems().FindById(2)->GetGroupStyle(type);
    EXPECT_EQ(type.type, 2);
    XPtr<XChRepSummary> totals;
    ASSERT_TRUE(copy.GroupItems().FindById(2)->FindSummary(kSummaryTotals, totals));
    std::vector<int32_t> summed;
    for (CDataUnknown* field : dynamic_cast<CRepSummary*>(totals.Get())->Fields()) {
        summed.push_back(field->GetId());
    }
    EXPECT_EQ(summed, (std::vector<int32_t>{1, 3}));
    XPtr<XChRepSummary> whole;
    // Level -1 took the average in the loop above, as did level 1; totals went to level 2 alone.
    ASSERT_TRUE(copy.GroupItems().FindById(-1)->FindSummary(kSummaryAverage, whole));

    std::vector<int32_t> columns;
    for (CRepSelItem* column : copy.SelItems().Items()) {
        columns.push_back(column->GetId());
        // Column names are not carried.
        EXPECT_TRUE(column->Name().isEmpty());
        CTextStyle style(0);
        column->GetTextStyle(style);
        // Nothing above sets an alignment. Field 2 is the number field and its column gets 2,
        // while the column on text field 3 gets 0.
        EXPECT_EQ(style.align, column->GetId() == 2 ? 2 : 0);
    }
    EXPECT_EQ(columns, (std::vector<int32_t>{2, 3}));
    std::vector<std::pair<int32_t, bool>> keys;
    for (CRepSortItem* key : copy.SortItems().Items()) {
        keys.emplace_back(key->GetId(), key->IsDescending());
    }
    EXPECT_EQ(keys, (std::vector<std::pair<int32_t, bool>>{{3, true}, {1, false}}));

    CReportStyle settings(CReportStyle::kAllFieldsMask);
    ASSERT_TRUE(copy.GetReportStyle(settings));
    // Expand and the grid were not in the mask set on the source report, so these values are not
    // the test's own settings.
    EXPECT_EQ(settings.expand, 1);
    EXPECT_EQ(settings.percentage, 1);
    EXPECT_EQ(settings.landscape, 1);
    EXPECT_EQ(settings.showgrid, 1);
    EXPECT_EQ(settings.lolevel[0], 5);
    EXPECT_EQ(settings.lolevel[1], 0x00010001);
    EXPECT_EQ(settings.hilevel[0], 2);
    // The criteria mean the same: CONTAINS became LIKE with the pattern, IS HIDDEN stayed.
    ASSERT_TRUE(settings.criteria);
    expression::XExprPtr root;
    settings.criteria->GetRoot(root);
    // The tree keeps its shape, with the comparison on the left and the negation on the right, so
    // the casts below follow the order in which it was built.
    auto* both = dynamic_cast<expression::CExprLogNode*>(root.Get());
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(both->IsAnd());
    auto* like = dynamic_cast<expression::CExprBinaryNode*>(both->Left().Get());
    ASSERT_NE(like, nullptr);
    EXPECT_EQ(like->GetCode(), expression::kOpLike);
    EXPECT_EQ(dynamic_cast<expression::CExprConstNode*>(like->Right().Get())->GetValue().Text(),
              QStringLiteral("%ale%"));
    auto* negated = dynamic_cast<expression::CExprNotNode*>(both->Right().Get());
    ASSERT_NE(negated, nullptr);
    auto* hidden = dynamic_cast<expression::CExprIsHiddenNode*>(negated->Operand().Get());
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->GetTest(), expression::kIsHidden);

    CTextStyle header(0);
    copy.GetHeaderTextStyle(header);
    EXPECT_EQ(header.FaceName(), QStringLiteral("Georgia"));
    EXPECT_EQ(header.logFont.lfHeight, -14);
    EXPECT_EQ(header.logFont.lfUnderline, 1);
    EXPECT_EQ(header.color, 0x0000FFu);
}

TEST_F(PackedReportTest, FieldsTheMapDoesNotStoreAreLeftOut)
{
    CReport* report = AddReport();
    {
        CDoingScope edit(m_project.Get());
        for (int32_t id : {1, 2}) {
            XPtr<XChRepGroupItem> level;
            report->InsertGroupItem(id, level, nullptr);
            XPtr<XChRepSelItem> column;
            report->InsertSelItem(id, column, nullptr);
            XPtr<XChRepSortItem> key;
            report->InsertSortItem(id, key, nullptr);
        }
    }
    // From here the map answers -1 for field 2, while the project still has the field and the
    // report still uses it.
    m_map.m_unknown = {2};
    CReportWrap wrap(*report, *m_project);
    // The wrap is built without the map, so it is MeasureReport that removes the entries on field
    // 2 from it. After measuring, the wrap no longer mirrors the whole report, and the counts
    // below have to be read after this call.
    EXPECT_GT(MeasureReport(wrap, m_map, nullptr), 0);
    ASSERT_EQ(wrap.groups.size(), 1u);
    EXPECT_EQ(wrap.groups[0]->field->GetId(), 1);
    EXPECT_EQ(wrap.columns.size(), 1u);
    EXPECT_EQ(wrap.sortKeys.size(), 1u);

    // A criteria field the map does not know makes the report impossible to write.
    {
        CSetUpScope setUp(*m_project);
        XPropAuto<CPropT<CReportStyle, kPropReportStyle>> settings(CReportStyle::kMaskCriteria);
        settings.criteria = XPtr<CExpression>(new CExpression(
            Compare(Field(2).Get(), XVariant::InitString(QStringLiteral("x")), expression::kOpEqual)
                .Get(),
            nullptr));
        report->SetStyle(settings);
    }
    // The result is still a valid list. Its count is 0 and not 1, since it tells how many reports
    // were written, not how many the project has.
    EXPECT_EQ(PackReports(*m_project, m_map, nullptr), QByteArray::fromHex("fd0001fd00000000"));
}

TEST_F(PackedReportTest, ADamagedReportIsPassedOver)
{
    CPackedBytes first;
    first.Head(1, "First").EmptyBody(1);
    CPackedBytes third;
    third.Head(1, "Third").EmptyBody(1);
    CPackedBytes second;
    // After the name come two counts and then nothing, although the criteria and the summary entry
    // are still due. The frame's size is right, so the reader can step from here to the third
    // report.
    second.Head(1, "Second").Int32(0).Int32(0);  // ends early inside its size
    UnpackReports(*m_project, PackedList({first.Get(), second.Get(), third.Get()}), nullptr,
                  nullptr);
    std::vector<QString> names;
    for (CReport* report : Reports(*m_project)) {
        names.push_back(report->Name());
    }
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("First"), QStringLiteral("Third")}));

    // A frame whose size runs past the list ends it; what was read stays.
    QByteArray list = PackedList({first.Get(), third.Get()});
    // The last frame now announces three bytes more than remain, so it must not be read even in
    // part.
    list.chop(3);
    UnpackReports(*m_project, list, nullptr, nullptr);
    // First and Third are still there from the list before, and First is read once more as a
    // further report: 2 + 1 = 3.
    EXPECT_EQ(Reports(*m_project).size(), 3u);
}

TEST_F(PackedReportTest, ReportsThatDoNotReadAreAbandoned)
{
    // Each entry breaks one rule of the layout. By the formula in Head, 0xFE0107FE would be
    // version 7, one above the 6 that the writer uses. The text constant has its type 8 and an 'a'
    // but no closing 16-bit zero before the frame ends. The last entry follows EmptyBody for
    // version 3 up to the added count, where 0x40000001 stands instead of 0 and nothing comes
    // after it.
    struct {
        const char* what;
        QByteArray bytes;
    } const cases[] = {
        {"group type 3", CPackedBytes().Head(4, "X").Int32(1).Int32(1).Byte(1).Int32(3).Get()},
        {"empty name", CPackedBytes().Head(1, "").EmptyBody(1).Get()},
        {"unknown version", CPackedBytes().Int32(0xFE0107FE).EmptyBody(1).Get()},
        {"negative count", CPackedBytes().Head(1, "X").Int32(-1).Get()},
        {"text without its end",
         CPackedBytes().Head(1, "X").Int32(0).Int32(0).Int32(0).Int32(5).Int16(8).Int16('a').Get()},
        {"summary tail too long", CPackedBytes()
                                      .Head(3, "X")
                                      .Int32(0)
                                      .Int32(0)
                                      .Int32(0)
                                      .Int32(0)
                                      .Int32(1)
                                      .Int32(-1)
                                      .Int32(0)
                                      .Byte(1)
                                      .Int32(0)
                                      .Byte(1)
                                      .Int32(0)
                                      .Byte(1)
                                      .Int32(0)
                                      .Byte(1)
                                      .Int32(0x40000001)
                                      .Get()},
    };
    for (const auto& c : cases) {
        UnpackReports(*m_project, PackedList({c.bytes}), nullptr, nullptr);
        // The same project serves for the whole table, so a half-built report left behind by one
        // case would show up at once, under that case's label.
        EXPECT_TRUE(Reports(*m_project).empty()) << c.what;
    }
    // Nesting deeper than the reader allows.
    CPackedBytes deep;
    deep.Head(1, "X").Int32(0).Int32(0).Int32(0);
    // Each 2 opens one more node inside the one before, and the 0 after the loop ends the
    // innermost. The depth of 300 has to stay above the reader's limit for this test to mean
    // anything.
    for (int i = 0; i < 300; ++i) {
        deep.Int32(2);
    }
    deep.Int32(0);
    UnpackReports(*m_project, PackedList({deep.Get()}), nullptr, nullptr);
    EXPECT_TRUE(Reports(*m_project).empty());
}

// A level or column repeated on a field counts once, where it last stands; summaries go to
// the last level of their field.
TEST_F(PackedReportTest, RepeatedFieldsKeepTheirLastEntry)
{
    CPackedBytes report;
    // Three levels on the fields 1, 2 and 1 again. The first entry for 1 gives way to the last,
    // which leaves 2, 1.
    report.Head(1, "D").Int32(3).Int32(1).Int32(2).Int32(1);
    // Two columns, both on field 3, then no sort keys and no criteria.
    report.Int32(2).Int32(3).Int32(3).Int32(0).Int32(0);
    // Two summary entries follow. The first is for level 1: its first kind, the totals, sums one
    // field, field 2, and the other three kinds are empty. Version 1 has no extra byte after each
    // count.
    report.Int32(2).Int32(1).Int32(1).Int32(2).Int32(0).Int32(0).Int32(0);
    // The second entry is for the whole report and sums nothing. Its level turns up as -1 at the
    // end of the list although the levels above do not name it.
    report.Int32(-1).Int32(0).Int32(0).Int32(0).Int32(0).Byte(1).Byte(0);
    UnpackReports(*m_project, PackedList({report.Get()}), nullptr, nullptr);
    const std::vector<CReport*> reports = Reports(*m_project);
    ASSERT_EQ(reports.size(), 1u);
    std::vector<int32_t> levels;
    for (CRepGroupItem* level : reports[0]->GroupItems().Items()) {
        levels.push_back(level->GetId());
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{2, 1, -1}));
    EXPECT_EQ(reports[0]->SelItems().Size(), 1u);
    XPtr<XChRepSummary> totals;
    ASSERT_TRUE(reports[0]->GroupItems().FindById(1)->FindSummary(kSummaryTotals, totals));
    ASSERT_EQ(dynamic_cast<CRepSummary*>(totals.Get())->Fields().size(), 1u);
    EXPECT_EQ(dynamic_cast<CRepSummary*>(totals.Get())->Fields()[0]->GetId(), 2);
}

TEST_F(PackedReportTest, OlderVersionsTakeTheDefaultsOfANewReport)
{
    {
        CSetUpScope setUp(*m_project);
        AddReport(1);  // "Report1"
    }
    CPackedBytes unnamed;
    // Version 0 stores no name, so the reader has to make one up. The same bytes are used twice to
    // see that it finds a new name for the second.
    unnamed.Head(0, "").EmptyBody(0);
    CPackedBytes plain;
    plain.Head(1, "Report1").EmptyBody(1);
    UnpackReports(*m_project, PackedList({unnamed.Get(), plain.Get(), unnamed.Get()}), nullptr,
                  nullptr);
    const std::vector<CReport*> reports = Reports(*m_project);
    // The report that was there before plus the three from the list, which follow it in the order
    // of the list.
    ASSERT_EQ(reports.size(), 4u);
    // "Report1" is taken by the first report, so the unnamed one gets 2. By the time the last one
    // is read, 1 and 2 are both in use and it gets 3.
    EXPECT_EQ(reports[1]->Name(), QStringLiteral("Report2"));
    // A name already taken makes a further report of that name.
    EXPECT_EQ(reports[2]->Name(), QStringLiteral("Report1"));
    EXPECT_EQ(reports[3]->Name(), QStringLiteral("Report3"));
    CTextStyle column(0);
    reports[2]->GetColumnTextStyle(column);
    // A version 1 body is far too short to hold a font, so the face and the height come from the
    // defaults.
    EXPECT_EQ(column.FaceName(), QStringLiteral("Verdana"));
    EXPECT_EQ(column.logFont.lfHeight, -8);
    CReportStyle settings(CReportStyle::kMaskLandscape | CReportStyle::kMaskPaper);
    reports[2]->GetReportStyle(settings);
    EXPECT_EQ(settings.landscape, 0);
    EXPECT_EQ(settings.showgrid, 1);
}

TEST_F(PackedReportTest, CriteriaTakePackableForms)
{
    XPtr<CPackedLocale> locale(new CPackedLocale);
    {
        // CONTAINS is LIKE with the pattern in "%".
        XExprPtr root = Compare(Field(1).Get(), XVariant::InitString(QStringLiteral("ale")),
                                expression::kOpContains);
        // In order: 3 for a comparison, 6 for LIKE, 4 and 1 for field 1, 5 for a constant, 8 for
        // text, then the characters "%ale%" and a closing zero, 16 bits each.
        EXPECT_EQ(Pack(root, m_map), CPackedBytes()
                                         .Int32(3)
                                         .Int32(6)
                                         .Int32(4)
                                         .Int32(1)
                                         .Int32(5)
                                         .Int16(8)
                                         .Int16('%')
                                         .Int16('a')
                                         .Int16('l')
                                         .Int16('e')
                                         .Int16('%')
                                         .Int16(0)
                                         .Get());
    }
    {
        // IS EMPTY is = with the empty text, IS NOT EMPTY <>.
        for (const auto& [test, code] :
             {std::pair{expression::kIsEmpty, 0}, std::pair{expression::kIsNotEmpty, 1}}) {
            // The empty text is type 8 followed at once by its closing zero. The test itself is
            // not stored, so on reading it is a plain comparison.
            XExprPtr root(new expression::CExprIsHiddenNode(Field(3).Get(), test));
            EXPECT_EQ(Pack(root, m_map), CPackedBytes()
                                             .Int32(3)
                                             .Int32(code)
                                             .Int32(4)
                                             .Int32(3)
                                             .Int32(5)
                                             .Int16(8)
                                             .Int16(0)
                                             .Get());
        }
    }
    // The compared bytes start after the four bytes of the tag and so begin with the type: 5 for a
    // double, 8 for text, 11 for a boolean of one byte. A boolean marked as text is written out as
    // FALSE, a date as the text the locale makes of it, and an empty value as empty text.
    struct {
        const char* what;
        XVariant value;
        bool asText;
        QByteArray written;  // after the tag and the type
    } const constants[] = {
        {"amount", XVariant::InitAmount(15000), false, CPackedBytes().Int16(5).Get()},
        {"integer", XVariant::InitInt(7), false, CPackedBytes().Int16(5).Get()},
        {"boolean", XVariant::InitBool(true), false, CPackedBytes().Int16(11).Byte(1).Get()},
        {"boolean as text", XVariant::InitBool(false), true,
         CPackedBytes()
             .Int16(8)
             .Int16('F')
             .Int16('A')
             .Int16('L')
             .Int16('S')
             .Int16('E')
             .Int16(0)
             .Get()},
        {"date", XVariant::InitTypedDouble(2, kVarDate), false,
         CPackedBytes()
             .Int16(8)
             .Int16('s')
             .Int16('h')
             .Int16('o')
             .Int16('r')
             .Int16('t')
             .Int16(':')
             .Int16('2')
             .Int16(0)
             .Get()},
        {"empty", XVariant(), false, CPackedBytes().Int16(8).Int16(0).Get()},
    };
    for (const auto& c : constants) {
        XExprPtr root(new expression::CExprConstNode(c.value, c.asText));
        const QByteArray bytes = Pack(root, m_map, locale.Get());
        // Four bytes of tag and two of type are the least a constant can have; without them the
        // reads below would leave the array.
        ASSERT_GE(bytes.size(), 6) << c.what;
        EXPECT_EQ(bytes.mid(4, c.written.size()), c.written) << c.what;
        if (c.value.Kind() == kVarAmount || c.value.Kind() == kVarInt) {
            double number = 0;
            // The double starts at 4 + 2 = 6, which is not aligned for it, hence the copy instead
            // of a cast.
            std::memcpy(&number, bytes.constData() + 6, sizeof number);
            // An amount counts ten-thousandths, so 15000 is written as 1.5, while the integer 7
            // becomes 7.0.
            EXPECT_EQ(number, c.value.Kind() == kVarAmount ? 1.5 : 7.0) << c.what;
            // Numbers read back as doubles.
            const XExprPtr read = Unpack(bytes);
            auto* constant = dynamic_cast<expression::CExprConstNode*>(read.Get());
            ASSERT_NE(constant, nullptr);
            // The way back is not exact in type: both amounts and integers return as plain
            // numbers, though with the same value.
            EXPECT_EQ(constant->GetValue().Kind(), kVarNumber);
        }
    }
    // Forms the list cannot hold.
    XExprPtr sum(new expression::CExprBinaryNode(
        new expression::CExprBinaryNode(new expression::CExprValueNode(Field(2).Get()),
                                        new expression::CExprConstNode(XVariant::InitInt(1), false),
                                        expression::kOpPlus),
        new expression::CExprConstNode(XVariant::InitInt(3), false), expression::kOpGreater));
    // The left side is the calculation "field 2 + 1", not a field by itself.
    EXPECT_THROW(Measure(sum, m_map), CConvertReportError);
    XExprPtr fieldPattern(new expression::CExprBinaryNode(
        new expression::CExprValueNode(Field(1).Get()),
        new expression::CExprValueNode(Field(3).Get()), expression::kOpContains));
    // CONTAINS is stored by putting "%" around the text, which cannot be done when the pattern is
    // another field.
    EXPECT_THROW(Measure(fieldPattern, m_map), CConvertReportError);

    // No root is the single 0 and reads as none; operator 11 reads as TRUE.
    XExprPtr none;
    EXPECT_EQ(Pack(none, m_map), QByteArray::fromHex("00000000"));
    EXPECT_FALSE(Unpack(QByteArray::fromHex("00000000")));
    const XExprPtr eleven =
        Unpack(CPackedBytes().Int32(3).Int32(11).Int32(4).Int32(1).Int32(4).Int32(2).Get());
    // The two operands, fields 1 and 2, disappear along with the operator: a single constant
    // stands for the whole comparison.
    auto* truth = dynamic_cast<expression::CExprConstNode*>(eleven.Get());
    ASSERT_NE(truth, nullptr);
    EXPECT_TRUE(truth->GetValue().GetBool());
    // A hidden test of a field the project lacks is TRUE; flag 1 reads back as IS HIDDEN.
    const XExprPtr missing = Unpack(CPackedBytes().Int32(6).Byte(1).Int32(99).Get());
    // Field 99 does not exist here, yet the reading goes on. TRUE changes nothing when joined to
    // other conditions by AND.
    EXPECT_NE(dynamic_cast<expression::CExprConstNode*>(missing.Get()), nullptr);
    const XExprPtr hidden = Unpack(CPackedBytes().Int32(6).Byte(1).Int32(3).Get());
    ASSERT_NE(dynamic_cast<expression::CExprIsHiddenNode*>(hidden.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<expression::CExprIsHiddenNode*>(hidden.Get())->GetTest(),
              expression::kIsHidden);
    // A 64-bit integer reads as the number of its value.
    const XExprPtr big = Unpack(CPackedBytes().Int32(5).Int16(20).Int32(5).Int32(1).Get());
    // The low half comes first: 5 + 1 * 4294967296 = 4294967301.
    ASSERT_NE(dynamic_cast<expression::CExprConstNode*>(big.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<expression::CExprConstNode*>(big.Get())->GetValue().GetDouble(),
              4294967301.0);
}

TEST_F(PackedReportTest, WrappersApplyThroughTheProjectsCommands)
{
    CReport* report = AddReport();
    {
        CDoingScope edit(m_project.Get());
        for (int32_t id : {1, kReportLevelId, 2}) {
            XPtr<XChRepGroupItem> level;
            report->InsertGroupItem(id, level, nullptr);
        }
        for (int32_t id : {1, 2, 3}) {
            XPtr<XChRepSortItem> key;
            report->InsertSortItem(id, key, nullptr);
        }
        XPtr<XChRepSelItem> column;
        report->InsertSelItem(3, column, nullptr);
        column.Root()->AsDataObject()->SetPropertyById(kPropIdName, u"Pay", 3);
        XPtr<XChRepSummary> summary;
        // The summary has fields 1 and 3 at first, so that applying a wrap with field 3 alone must
        // take a field away.
        report->GroupItems().FindById(2)->GetSummary(kSummaryMinimum, summary);
        for (int32_t id : {1, 3}) {
            summary.Root()->AsDataObject()->SetPropertyById(kStructureLink,
                                                            Field(id)->AsDataObject(), 0);
        }
    }
    XPtr<CReportWrap> wrap(new CReportWrap(*report, *m_project));
    // The report has three levels, but the wrap keeps the one of the whole report apart in
    // reportGroup, so two remain here.
    ASSERT_EQ(wrap->groups.size(), 2u);
    EXPECT_EQ(wrap->groups[0]->field->GetId(), 1);
    EXPECT_EQ(wrap->groups[1]->field->GetId(), 2);
    ASSERT_TRUE(wrap->reportGroup);

    // Fewer keys, an unnamed column, a summary of one field.
    wrap->sortKeys.erase(wrap->sortKeys.begin());
    std::swap(wrap->sortKeys[0], wrap->sortKeys[1]);
    EXPECT_EQ(wrap->columns[0].name, QStringLiteral("Pay"));
    wrap->columns[0].name.clear();
    XPtr<XChFieldDef> three;
    m_project->FindFieldDef(3, &three);
    // Replaces the whole set of summed fields, entered by field id. So far this changes the wrap
    // alone; the report stays as it is until the wrap is applied.
    wrap->groups[1]->blocks[kSummaryMinimum].fields = {{3, three}};
    {
        CDoingScope edit(m_project.Get());
        // The checks below go on using the report pointer from the top, so applying has to change
        // that same report and not put another in its place.
        ASSERT_TRUE(wrap->ApplyToProject(*m_project));
    }
    std::vector<int32_t> levels;
    for (CRepGroupItem* level : report->GroupItems().Items()) {
        levels.push_back(level->GetId());
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{1, 2, -1}));
    std::vector<int32_t> keys;
    for (CRepSortItem* key : report->SortItems().Items()) {
        keys.push_back(key->GetId());
    }
    EXPECT_EQ(keys, (std::vector<int32_t>{3, 2}));
    EXPECT_TRUE(report->SelItems().Front()->Name().isEmpty());
    XPtr<XChRepSummary> minimum;
    report->GroupItems().FindById(2)->FindSummary(kSummaryMinimum, minimum);
    std::vector<int32_t> summed;
    for (CDataUnknown* field : dynamic_cast<CRepSummary*>(minimum.Get())->Fields()) {
        summed.push_back(field->GetId());
    }
    EXPECT_EQ(summed, (std::vector<int32_t>{3}));

    // The first free "Report%d".
    {
        CSetUpScope setUp(*m_project);
        // With 3 and 1 in use, the next name must fill the gap at 2 and not go on to 4.
        report->SetPropertyById(kPropIdName, u"Report3", 7);
        AddReport(2);  // "Report1"
    }
    EXPECT_EQ(CReportWrap(*m_project, QString()).name, QStringLiteral("Report2"));
}

// The seed corpus of the packed-list fuzz target is what the writer makes of a few projects
// over the fields 1 to 3. QV_WRITE_FUZZ_SEEDS=1 writes it anew; every run reads it back.
TEST_F(PackedReportTest, FuzzSeedsAreWhatTheWriterMakes)
{
    // cleanPath resolves the ".." parts and drops a trailing slash, so the slash is added
    // afterwards for joining the file names.
    const QString folder =
        QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../fuzz/corpus/packed_reports")) + u'/';
    struct SSeed {
        const char* name;
        QByteArray bytes;
        size_t reports;
    };
    // The seeds are taken from one project as it grows, so the order of the steps decides their
    // content: no report, then one, then two. The last number in each is how many reports must be
    // read from it.
    std::vector<SSeed> seeds;
    seeds.push_back({"empty.bin", PackReports(*m_project, m_map, nullptr), 0});
    CReport* report = AddReport();
    {
        CDoingScope edit(m_project.Get());
        report->SetPropertyById(kPropIdName, u"Staff", 5);
        for (int32_t id : {1, 2}) {
            XPtr<XChRepGroupItem> level;
            report->InsertGroupItem(id, level, nullptr);
            XPtr<XChRepSummary> summary;
            level->GetSummary(kSummaryTotals, summary);
            summary.Root()->AsDataObject()->SetPropertyById(kStructureLink,
                                                            Field(3)->AsDataObject(), 0);
            XPtr<XChRepSelItem> column;
            report->InsertSelItem(id + 1, column, nullptr);
            XPtr<XChRepSortItem> key;
            report->InsertSortItem(id, key, nullptr);
        }
        XPtr<XChRepGroupItem> whole;
        report->InsertGroupItem(kReportLevelId, whole, nullptr);
        XPropAuto<CPropT<CReportStyle, kPropReportStyle>> settings(CReportStyle::kMaskCriteria);
        // The criteria is "(field 1 is not empty, field 2 is hidden) AND field 2 >= 7", with the
        // inner pair joined by the other connective, 0. This puts nested joins, a hidden test and
        // a number into the corpus.
        auto* notEmpty = new expression::CExprIsHiddenNode(Field(1).Get(), expression::kIsNotEmpty);
        auto* hidden = new expression::CExprIsHiddenNode(Field(2).Get(), expression::kIsHidden);
        const XExprPtr range =
            Compare(Field(2).Get(), XVariant::InitInt(7), expression::kOpGreaterEqual);
        settings.criteria = XPtr<CExpression>(
            new CExpression(new expression::CExprLogNode(
                                new expression::CExprLogNode(notEmpty, hidden, 0), range.Get(), 1),
                            nullptr));
        report->SetStyle(settings);
    }
    const QByteArray one = PackReports(*m_project, m_map, nullptr);
    seeds.push_back({"one.bin", one, 1});
    // The first half of the list still announces one report, but its frame runs past the end, so
    // none is read.
    seeds.push_back({"cut.bin", one.left(one.size() / 2), 0});
    AddReport(2);
    seeds.push_back({"two.bin", PackReports(*m_project, m_map, nullptr), 2});

    // This asks whether the variable exists, not what it holds: even a value of 0 has the files
    // written.
    const bool write = qEnvironmentVariableIsSet("QV_WRITE_FUZZ_SEEDS");
    for (const SSeed& seed : seeds) {
        const QString path = folder + QString::fromLatin1(seed.name);
        if (write) {
            WriteFile(path, seed.bytes);
        }
        QFile file(path);
        // A file that is absent ends the test here, which is the case when a seed is added above
        // and the corpus has not been written since.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << seed.name;
        // A fresh project for each seed keeps the counts from adding up.
        XPtr<CProject> other = OtherProject();
        UnpackReports(*other, file.readAll(), nullptr, nullptr);
        EXPECT_EQ(Reports(*other).size(), seed.reports) << seed.name;
    }
}

}  // namespace
}  // namespace qvtest
