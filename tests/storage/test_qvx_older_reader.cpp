/*
 * Builds small project files of the oldest generation byte by byte, loads them into a project
 * through the QVX reader and checks the outcome. COlderData lays out the fields of a record,
 * COlderFile frames records and group marks into a stream, and the fixture's Load runs that stream
 * through the project's own load path. Results are seen from three sides: the state the reader
 * collected, the styles it sent, and what the fake rich-text service and host received. Load has
 * to run before the helpers that look at the reader or the sent styles.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "core/XCommand.h"
#include "definitions/CDesignItem.h"
#include "definitions/XChFieldDef.h"
#include "entities/CDrawing.h"
#include "entities/CSubChart.h"
#include "entities/FakeRichText.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "storage/CSerializer.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/StorageFakes.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/OlderReaderState.h"
#include "storage/zdx/CLoadStorage.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/CLSItemStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CSubTitleStyle.h"
#include "styles/ILSBoxLayout.h"
#include "styles/ILSLegacyCell.h"

namespace {

using OlderFileBytes = std::vector<uint8_t>;
using ywx::XPtr;

// A record stream of the oldest generation, written item by item as the framing lays it out.
class COlderFile {
public:
    // The check record keeps even the smallest file above the size a project file needs.
    COlderFile() : m_bytes{'U', 'O', 'C', 'F'}
    {
        // Mark 0x4001 opens the outermost group, which Finish closes with 0x6001. The groups in
        // the tests pair up the same way, an opening 0x40xx with a closing 0x60xx.
        Mark(0x4001);
        Record(0x0001, {4, 0, 0, 0});
    }
    COlderFile& Mark(uint16_t tag)
    {
        Word(tag);
        return *this;
    }
    // A record is its tag, a 16-bit length and the data, while a mark is a bare tag. The length is
    // cut to 16 bits, so data of 65536 bytes or more would not match its own length field.
    COlderFile& Record(uint16_t tag, const OlderFileBytes& data)
    {
        Word(tag);
        Word(static_cast<uint16_t>(data.size()));
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        return *this;
    }
    // Works on a copy, so the closing mark 0x6001, low byte first, does not land in the builder
    // itself.
    OlderFileBytes Finish() const
    {
        OlderFileBytes out = m_bytes;
        out.push_back(0x01);
        out.push_back(0x60);
        return out;
    }

private:
    void Word(uint16_t value)
    {
        m_bytes.push_back(static_cast<uint8_t>(value));
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    OlderFileBytes m_bytes;
};

// Little-endian fields of a record, in order.
class COlderData {
public:
    // Takes 32 bits and keeps the low 16. W32 relies on this for its halves: W32(0x00010002) gives
    // the bytes 02 00 01 00.
    COlderData& W16(uint32_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    COlderData& W32(uint32_t v)
    {
        W16(v & 0xFFFF);
        return W16(v >> 16);
    }
    // Adds the characters alone, with no length and no closing zero, so a text ends where its
    // record ends.
    COlderData& Bytes(const std::string& text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    COlderData& Zeros(size_t count)
    {
        m_bytes.resize(m_bytes.size() + count, 0);
        return *this;
    }
    // Sets a 16-bit or 32-bit field at an offset, growing the record as needed.
    COlderData& At16(size_t at, uint32_t v)
    {
        Grow(at + 2);
        m_bytes[at] = static_cast<uint8_t>(v);
        m_bytes[at + 1] = static_cast<uint8_t>(v >> 8);
        return *this;
    }
    COlderData& At32(size_t at, uint32_t v)
    {
        At16(at, v & 0xFFFF);
        return At16(at + 2, v >> 16);
    }
    // A record of the given length whose first word states it.
    static COlderData Stated(size_t length)
    {
        COlderData d;
        d.Grow(length);
        // The other bytes stay zero until At16 or At32 sets them. Text added with Bytes lands
        // behind the stated length, as the formula records need it.
        d.At16(0, static_cast<uint32_t>(length));
        return d;
    }
    operator OlderFileBytes() const { return m_bytes; }

private:
    // Lengthens but never shortens: a field set inside a Stated record keeps the record's size,
    // and one past the end adds zero bytes up to it.
    void Grow(size_t size)
    {
        if (m_bytes.size() < size) {
            m_bytes.resize(size, 0);
        }
    }
    OlderFileBytes m_bytes;
};

// One text property: its number, its value and the character position where it begins, 8 bytes in
// all.
OlderFileBytes StyleProperty(uint16_t property, uint32_t value, uint16_t run = 0)
{
    return COlderData().W16(property).W32(value).W16(run);
}

// A rich-text service that keeps the pieces of text appended to it with their faces.
class COlderRichText final : public qvtest::CFakeRichText {
public:
    // The returned byte count equals the number of characters, because Latin-1 maps one byte to
    // one character. One face is kept per call, so faces.size() tells into how many pieces the
    // text was split.
    int AppendMultiByteText(const QByteArray& text, const QString& face, uint8_t) override
    {
        m_text += QString::fromLatin1(text);
        faces.push_back(face);
        return static_cast<int>(text.size());
    }
    void SetSizeFrom(int position, int32_t size) override { sizes.emplace_back(position, size); }
    void GetRtf(ywx::CTextStyle& style, QString& text) override
    {
        CFakeRichText::GetRtf(style, text);
        rtf.push_back(text);
    }
    std::vector<QString> faces;
    std::vector<std::pair<int, int32_t>> sizes;
    std::vector<QString> rtf;
};

// A style the reader sent, copied when it was sent.
struct SOlderSent {
    int kind;
    XPtr<ywx::XProperty> property;
    ywx::XObj* target;

    SOlderSent(int k, ywx::XObj* sent, ywx::XObj* to) : kind(k), target(to)
    {
        // Cloned so that a later change to the sent property cannot alter what a test sees. The
        // target stays a bare pointer, which the fixture compares and does not follow.
        sent->AsProperty()->Clone(&property);
    }
};

// A host that keeps the report bytes it is handed.
class COlderReportHost final : public qvtest::CBareHost, public ywx::XDataSource {
public:
    int32_t GetAccessHandle() override { return qvtest::CFakeHost::kAccessHandle; }
    // One entry per call, so the number of entries tells how often the reader delivered reports.
    bool UnpackReports(ywx::XObj* project, const QByteArray& packed) override
    {
        reports.push_back(packed);
        return project != nullptr;
    }
    std::vector<QByteArray> reports;
};

class QvxOlderReaderTest : public ::testing::Test {
protected:
    QvxOlderReaderTest()
    {
        // The fake service goes in before the project exists, so that rich-text work reaches
        // m_richText from the start. The previous service is kept for the destructor.
        m_oldRichText = ywx::SetDrawingRichText(&m_richText);
        m_project = XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
        m_project->Attach();
    }
    ~QvxOlderReaderTest() override
    {
        // Reader and project are let go while the fake service is still installed, so nothing they
        // do while closing reaches the restored one.
        m_reader = nullptr;
        m_project = {};
        ywx::SetDrawingRichText(m_oldRichText);
    }

    // Reads the file into the project; the reader stays for a look at what it collected.
    int32_t Load(const OlderFileBytes& bytes)
    {
        // Sent styles are dropped per load, so counts speak of the latest file. The project, the
        // host's reports and the rich-text lists are kept, and a second load in a test starts with
        // what the first left there.
        m_sent.clear();
        // LoadFrom takes a plain callback with a context pointer, so the lambda cannot capture.
        // This struct carries the bytes in and the result and reader out; the result stays -1 when
        // reading never begins.
        struct SLoad {
            OlderFileBytes bytes;
            int32_t result = -1;
            XPtr<ywx::XDataReader> reader;
            std::vector<SOlderSent>* sent;
        } load{bytes, -1, {}, &m_sent};
        m_project->LoadFrom(
            [](ywx::XObj* project, void* context) {
                auto* load = static_cast<SLoad*>(context);
                auto* typed = ZD5::LoadTarget(project);
                // The source is a local of the callback, so the file must be read completely in
                // here. The reader outlives it and is used afterwards for its collected state.
                qvtest::CMemorySource source(load->bytes);
                XPtr<ywx::CReadFilter> filter(new ywx::CReadFilter(&source, 10));
                ywx::CSerializer registry;
                if (!typed || !QVX::CreateProjectReader(*filter, load->reader, -1, registry)) {
                    return false;
                }
                auto* reader = dynamic_cast<QVX::CReader*>(load->reader.Get());
                // Set before Read, so that styles are seen from the first record on. The observer
                // holds a pointer to m_sent, which outlasts the fixture's hold on the reader.
                reader->SetStyleObserver(
                    [sent = load->sent](ywx::XObj* property, ywx::XObj* target) {
                        sent->push_back({property->AsProperty()->GetPropId(), property, target});
                    });
                load->result = load->reader->Read(*typed);
                return load->result == 0;
            },
            &load);
        // Kept after a failed read too. If no reader could be created the pointer is empty, and
        // Older() must not be called.
        m_reader = XPtr<QVX::CReader>(dynamic_cast<QVX::CReader*>(load.reader.Get()));
        return load.result;
    }
    const QVX::COlderState& Older() { return m_reader->Older(); }

    XPtr<ywx::XChSubChart> SubChart()
    {
        XPtr<ywx::XChSubChart> subChart;
        m_project->GetMainSubChart(&subChart);
        return subChart;
    }
    // The page setup the last read sent to the sub-chart.
    ywx::CSubChartStyle SubChartStyle()
    {
        const auto sent =
            SentOf<ywx::CSubChartStyle, ywx::kPropSubChartStyle>(SubChart()->AsDataObject());
        return sent.empty() ? ywx::CSubChartStyle(0) : sent.back();
    }
    // The title heights sent to a title; -1 for none.
    double TitleValue(int kind)
    {
        XPtr<ywx::XChSubTitle> title;
        // A missing title gives -2, so an expected -1 shows that the title was found and no title
        // style was sent to it.
        if (!SubChart()->FindSubTitle(kind, title) || !title) {
            return -2;
        }
        const auto sent = SentOf<ywx::CSubTitleStyle, ywx::kPropSubTitleStyle>(title.Get());
        return sent.empty() ? -1 : sent.back().titleValue;
    }

    // The styles of one kind the last read sent to a target (any target when none is given).
    template <class T, int Kind>
    std::vector<T> SentOf(ywx::XObj* target = nullptr) const
    {
        // The kind is compared before the property is viewed as T, so T and Kind have to belong
        // together. Results keep the order of sending, which lets tests use back() for the last
        // one and fixed indexes for the others.
        std::vector<T> out;
        for (const SOlderSent& sent : m_sent) {
            if (sent.kind == Kind && (!target || sent.target == target)) {
                if (auto* record = ywx::PropertyOver<T>(sent.property.Get())) {
                    out.push_back(record->GetRecord());
                }
            }
        }
        return out;
    }

    std::vector<SOlderSent> m_sent;
    COlderRichText m_richText;
    ywx::XRichText* m_oldRichText = nullptr;
    XPtr<COlderReportHost> m_host{new COlderReportHost};
    XPtr<ywx::CProject> m_project;
    XPtr<QVX::CReader> m_reader;
};

// Until the box tree is read, a file of the oldest generation is not taken; what the passes
// built stays for these tests.
constexpr int32_t kOlderReadOk = ywx::kFileOk;

TEST_F(QvxOlderReaderTest, FontTableKeepsTheLastFaceAndStartsAsCalibri)
{
    // Id 3 comes twice and the later face stays; id 5 has just a charset record, so its face is
    // the default. Id 31 comes from another kind of group, 0x4019, but lands in the same table,
    // which makes three entries. Byte E9 is an e with an acute accent in Latin-1, or C3 A9 in
    // UTF-8.
    COlderFile file;
    file.Mark(0x400B)
        .Record(0x25, COlderData().W16(3).Bytes("Arial"))
        .Record(0x25, COlderData().W16(3).Bytes("Tahoma"))
        .Record(0x9C, COlderData().W16(5).W16(204))
        .Mark(0x600B)
        .Mark(0x4019)
        .Record(0x25, COlderData().W16(31).Bytes("Caf\xE9"))
        .Mark(0x6019);
    ASSERT_EQ(Load(file.Finish()), kOlderReadOk);
    ASSERT_EQ(Older().fonts.size(), 3U);
    EXPECT_EQ(Older().fonts.at(3).face, QStringLiteral("Tahoma"));
    EXPECT_EQ(Older().fonts.at(5).face, QStringLiteral("Calibri"));
    EXPECT_EQ(Older().fonts.at(5).charset, 204);
    EXPECT_EQ(Older().fonts.at(31).face, QString::fromUtf8("Caf\xC3\xA9"));

    // One byte cannot hold the 16-bit id, and three bytes cut the second word of a 0x9C record.
    for (const auto& [tag, data] : std::vector<std::pair<uint16_t, OlderFileBytes>>{
             {0x25, OlderFileBytes{1}}, {0x9C, OlderFileBytes{1, 0, 0}}}) {
        COlderFile cut;
        cut.Mark(0x400B).Record(tag, data).Mark(0x600B);
        EXPECT_EQ(Load(cut.Finish()), ywx::kFileBadFraming) << tag;
    }
}

TEST_F(QvxOlderReaderTest, FillTableCollectsBlocksInsideItsEntries)
{
    // A plain red block as the writer lays it out.
    const OlderFileBytes red = COlderData()
                                   .W32(0)
                                   .W32(0)
                                   .W32(0)
                                   .W32(0x0000FF)
                                   .W32(0)
                                   .W32(0xFFFFFF)
                                   .W32(0)
                                   .W32(0)
                                   .W32(0)
                                   .Zeros(2)
                                   .W32(1)
                                   .W32(0)
                                   .W32(0)
                                   .W32(0);
    // Nine 32-bit fields, two bytes and four more 32-bit fields: 36 + 2 + 16 = 54.
    ASSERT_EQ(red.size(), 54U);
    // The cut after 30 bytes falls in the middle of a 32-bit field, so the parts must be joined
    // without a gap.
    const OlderFileBytes first(red.begin(), red.begin() + 30);
    const OlderFileBytes rest(red.begin() + 30, red.end());
    // The first piece of an entry starts with the 32-bit id, and a following piece is bare bytes.
    // The announced size counts the id as well: 58 = 4 + 54, reached by 4 + 30 and then 24.
    auto piece = [](uint32_t id, const OlderFileBytes& bytes) {
        OlderFileBytes out = COlderData().W32(id);
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    };
    COlderFile file;
    file.Mark(0x4003)
        .Mark(0x4016)
        // Outside an entry group: ignored.
        .Record(0xA4, COlderData().W32(58))
        .Record(0xA3, piece(9, red))
        .Mark(0x4020)
        .Record(0xA4, COlderData().W32(58))
        .Record(0xA3, piece(1, first))
        .Record(0xA3, rest)
        .Mark(0x6020)
        .Mark(0x4020)
        // Announced 104, a buffer of 100, given 96: incomplete.
        .Record(0xA4, COlderData().W32(104))
        .Record(0xA3, piece(2, OlderFileBytes(96, 0)))
        .Mark(0x6020)
        .Mark(0x4020)
        // A second fill of id 1 replaces the first.
        .Record(0xA4, COlderData().W32(58))
        .Record(0xA3, piece(1, red))
        .Mark(0x6020)
        .Mark(0x4020)
        // Announcing more than the file holds keeps nothing.
        .Record(0xA4, COlderData().W32(0xFFFFFFFF))
        .Record(0xA3, piece(3, red))
        .Mark(0x6020)
        .Mark(0x6016)
        .Record(0xA1, COlderData().W32(3))
        .Mark(0x6003);
    ASSERT_EQ(Load(file.Finish()), kOlderReadOk);
    const auto& fills = Older().fills;
    // Two groups fill id 1 but give one entry, and ids 2 and 3 have entries although their blocks
    // never became complete. An incomplete block reads as white and does not fail the load.
    ASSERT_EQ(fills.size(), 3U);
    EXPECT_EQ(fills.count(9), 0U);
    QVX::FillEntry& one = *fills.at(1);
    EXPECT_EQ(one.Decoded({}).color, 0x0000FFU);
    EXPECT_EQ(fills.at(2)->Decoded({}).color, 0xFFFFFFU);
    // The hostile fill was used by the chart record and decoded as plain white.
    EXPECT_TRUE(fills.at(3)->IsDecoded());
    EXPECT_EQ(fills.at(3)->Decoded({}).kind, uint32_t{ywx::CBackgroundValue::kSimpleColor});
    EXPECT_EQ(fills.at(3)->Decoded({}).color, 0xFFFFFFU);

    COlderFile early;
    // Here a 0xA3 piece stands in an entry group with no 0xA4 size before it. That is expected to
    // fail the load, where the wrong sizes above did not.
    early.Mark(0x4016).Mark(0x4020).Record(0xA3, piece(1, red)).Mark(0x6020).Mark(0x6016);
    EXPECT_EQ(Load(early.Finish()), ywx::kFileBadFraming);
}

TEST_F(QvxOlderReaderTest, FieldDefinitionsTakeKindsAndFormulas)
{
    // Leaves the field group open, so the caller can add more records to the field and must then
    // write 0x6008.
    auto field = [](COlderFile& file, uint16_t id, uint16_t kind) -> COlderFile& {
        return file.Mark(0x4008)
            .Record(0x11, COlderData().W16(id))
            .Record(0x12, COlderData().W16(kind));
    };
    COlderFile file;
    file.Mark(0x4005);
    for (uint16_t kind = 1; kind <= 6; ++kind) {
        field(file, kind, kind).Mark(0x6008);
    }
    // A formula naming a later field, and one naming its own field.
    field(file, 10, 2)
        .Record(0x13, COlderData::Stated(2).Bytes(std::string("xxx@sum(all,\x01\x0B)")))
        .Mark(0x6008);
    field(file, 12, 2)
        .Record(0x13, COlderData::Stated(2).Bytes(std::string("xxx@sum(all,\x01\x0C)")))
        .Mark(0x6008);
    // Field 11 comes after field 10, whose formula names it through byte 01 and the id 0B, so that
    // reference cannot be settled when the formula is read. The formula of field 12 names its own
    // id, 0C.
    field(file, 11, 3).Mark(0x6008);
    file.Record(0xFFD, COlderData::Stated(20).At16(18, 29)).Mark(0x6005);
    ASSERT_EQ(Load(file.Finish()), kOlderReadOk);

    const std::vector<std::pair<int, int32_t>> types = {{1, 0x0702}, {2, 0x0101}, {3, 0x0904},
                                                        {4, 0x0C05}, {5, 0x0101}, {6, 0x0101}};
    // Ids 1 to 6 equal the kinds they were written with. Kinds 2, 5 and 6 share the type 0x0101,
    // and the link flag is what tells kind 6 from the other two.
    for (const auto& [id, type] : types) {
        XPtr<ywx::XChFieldDef> def;
        ASSERT_TRUE(m_project->FindFieldDef(id, &def)) << id;
        ywx::CFieldDefStyle style(ywx::CFieldDefStyle::kAllFieldsMask);
        ASSERT_TRUE(def->GetFieldDefStyle(style)) << id;
        EXPECT_EQ(style.type & 0xFFFF, type) << id;
        EXPECT_EQ((style.flags & ywx::CFieldDefStyle::kFlagLink) != 0, id == 6) << id;
    }
    // A field class of 3 shows that the formula was attached. Field 12 refers to itself and has to
    // stay without that class, while the load as a whole still succeeds.
    for (const auto& [id, attached] : std::vector<std::pair<int, bool>>{{10, true}, {12, false}}) {
        XPtr<ywx::XChFieldDef> def;
        ASSERT_TRUE(m_project->FindFieldDef(id, &def));
        ywx::CFieldDefStyle style(ywx::CFieldDefStyle::kAllFieldsMask);
        def->GetFieldDefStyle(style);
        EXPECT_EQ(style.fieldClass == 3, attached) << id;
    }

    // The same id twice fails before anything is filled.
    COlderFile twice;
    twice.Mark(0x4005);
    field(twice, 4, 1).Mark(0x6008);
    field(twice, 4, 2).Mark(0x6008);
    twice.Mark(0x6005);
    EXPECT_EQ(Load(twice.Finish()), ywx::kFileBadFraming);

    // Records of a field shorter than their fields.
    COlderFile shortFormat;
    shortFormat.Mark(0x4005);
    field(shortFormat, 1, 3).Record(0x71, COlderData::Stated(4)).Mark(0x6008);
    shortFormat.Mark(0x6005);
    EXPECT_EQ(Load(shortFormat.Finish()), ywx::kFileBadFraming);
}

TEST_F(QvxOlderReaderTest, ChartGroupSetsUnitsPageAndReports)
{
    COlderFile file;
    file.Mark(0x4003)
        .Record(0x21, COlderData::Stated(8).At16(4, 72).At16(6, 100))
        // Title heights: none for the headers, half an inch (36/72) for the footers.
        .Record(0x20, COlderData::Stated(36).At32(28, 36).At32(20, 0xFFFFFFFF))
        .Record(0x22, COlderData::Stated(44).At16(4, 1).At32(32, 9))
        .Record(0x9B, COlderData().W16(10).W16(0).W16(50).W16(0).W16(3))
        .Record(0xA8, COlderData().W32(100))
        .Record(0xA7, OlderFileBytes(60, 'a'))
        .Record(0xA7, OlderFileBytes(40, 'b'))
        .Record(0x24, COlderData().W16(17))
        .Mark(0x6003);
    ASSERT_EQ(Load(file.Finish()), kOlderReadOk);
    // The 72 in the 0x21 record replaces the scale of 1/144 that holds without such a record. The
    // title heights depend on it: at 1/144 the same 36 units would give 0.25.
    EXPECT_DOUBLE_EQ(Older().scale, 1.0 / 72.0);
    EXPECT_EQ(Older().rootKey, 17);
    // The announced 100 bytes come as 60 and 40. A single entry of 100 shows that the pieces are
    // joined before they are handed over.
    ASSERT_EQ(m_host->reports.size(), 1U);
    EXPECT_EQ(m_host->reports[0].size(), 100);

    // Kinds 4 and 6 are the footers. Kinds 1 and 3 are headers: the value 0xFFFFFFFF, -1 as a
    // signed number, leads to no title style at all, not to a height of zero.
    EXPECT_DOUBLE_EQ(TitleValue(4), 0.5);
    EXPECT_DOUBLE_EQ(TitleValue(6), 0.5);
    EXPECT_EQ(TitleValue(1), -1);
    EXPECT_EQ(TitleValue(3), -1);

    const ywx::CSubChartStyle page = SubChartStyle();
    // The word 1 of the 0x22 record turns into 2 here. Paper size 9 is A4 in the Windows
    // numbering, and its sides come out as 11.69 by 8.27 inches because the page lies on its side.
    EXPECT_EQ(page.orientation, 2);
    EXPECT_EQ(page.paperSize, 9);
    EXPECT_NEAR(page.paperExtent.first, 11.69, 0.005);
    EXPECT_NEAR(page.paperExtent.second, 8.27, 0.005);
    // The file counts in thousandths, so 50 is 5 percent, which is raised to the lower limit of
    // 10.
    EXPECT_EQ(page.scale1, 10);  // 0.05 of the actual size
    // The record asks for 0 pages across and 3 down: the 0 becomes 1 and the 3 is kept.
    EXPECT_EQ(page.pageAcross, 1);
    EXPECT_EQ(page.pageDown, 3);
}

TEST_F(QvxOlderReaderTest, UnitsAndScaleEdges)
{
    struct SCase {
        uint16_t w2, w4, w6;
        double scale;
    };
    // The word w2 decides whether w4 counts: with w2 at 0 a w4 of 72 gives 1/72, while with w2 at
    // 1 the same 72 is passed over for 1/144. A w4 of 0 also falls back to 1/144, which avoids a
    // division by zero.
    for (const SCase& c : std::vector<SCase>{{0, 144, 100, 1.0 / 144},
                                             {0, 72, 100, 1.0 / 72},
                                             {1, 72, 100, 1.0 / 144},
                                             {0, 0, 100, 1.0 / 144}}) {
        COlderFile file;
        file.Mark(0x4003)
            .Record(0x21, COlderData::Stated(8).At16(2, c.w2).At16(4, c.w4).At16(6, c.w6))
            .Mark(0x6003);
        ASSERT_EQ(Load(file.Finish()), kOlderReadOk);
        EXPECT_DOUBLE_EQ(Older().scale, c.scale) << c.w2 << " " << c.w4;
    }
    COlderFile large;
    large.Mark(0x4003)
        .Record(0x9B, COlderData().W16(10).W16(0).W16(5000).W16(1).W16(1))
        .Mark(0x6003);
    ASSERT_EQ(Load(large.Finish()), kOlderReadOk);
    // 5000 thousandths are 500 percent, which is held at the upper limit of 400.
    EXPECT_EQ(SubChartStyle().scale1, 400);

    // Report bytes past their announced size, or announced past the file, never arrive.
    COlderFile reports;
    // The 60 bytes overrun the announced 50 and are dropped whole, not cut to size. The second
    // announcement is close to 4 GiB, which a file this small cannot meet, so its 10 bytes go
    // nowhere.
    reports.Mark(0x4003)
        .Record(0xA8, COlderData().W32(50))
        .Record(0xA7, OlderFileBytes(60, 'a'))
        .Record(0xA8, COlderData().W32(0xFFFFFFF0))
        .Record(0xA7, OlderFileBytes(10, 'a'))
        .Mark(0x6003);
    // Load leaves the host's list alone, so it is emptied here to make the check speak of this
    // file.
    m_host->reports.clear();
    ASSERT_EQ(Load(reports.Finish()), kOlderReadOk);
    EXPECT_TRUE(m_host->reports.empty());
}

TEST_F(QvxOlderReaderTest, StyleBlocksMakeTheDefaultTextStyle)
{
    struct SCase {
        const char* what;
        std::vector<OlderFileBytes> records;
        int32_t height;
        int32_t weight;
        uint8_t strikeOut;
        uint8_t align;
    };
    // Height -12, weight 400, no strike-out and alignment 6 are the defaults, which stay unless a
    // record changes them. Heights are negative as in a Windows LOGFONT, where that means
    // character height. In the plain case the second record sets property 1 back to 0, so the
    // later record decides.
    const std::vector<SCase> cases = {
        {"size", {StyleProperty(9, 10)}, -10, 400, 0, 6},
        {"bold strike-out", {StyleProperty(1, 0x401)}, -12, 700, 1, 6},
        {"plain", {StyleProperty(1, 0x401), StyleProperty(1, 0)}, -12, 400, 0, 6},
        {"alignment 1", {StyleProperty(7, 1)}, -12, 400, 0, 6},
        {"alignment 2", {StyleProperty(7, 2)}, -12, 400, 0, 2},
        {"a run changes nothing", {StyleProperty(9, 30, 4)}, -12, 400, 0, 6},
    };
    // The cases share one project, so a load must begin with fresh defaults: the size 10 of the
    // first case may not show up in the second, which expects -12.
    for (const SCase& c : cases) {
        COlderFile file;
        file.Mark(0x4003).Mark(0x4010);
        for (const OlderFileBytes& record : c.records) {
            file.Record(0x61, record);
        }
        file.Mark(0x6010).Mark(0x6003);
        ASSERT_EQ(Load(file.Finish()), kOlderReadOk) << c.what;
        const ywx::CTextStyle& text = *Older().defaultText;
        EXPECT_EQ(text.FaceName(), QStringLiteral("Calibri")) << c.what;
        EXPECT_EQ(text.logFont.lfHeight, c.height) << c.what;
        EXPECT_EQ(text.logFont.lfWeight, c.weight) << c.what;
        EXPECT_EQ(text.logFont.lfStrikeOut, c.strikeOut) << c.what;
        EXPECT_EQ(text.align, c.align) << c.what;
        EXPECT_EQ(text.color, 0x282828U) << c.what;
    }
    COlderFile cut;
    // A property record needs 2 + 4 + 2 = 8 bytes, and this one has 7.
    cut.Mark(0x4003).Mark(0x4010).Record(0x61, OlderFileBytes(7, 0)).Mark(0x6010).Mark(0x6003);
    EXPECT_EQ(Load(cut.Finish()), ywx::kFileBadFraming);
}

TEST_F(QvxOlderReaderTest, TitlesTakeTheirTextAndSkipUnknownIndexes)
{
    COlderFile file;
    // The font table comes first because the title's runs name fonts by id: property 2 with value
    // 2 selects font 2, Arial.
    file.Mark(0x400B)
        .Record(0x25, COlderData().W16(2).Bytes("Arial"))
        .Mark(0x600B)
        .Mark(0x4009)
        .Record(0x26, COlderData().W16(6))
        .Record(0x60, COlderData().Bytes("lost"))
        .Record(0x26, COlderData().W16(1))
        .Record(0x60, COlderData().Bytes("Board report"))
        .Mark(0x4010)
        // A font from the sixth character, a size run from the third, a font past the end.
        .Record(0x61, StyleProperty(2, 2, 6))
        .Record(0x61, StyleProperty(9, 14, 3))
        .Record(0x61, StyleProperty(2, 2, 40))
        .Mark(0x6010)
        .Mark(0x6009);
    ASSERT_EQ(Load(file.Finish()), kOlderReadOk);
    // Index 6 matches no title, so the text that follows it is dropped and a single text is
    // produced.
    EXPECT_EQ(m_richText.rtf, std::vector<QString>{QStringLiteral("{Board report}")});
    // The font run at position 6 splits the twelve characters after the space, which gives two
    // pieces with Arial on the second. The run at 40 lies past the end and adds no third.
    ASSERT_EQ(m_richText.faces.size(), 2U);
    EXPECT_EQ(m_richText.faces[1], QStringLiteral("Arial"));
    // A size run does not split the text but is applied from its position on, with 14 passed as
    // -14, the same negative form as lfHeight.
    ASSERT_EQ(m_richText.sizes.size(), 1U);
    EXPECT_EQ(m_richText.sizes[0], std::make_pair(3, -14));
    // The pending text and title are cleared once the group is done, so nothing carries over into
    // a later title.
    EXPECT_TRUE(Older().titleText.isEmpty());
    EXPECT_FALSE(Older().currentTitle);

    COlderFile cut;
    cut.Mark(0x4009).Record(0x26, OlderFileBytes{1}).Mark(0x6009);
    EXPECT_EQ(Load(cut.Finish()), ywx::kFileBadFraming);
}

}  // namespace

namespace {

TEST_F(QvxOlderReaderTest, ChartRecordsBuildTheChartsStyles)
{
    COlderFile file;
    // There is no 0x21 record in this file, so lengths are turned into inches with the default
    // scale of 1/144.
    file.Mark(0x4003)
        .Record(0x53, COlderData::Stated(14).At16(2, 1).At16(4, 2).At16(8, 5).At32(10, 0x332211))
        .Record(0x53, COlderData::Stated(14).At16(2, 1).At16(8, 3))
        .Record(0x84, COlderData::Stated(10).At16(8, 69))
        .Record(0x56, COlderData::Stated(12).At16(2, 5).At16(4, 0xFFF6))
        .Record(0x94, COlderData::Stated(12).At16(4, 72).At16(8, 1))
        .Record(0xA1, COlderData().W32(77))
        .Mark(0x6003);
    ASSERT_EQ(Load(file.Finish()), kOlderReadOk);
    const auto boxes = SentOf<ywx::CBoxStyle, ywx::kPropBoxStyle>();
    // The two 0x53 records and the 0xA1 record give one box style each. A fill id missing from the
    // table is no error: it yields a background of kind none without a color.
    ASSERT_EQ(boxes.size(), 3U);  // the fill 77 is not in the table
    EXPECT_EQ(boxes[0].frameStyle, ywx::CBoxStyle::kFrameNone);
    EXPECT_EQ(boxes[0].lineStyle, ywx::kPenSolid);
    EXPECT_EQ(boxes[0].shape, 3);
    // The color value keeps red in its low byte and blue in its third, while the file stores blue
    // before green, so the last two bytes change places.
    EXPECT_EQ(boxes[0].lineColor, 0x223311U);  // bytes 11 22 33: red 11, blue 22, green 33
    EXPECT_EQ(boxes[1].frameStyle, 2);
    EXPECT_EQ(boxes[1].lineStyle, ywx::kPenDotted);
    EXPECT_EQ(boxes[2].background.kind, uint32_t{ywx::CBackgroundValue::kNone});
    EXPECT_EQ(boxes[2].background.color, ywx::kNoColor);
    const auto lines = SentOf<ywx::CLineStyle, ywx::kPropLineStyle>();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].lineMode, 1);
    EXPECT_EQ(lines[0].style, ywx::kPenSolid);
    // The width was written as 0xFFF6, which is -10 as a signed 16-bit word; its size without the
    // sign is used.
    EXPECT_DOUBLE_EQ(lines[0].width, 10.0 / 144);
    // The mask limits this style to the end arrow, so it leaves the mode and width from the 0x56
    // record alone. The height is 72 / 144 = 0.5.
    EXPECT_EQ(lines[1].mask, uint32_t{ywx::CLineStyle::kMaskEndArrow});
    EXPECT_EQ(lines[1].endArrow.kind, 1);
    EXPECT_DOUBLE_EQ(lines[1].endArrow.height, 0.5);
}

TEST_F(QvxOlderReaderTest, ProjectDefaultsOfTheFieldGroup)
{
    // The project-wide branch layout becomes the chart's base arrangement: the branch item of
    // its sub-chart design, which every level design starts from.
    struct SCase {
        uint16_t kind;
        uint16_t assistants;
        int32_t style;
        int32_t assistantStyle;
    };
    // The word at offset 14 picks the style, 0 to 0 and 4 to 8. The word at offset 18 picks the
    // assistant style, 29 to 53 and 25 to 85.
    for (const SCase& c : {SCase{0, 29, 0, 53}, SCase{4, 25, 8, 85}}) {
        COlderFile file;
        file.Mark(0x4005)
            .Record(0xFFD,
                    COlderData::Stated(20).At16(2, 1).At16(14, c.kind).At16(18, c.assistants))
            .Mark(0x6005);
        ASSERT_EQ(Load(file.Finish()), kOlderReadOk);
        XPtr<ywx::XObj> hold;
        // The call also fills hold with the object behind the item. That object is the target the
        // branch style was sent to, so it serves as the filter for SentOf.
        ywx::CDesignItem* item = ywx::SubChartDesignItem(
            SubChart()->AsDataObject(), ywx::kSubChartLookKey, ywx::kPropBranchStyle, hold);
        ASSERT_TRUE(item);
        const auto branches = SentOf<ywx::CBranchLayout, ywx::kPropBranchStyle>(hold.Get());
        ASSERT_EQ(branches.size(), 1U);
        // The values are read back from the design item, so the test covers what was stored and
        // not just what was sent. The mask asks for the two fields compared below.
        ywx::XPropAuto<ywx::CPropT<ywx::CBranchLayout, ywx::kPropBranchStyle>> held(
            ywx::CBranchLayout::kMaskStyle | ywx::CBranchLayout::kMaskAssistantStyle);
        ASSERT_TRUE(item->GetStyle(held, 0));
        EXPECT_EQ(held.style, c.style);
        EXPECT_EQ(held.assistantStyle, c.assistantStyle);
        const auto project = SentOf<ywx::CProjectStyle, ywx::kPropProjectStyle>();
        ASSERT_EQ(project.size(), 1U);
        EXPECT_EQ(project[0].showSymbols, 1);
        EXPECT_EQ(project[0].showHiddenFields, 0);
    }
}

}  // namespace

namespace {

TEST_F(QvxOlderReaderTest, BoxLayoutsFollowTheirDesignCodes)
{
    auto field = [](COlderFile& file, uint16_t id) -> COlderFile& {
        return file.Mark(0x4008).Record(0x11, COlderData().W16(id)).Mark(0x6008);
    };
    COlderFile file;
    file.Mark(0x4005);
    // The layout's items name fields by id, so 3, 4 and 5 are defined ahead of the layout group.
    for (uint16_t id : {3, 4, 5}) {
        field(file, id);
    }
    file.Mark(0x6005);
    // Widths 150, 0 and 5 for a first-section row of three items, then two normal rows of two.
    const OlderFileBytes codes = {8, 3, 150, 0, 5, 1, 3, 1, 4, 1, 5, 3, 0,
                                  4, 1, 3,   2, 0, 1, 4, 6, 1, 5, 1, 3, 6};
    // Five words, ten bytes, come before the design codes, and the first of them is the layout's
    // id, 7. The second, 0xFFF8, is -8 as a signed number.
    COlderData layout = COlderData().W16(7).W16(0xFFF8).W16(8).W16(8).W16(8);
    OlderFileBytes record = layout;
    record.insert(record.end(), codes.begin(), codes.end());
    // The same record is written twice to check that an id already built is not built again: one
    // layout and seven item styles are expected, not fourteen.
    file.Mark(0x400A).Record(0x23, record).Record(0x23, record).Mark(0x600A);
    ASSERT_EQ(Load(file.Finish()), kOlderReadOk);
    ASSERT_EQ(Older().layouts.size(), 1U);
    ywxls::ILSBoxLayout* made = Older().layouts.at(7).Get();
    ASSERT_NE(made, nullptr);

    const auto widths = SentOf<ywx::CLSItemStyle, ywx::kPropLSItemStyle>();
    // Code 8 introduces three widths, 150, 0 and 5, which are brought into the range 1 to 100. A 1
    // followed by a field id adds an item, three in the first section and two in each normal row:
    // 3 + 2 + 2 = 7.
    ASSERT_EQ(widths.size(), 7U);
    EXPECT_EQ(widths[0].itemInt, 100);
    EXPECT_EQ(widths[1].itemInt, 1);
    EXPECT_EQ(widths[2].itemInt, 5);
    EXPECT_EQ(widths[0].itemWord, 0x8000U);

    const auto styles = SentOf<ywx::CLSBoxLayoutStyle, ywx::kPropLSBoxLayoutStyle>(made);
    // The first style starts the layout with one row and two columns. The second carries the row
    // count alone, so raising it to 2 leaves the columns and margins as they were.
    ASSERT_EQ(styles.size(), 2U);
    EXPECT_EQ(styles[0].rowCount, 1);
    EXPECT_EQ(styles[0].columnCount, 2);
    EXPECT_DOUBLE_EQ(styles[0].topMargin, 8.0 / 144);
    EXPECT_EQ(styles[1].mask, uint32_t{ywx::CLSBoxLayoutStyle::kMaskRowCount});
    EXPECT_EQ(styles[1].rowCount, 2);

    // The first section alternates its cells, each item in an items row of its own, each
    // followed by a separator.
    for (const auto& [column, rows] : std::vector<std::pair<int, int>>{{0, 4}, {1, 2}}) {
        // Row -2 addresses the first section. Its three items alternate over two columns, so
        // column 0 takes the first and third and column 1 the second. With a separator row after
        // each item that makes 2 x 2 = 4 rows and 1 x 2 = 2.
        XPtr<ywxls::ILSCell> cell;
        ASSERT_TRUE(made->GetCell(-2, column, &cell) && cell) << column;
        EXPECT_EQ(cell->GetRowCount(), rows) << column;
    }
    // Column separator 0 after the first run of the first normal row: value 1, a solid line;
    // row separator 0 after a row without separator: no line.
    XPtr<ywxls::ILSLine> columnLine;
    ASSERT_TRUE(made->GetVerticalLine(0, &columnLine) && columnLine);
    // Filtering by the line object keeps the styles of other lines out of the count.
    const auto columnStyles = SentOf<ywx::CLineStyle, ywx::kPropLineStyle>(columnLine.Get());
    ASSERT_EQ(columnStyles.size(), 1U);
    EXPECT_EQ(columnStyles[0].style, ywx::kPenSolid);
    EXPECT_EQ(columnStyles[0].direction, 5);
    XPtr<ywxls::ILSLine> rowLine;
    ASSERT_TRUE(made->GetHorizontalLine(0, &rowLine) && rowLine);
    const auto rowStyles = SentOf<ywx::CLineStyle, ywx::kPropLineStyle>(rowLine.Get());
    ASSERT_EQ(rowStyles.size(), 1U);
    EXPECT_EQ(rowStyles[0].style, ywx::kPenNone);

    COlderFile cut;
    // Nine bytes are one short of the five leading words.
    cut.Mark(0x400A).Record(0x23, OlderFileBytes(9, 0)).Mark(0x600A);
    EXPECT_EQ(Load(cut.Finish()), ywx::kFileBadFraming);
}

}  // namespace
