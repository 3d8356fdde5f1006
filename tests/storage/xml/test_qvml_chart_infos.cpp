/*
 * Builds records of the XML writer from small fake charts, positions, drawings and styles, and
 * checks the markup each kind of record gives. A CXmlWriteContext holds the lists of shared infos:
 * FindOrAdd turns equal records into one numbered entry, and other records refer to that entry by
 * its id, such as LineInfo_1. The tests therefore depend on the order in which records enter a
 * context, since the expected ids are counted from 1. Several tests also send the written lists
 * through the reader and compare the resulting styles with the starting ones. The layout tests run
 * the other way round: they read a layout from XML first, then write it, because a layout object
 * comes from the reader.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QtEndian>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "WriteTestSupport.h"
#include "boxes/CL6Root.h"
#include "core/XDataUnknown.h"
#include "entities/XChConnector.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "model/XChPosition.h"
#include "storage/FileResult.h"
#include "storage/xml/CAmt.h"
#include "storage/xml/CAscii85.h"
#include "storage/xml/CBrn.h"
#include "storage/xml/CLbl.h"
#include "storage/xml/CSpc.h"
#include "storage/xml/CSub.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/infos/ChCqvAuxLineInfo.h"
#include "storage/xml/infos/ChCqvFreeObjBoxInfo.h"
#include "storage/xml/infos/ChCqvFreeObjLineInfo.h"
#include "storage/xml/infos/ChCqvFreeObjPictureInfo.h"
#include "storage/xml/infos/ChCqvFreeObjTextInfo.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CDrawingStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CSpacingStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/XPropT.h"

namespace {

using QV4::CXmlWriteContext;
using QV4::CXmlWriteTree;
using namespace QV4_WRITE;
using namespace Qt::StringLiterals;
using ywx::CLineStyle;
using ywx::CShadowStyle;

// The markup of a record written on its own under a scratch element.
template <class Kind>
std::string WrittenRecord(CXmlWriteContext& writer, Kind& record, bool* result = nullptr)
{
    // The group exists to receive the record, so that the record is the first child found below.
    // Anything the record registers on the way, such as line or text infos, stays in the writer
    // and affects the numbers of later calls with the same context.
    const auto group = writer.CreateElement("group");
    const bool written = record.Write(writer, group, u"  ");
    // The result is handed out separately from the markup, because a record may report failure and
    // a test then wants to see both the flag and whatever was written.
    if (result) {
        *result = written;
    }
    const auto children = qvtest::ChildElements(writer.Document(), group);
    // A record that wrote no element gives an empty string here, which also keeps children[0] from
    // being read out of an empty list. If a record wrote several elements, the first would be
    // returned.
    return children.empty() ? std::string() : qvtest::Markup(writer.Document(), children[0]);
}

// A connector with its own line style and shadow.
class CInfoConnector final : public ywx::CObj, public ywx::XChConnector {
public:
    // Colour and width are what tell two connectors apart here; the pen and shadow are fixed, so
    // connectors built with equal arguments describe equal lines.
    CInfoConnector(uint32_t colour, double width) : m_colour(colour), m_width(width) {}
    bool GetLineStyle(CLineStyle& style, uint8_t /*flag*/) override
    {
        // The full mask marks the whole style as set, so that the colour and width below count as
        // the connector's own values.
        style.mask = CLineStyle::kAllFieldsMask;
        style.color = m_colour;
        style.width = m_width;
        style.style = ywx::kPenSolid;
        return true;
    }
    bool GetLineShadowStyle(CShadowStyle& style, uint8_t /*flag*/) override
    {
        style.mask = CShadowStyle::kAllFieldsMask;
        style.style = CShadowStyle::kShadowNone;
        return true;
    }

private:
    uint32_t m_colour;
    double m_width;
};

// A position with a chosen branch layout, position layout, connectors and own line style.
class CInfoPosition final : public ywx::CObj, public ywx::XChPosition, public ywx::XProped {
public:
    // This id is what an anchored drawing is matched by: the writer maps it to a record number
    // through SetPositionRecordNumber.
    int32_t GetId() override { return m_id; }
    bool GetBranchStyle(ywx::CBranchLayout& style, bool /*clamped*/) override
    {
        // With no branch the mask is cleared and false is returned, leaving the caller's other
        // fields as they were. The test expects such a position to be written as a centred tree
        // with a zero displacement.
        if (!m_hasBranch) {
            style.mask = 0;
            return false;
        }
        style.style = m_arrangement;
        // The x value is adjustable and comes back from the reader as displacement.first, 0.125 by
        // default. The y value is fixed, so two positions can differ here in x alone.
        style.displacement = {m_displacementX, 0.25};
        style.mask = ywx::CBranchLayout::kAllFieldsMask;
        return true;
    }
    bool GetPositionLayout(ywx::CPosLayout& style, bool /*clamped*/) override
    {
        // This is a second displacement, separate from the one in the branch layout. It is read
        // back as boxDisplacement.first, 0.375 by default, and it takes part in the comparison of
        // branch infos.
        style.offset = {m_boxDisplacementX, 0.5};
        return true;
    }
    bool FindConnector(int32_t id, ywx::XPtr<ywx::XChConnector>* out) override
    {
        // Id 1 is the connector coming in and id 0 the one going out. Any other id gives a null
        // pointer and false, so there is no pipe connector to be found here; the written pipe
        // reference equals the outgoing one.
        ywx::XChConnector* connector = id == 1 ? m_in.Get() : id == 0 ? m_out.Get() : nullptr;
        *out = ywx::XPtr<ywx::XChConnector>(connector);
        return connector != nullptr;
    }
    bool GetClampedLineStyle(CLineStyle& style) override
    {
        // An empty mask with a true result says that the call worked but the position sets no line
        // field of its own. The colours the tests expect are then those of the connectors.
        style.mask = 0;
        return true;
    }
    bool GetObjectStyle(uint8_t /*flag*/, ywx::XProperty& property) override
    {
        // RecordOf gives null when the property holds some other kind of record, and the method
        // then answers false. For a line style just the start arrow is filled in, which the
        // connector test finds again as the end arrow of the incoming line.
        auto* line = ywx::RecordOf<CLineStyle>(property);
        if (!line) {
            return false;
        }
        line->startArrow = {ywx::CArrowFormat::kArrowHead, 0.1, 0.1, 0};
        return true;
    }
    void EnumProperties(uint8_t, ywx::XPropVisitor*, ywx::IXPropSelector*,
                        ywx::XPropFilter*) override
    {
    }
    int32_t GetPropIds(const int32_t** kinds) override
    {
        *kinds = nullptr;
        return 0;
    }

    // The members are public so that a test can change one value and leave the rest equal, which
    // is how the comparison tests isolate a single difference.
    int32_t m_id = 7;
    bool m_hasBranch = true;
    int32_t m_arrangement = ywx::CBranchLayout::kBranchTree;
    double m_displacementX = 0.125;
    double m_boxDisplacementX = 0.375;
    // The two connectors differ in both colour and width, so they become two line infos. Every
    // position makes its own pair with these same values, which lets the tests see lines shared
    // between different positions.
    ywx::XPtr<CInfoConnector> m_in{new CInfoConnector(0x0000FF, 0.02)};
    ywx::XPtr<CInfoConnector> m_out{new CInfoConnector(0x00FF00, 0.03)};
};

ywx::XPtr<CInfoPosition> MakePosition(int32_t arrangement, bool hasBranch = true)
{
    // The raw object goes straight into an XPtr, which then owns it. Callers that pass Get() of
    // the returned temporary give the pointer away for that one statement, so a record has to keep
    // for itself whatever it needs when it is written later.
    ywx::XPtr<CInfoPosition> position(new CInfoPosition);
    position->m_arrangement = arrangement;
    position->m_hasBranch = hasBranch;
    return position;
}

TEST(QvmlBranchInfos, ArrangementWordsAlignmentAndComparison)
{
    // Each row pairs an arrangement number with the words expected for it. Rows 22, 300 and 8 have
    // the same words on purpose, to show that comparison uses more than the written text.
    const struct {
        int32_t arrangement;
        bool hasBranch;
        const char* word;
        const char* align;
    } cases[] = {{0, false, "tree", "center"},
                 {4, true, "stagger_tree", "right"},
                 {2, true, "tree", "left"},
                 {22, true, "four_columns", "center"},
                 {300, true, "four_columns", "center"},
                 {8, true, "four_columns", "center"},
                 {53, true, "one_column_left_assistants", "center"},
                 {23, true, "one_column", "center"},
                 {245, true, "box_assistants", "center"}};
    CXmlWriteContext writer;
    for (const auto& row : cases) {
        ChCqvBranchInfo record(MakePosition(row.arrangement, row.hasBranch).Get());
        const QString id = writer.Branches().FindOrAdd(record).Id();
        // FindOrAdd runs twice for each row with an equal record. The second call must find the
        // first entry, otherwise the size check after the loop would see more than nine infos. The
        // copy is needed because Write takes a record that it may change.
        ChCqvBranchInfo stored = writer.Branches().FindOrAdd(record);
        const std::string markup = WrittenRecord(writer, stored);
        // Style and align are searched for as one string, so the check also fixes that align
        // follows style directly in the markup.
        EXPECT_NE(markup.find("style=\"" + std::string(row.word) + "\" align=\"" + row.align),
                  std::string::npos)
            << row.arrangement << " " << markup;
        // The row without a branch also shows that the 0.125 and 0.25 of the fake do not get
        // through: the displacement is written as zeros.
        if (!row.hasBranch) {
            EXPECT_NE(markup.find("<qvml:displacement x=\"0\" y=\"0\"/>"), std::string::npos);
        }
    }
    // 22, 300 and 8 are written alike but stay apart.
    EXPECT_EQ(writer.Branches().Size(), std::size(cases));
    // A branch that differs only in the x of its box displacement is another info.
    const size_t before = writer.Branches().Size();
    // This position has arrangement 0 but, unlike the first row of the table, does have a branch,
    // so it is a new info. The moved one is the second new info, and the repeat after it adds
    // none: 9 infos become 11.
    writer.Branches().FindOrAdd(ChCqvBranchInfo(MakePosition(0).Get()));
    auto moved = MakePosition(0);
    moved->m_boxDisplacementX = 0.5;
    writer.Branches().FindOrAdd(ChCqvBranchInfo(moved.Get()));
    writer.Branches().FindOrAdd(ChCqvBranchInfo(MakePosition(0).Get()));
    EXPECT_EQ(writer.Branches().Size(), before + 2);
}

TEST(QvmlBranchInfos, ConnectorLinesAreRegisteredWhenWrittenInBeforeOut)
{
    CXmlWriteContext writer;
    auto first = MakePosition(ywx::CBranchLayout::kBranchTree);
    auto second = MakePosition(ywx::CBranchLayout::kBranchList);
    writer.Branches().FindOrAdd(ChCqvBranchInfo(first.Get()));
    writer.Branches().FindOrAdd(ChCqvBranchInfo(second.Get()));
    // Adding a branch registers no lines yet. Line numbers are handed out while the branches are
    // written, so a writer must write its branches before the list of lines for these references
    // to have a target.
    EXPECT_EQ(writer.Lines().Size(), 0u);
    const auto group = writer.CreateElement("branches");
    ASSERT_TRUE(writer.Branches().WriteAll(writer, group, u"  "));
    // Equal connector styles share one line info; the in-connector's comes first.
    ASSERT_EQ(writer.Lines().Size(), 2u);
    EXPECT_EQ(writer.Lines().At(0).colour, 0x0000FFu);
    EXPECT_EQ(writer.Lines().At(1).colour, 0x00FF00u);
    // The position's own start arrow ends the in-connector; the out-connector starts with its
    // end arrow, which it has not.
    EXPECT_EQ(writer.Lines().At(0).endArrowRef, u"ArrowInfo_1"_s);
    EXPECT_TRUE(writer.Lines().At(1).startArrowRef.isEmpty());
    const auto branches = qvtest::ChildElements(writer.Document(), group);
    ASSERT_EQ(branches.size(), 2u);
    // The branches differ in arrangement alone, so both must name the same two lines. The pipe
    // connector has no line of its own and takes the reference of the outgoing one.
    for (const auto element : branches) {
        const CXmlWriteTree& tree = writer.Document();
        EXPECT_EQ(tree.Attribute(element, "inConnectorRef"), u"LineInfo_1"_s);
        EXPECT_EQ(tree.Attribute(element, "outConnectorRef"), u"LineInfo_2"_s);
        EXPECT_EQ(tree.Attribute(element, "pipeConnectorRef"), u"LineInfo_2"_s);
    }
    // AttributeNames gives the names in written order, so this fixes the order of the attributes
    // as well as the set of them.
    EXPECT_EQ(writer.Document().AttributeNames(branches[0]),
              (std::vector<std::string>{"id", "style", "align", "inConnectorRef", "outConnectorRef",
                                        "pipeConnectorRef"}));
}

TEST(QvmlBranchInfos, ReadBackGivesTheBranchLayout)
{
    CXmlWriteContext writer;
    writer.Branches().FindOrAdd(
        ChCqvBranchInfo(MakePosition(ywx::CBranchLayout::kBranchStaggerTreeRight).Get()));
    writer.Branches().FindOrAdd(
        ChCqvBranchInfo(MakePosition(ywx::CBranchLayout::kBranchOneColumnLeftAssistants).Get()));
    // WriteInfoLists turns the contents of the writer into a document and ReadWritten reads that
    // back, so the styles below come from markup alone and not from the fake positions.
    auto read = qvtest::ReadWritten(qvtest::WriteInfoLists(writer));
    const struct {
        const char* id;
        int32_t style;
    } expected[] = {{"BranchInfo_1", ywx::CBranchLayout::kBranchStaggerTreeRight},
                    {"BranchInfo_2", ywx::CBranchLayout::kBranchOneColumnLeftAssistants}};
    for (const auto& row : expected) {
        // The info is looked up by table and id, and null is ruled out before any field is used.
        // The ids follow the order of the two FindOrAdd calls above.
        auto* branch = read->Info<QV4::CBrn>(QVML::kTableBranches, row.id);
        ASSERT_NE(branch, nullptr) << row.id;
        EXPECT_EQ(branch->style, row.style) << row.id;
        // These doubles are compared exactly, which works because 0.125 and 0.375 are sums of
        // powers of two and have short decimal forms that survive being written as text.
        EXPECT_EQ(branch->displacement.first, 0.125) << row.id;
        EXPECT_EQ(branch->boxDisplacement.first, 0.375) << row.id;
        ASSERT_NE(branch->inConnector, nullptr);
        EXPECT_EQ(branch->inConnector->color, 0x0000FFu);
        EXPECT_EQ(branch->outConnector->color, 0x00FF00u);
        // Pointers are compared here, not values: both references name one line info, and the
        // reader must resolve them to one shared object.
        EXPECT_EQ(branch->pipeConnector.Get(), branch->outConnector.Get());
    }
}

// A sub-chart whose title is a given plain text.
class CInfoTitle final : public ywx::CObj, public ywx::XChSubTitle {
public:
    explicit CInfoTitle(QString text) : m_text(std::move(text)) {}
    void GetPlainText(ywx::XVariant& out, bool /*useContext*/) override
    {
        // The text is returned as a string variant whatever the context flag says.
        out = ywx::XVariant::InitString(m_text);
    }

private:
    QString m_text;
};

class CInfoSubChart final : public ywx::CObj, public ywx::XChSubChart {
public:
    // A null QString means that there is no title object at all, which differs from a title with
    // empty text. The check uses isNull for that reason; isEmpty would merge the two cases.
    explicit CInfoSubChart(const QString& title)
        : m_title(title.isNull() ? nullptr : new CInfoTitle(title))
    {
    }
    bool FindSubTitle(int32_t titleId, ywx::XPtr<ywx::XChSubTitle>& out) override
    {
        // Title id 0 is the one that can exist. For other ids, and for a sub-chart made without a
        // title, the out pointer is set to null and the result is false, so no old value stays in
        // it.
        out = titleId == 0 ? ywx::XPtr<ywx::XChSubTitle>(m_title.Get())
                           : ywx::XPtr<ywx::XChSubTitle>();
        return out.Get() != nullptr;
    }

private:
    ywx::XPtr<CInfoTitle> m_title;
};

TEST(QvmlChartInfos, TitlesAndReferences)
{
    CXmlWriteContext writer;
    ywx::XPtr<CInfoSubChart> untitled(new CInfoSubChart(QString()));
    ChCqvChartInfo bare(untitled.Get(), {}, {}, {}, {}, 0);
    // A record that does not go through a list has no number yet, so the test gives it one by
    // hand; the id chart_1 comes from this call. Empty references leave their attributes out,
    // while the title element is still written.
    bare.SetNumber(1);
    EXPECT_EQ(WrittenRecord(writer, bare),
              "<qvml:chartInfo id=\"chart_1\"><qvml:title/></qvml:chartInfo>");

    ywx::CTextStyle cyrillic(ywx::CTextStyle::kAllFieldsMask);
    // The font record is reset first, so that the face, charset and height set below are the only
    // values in it. Charset 204 is the one that the free text test further down finds together
    // with code page 1251.
    cyrillic.logFont = {};
    cyrillic.SetFaceName(u"Arial");
    cyrillic.logFont.lfCharSet = 204;
    cyrillic.logFont.lfHeight = -12;
    const QString textId =
        writer.AddTextInfo(cyrillic, CShadowStyle(CShadowStyle::kAllFieldsMask), false).Id();
    ywx::XPtr<CInfoSubChart> first(new CInfoSubChart(u"\u041F\u043B\u0430\u043D A"_s));
    ywx::XPtr<CInfoSubChart> second(new CInfoSubChart(u"\u041F\u043B\u0430\u043D B"_s));
    auto& charts = writer.Charts();
    // The titles end in A and B and the references are equal, so the title text alone must
    // separate the two charts. Asking for the first again returns chart_1, which shows that a
    // repeat is found and not appended.
    EXPECT_EQ(
        charts.FindOrAdd(ChCqvChartInfo(first.Get(), textId, u"BoxInfo_1"_s, {}, {}, 204)).Id(),
        u"chart_1"_s);
    EXPECT_EQ(
        charts.FindOrAdd(ChCqvChartInfo(second.Get(), textId, u"BoxInfo_1"_s, {}, {}, 204)).Id(),
        u"chart_2"_s);
    EXPECT_EQ(
        charts.FindOrAdd(ChCqvChartInfo(first.Get(), textId, u"BoxInfo_1"_s, {}, {}, 204)).Id(),
        u"chart_1"_s);
    ChCqvChartInfo titled = charts.At(0);
    const std::string markup = WrittenRecord(writer, titled);
    // Calling rfind with position 0 can match at the very start or not at all, so this tests that
    // the markup begins with the given text. The encoded title after CDATA is left open; its
    // content is checked by reading it back.
    EXPECT_EQ(markup.rfind("<qvml:chartInfo id=\"chart_1\" boxInfoRef=\"BoxInfo_1\"><qvml:title "
                           "valueInfoRef=\"TextInfo_1\" filter=\"A85\"><![CDATA[",
                           0),
              0u)
        << markup;

    auto read = qvtest::ReadWritten(qvtest::WriteInfoLists(writer));
    // The second chart is taken so that the title must have come from its own element. Getting the
    // Cyrillic letters back shows that the charset given to the writer and the one used by the
    // reader agree.
    auto* chart = read->Info<QV4::CSub>(QVML::kTableCharts, "chart_2");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->title, u"\u041F\u043B\u0430\u043D B"_s);
}

ywx::CSubChartStyle PageStyle()
{
    ywx::CSubChartStyle style(ywx::CSubChartStyle::kAllFieldsMask);
    // Both centring options are on and the down-then-over option is off. The print test relies on
    // this: none of these three is then written as an attribute.
    style.options = ywx::CSubChartStyle::kOptionCenterHorizontally |
                    ywx::CSubChartStyle::kOptionCenterVertically;
    // The last margin is the bottom one, which the print test reads back as 1.0. It differs from
    // the others, so margins put in the wrong order would show.
    style.margins = {0.5, 0.75, 0.5, 1.0};
    style.pageOverlap = 0.25;
    style.pageAcross = 1;
    style.pageDown = 0;
    style.orientation = ywx::CSubChartStyle::kOrientationLandscape;
    style.paperSize = ywx::CSubChartStyle::kPaperA4;
    return style;
}

TEST(QvmlPrintInfos, AttributesDevModeAndSharing)
{
    CXmlWriteContext writer;
    auto& prints = writer.Prints();
    // The reference is kept in order to compare addresses below. Equal ids could also come from a
    // copy, whereas the same address proves that the stored entry itself was returned.
    const ChCqvPrintInfo& plain = prints.FindOrAdd(ChCqvPrintInfo(PageStyle()));
    ywx::CSubChartStyle nearly = PageStyle();
    // A margin that differs by 0.0000005 still counts as the same print info, so the comparison
    // has a tolerance. The changed page count further down is a real difference and makes the
    // second entry.
    nearly.margins.left += 5e-7;
    EXPECT_EQ(&prints.FindOrAdd(ChCqvPrintInfo(nearly)), &plain);
    ywx::CSubChartStyle across = PageStyle();
    across.pageAcross = 2;
    // This assignment replaces the options and so also turns both centring options off. That is
    // why the second record later has centerHorizontally and centerVertically written as false.
    across.options = ywx::CSubChartStyle::kPageDownThenOver;
    prints.FindOrAdd(ChCqvPrintInfo(across));
    ASSERT_EQ(prints.Size(), 2u);

    ChCqvPrintInfo first = prints.At(0);
    const auto group = writer.CreateElement("prints");
    first.Write(writer, group, u"  ");
    const auto element = qvtest::ChildElements(writer.Document(), group)[0];
    // Values left out here are the ones the style has in common with the defaults: centring on,
    // over then down, one page across and zero down. Only the overlap of 0.25 needs an attribute.
    EXPECT_EQ(writer.Document().AttributeNames(element),
              (std::vector<std::string>{"id", "pageOverlap"}));
    const auto children = qvtest::ChildElements(writer.Document(), element);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(writer.Document().Name(children[0]), u"qvml:devmode"_s);
    // The device settings are Ascii85 text inside the first child. Clean runs before Decode, since
    // the text is taken as it stands in the document.
    const QByteArray text = QV4::CAscii85::Clean(
        writer.Document().Text(writer.Document().FirstChild(children[0])).toLatin1());
    const QByteArray devMode =
        QV4::CAscii85::Decode(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    // The size is asserted before the loop and the mid call, both of which rely on fixed byte
    // positions.
    ASSERT_EQ(devMode.size(), 220);
    for (int i = 0; i < devMode.size(); ++i) {
        // Apart from bytes 76 to 79 the block must be zero. In the Windows DEVMODEW layout the
        // orientation starts at byte 76 and the paper size at byte 78, both 16 bits wide and
        // little-endian, so the block carries 2 and then 9.
        if (i < 76 || i > 79) {
            ASSERT_EQ(devMode[i], '\0') << i;
        }
    }
    EXPECT_EQ(devMode.mid(76, 4), QByteArray("\x02\x00\x09\x00", 4));

    ChCqvPrintInfo second = prints.At(1);
    const std::string markup = WrittenRecord(writer, second);
    EXPECT_NE(markup.find("centerHorizontally=\"false\" centerVertically=\"false\" "
                          "printOverAndDown=\"false\" pageOverlap=\"0.25\" pageAcross=\"2\">"),
              std::string::npos)
        << markup;

    // Both page orders, the centring and the page settings read back through a chart info.
    auto& charts = writer.Charts();
    // A print info is not looked up directly; it is applied to the sub-chart that refers to it.
    // Two charts without a sub-chart object are enough, and their different print references keep
    // them apart as chart_1 and chart_2.
    charts.FindOrAdd(ChCqvChartInfo(nullptr, {}, {}, u"PrintInfo_1"_s, {}, 0));
    charts.FindOrAdd(ChCqvChartInfo(nullptr, {}, {}, u"PrintInfo_2"_s, {}, 0));
    auto read = qvtest::ReadWritten(qvtest::WriteInfoLists(writer));
    auto* overThenDown = read->Info<QV4::CSub>(QVML::kTableCharts, "chart_1");
    auto* downThenOver = read->Info<QV4::CSub>(QVML::kTableCharts, "chart_2");
    ASSERT_NE(overThenDown, nullptr);
    ASSERT_NE(downThenOver, nullptr);
    EXPECT_EQ(overThenDown->options & ywx::CSubChartStyle::kPageDownThenOver, 0u);
    EXPECT_NE(downThenOver->options & ywx::CSubChartStyle::kPageDownThenOver, 0u);
    // Centring that is on is left out, and the reader then keeps its preset centring; off is
    // written and read as off.
    EXPECT_EQ(overThenDown->options & ywx::CSubChartStyle::kPageCenterHorizontally,
              uint32_t{ywx::CSubChartStyle::kPageCenterHorizontally});
    // These two checks read the written false values. Without the attributes the reader's preset
    // would have left centring on, as it does for the first chart.
    EXPECT_FALSE(downThenOver->CenterHorizontally());
    EXPECT_FALSE(downThenOver->CenterVertically());
    EXPECT_EQ(overThenDown->orientation, ywx::CSubChartStyle::kOrientationLandscape);
    EXPECT_EQ(overThenDown->paperSize, ywx::CSubChartStyle::kPaperA4);
    EXPECT_EQ(overThenDown->margins.bottom, 1.0);
    EXPECT_EQ(downThenOver->pageAcross, 2);
    EXPECT_EQ(overThenDown->pageOverlap, 0.25);
}

TEST(QvmlSpaceInfos, AllSevenAttributesAndMinimumsKeepApart)
{
    CXmlWriteContext writer;
    // The five distances are all different multiples of 0.125, so an attribute filled from the
    // wrong field would be noticed, and the values survive the way through text exactly.
    ywx::CSpacingStyle spacing(ywx::CSpacingStyle::kAllFieldsMask);
    spacing.topSpacing = 0.125;
    spacing.bottomSpacing = 0.25;
    spacing.horizSpacing = 0.375;
    spacing.vertSpacing = 0.5;
    spacing.grpDistance = 0.625;
    auto& spaces = writer.Spaces();
    // The two records have the same spacing and differ in the minimum box width and height alone,
    // which must be enough to give them separate ids.
    const QString branch = spaces.FindOrAdd(ChCqvSpaceInfo(spacing, 0, 0)).Id();
    const QString chart = spaces.FindOrAdd(ChCqvSpaceInfo(spacing, 1.5, 0.75)).Id();
    EXPECT_NE(branch, chart);
    // A minimum width of 0.0000000001 is treated as 0, so the first entry is returned. Minimums
    // are compared with a tolerance, in the same spirit as the print margins.
    EXPECT_EQ(spaces.FindOrAdd(ChCqvSpaceInfo(spacing, 1e-10, 0)).Id(), branch);
    ChCqvSpaceInfo first = spaces.At(0);
    // Zero minimums are written out as 0, unlike the print settings, where default values are
    // dropped.
    EXPECT_EQ(WrittenRecord(writer, first),
              "<qvml:spaceInfo id=\"SpacingInfo_1\" boxMinWidth=\"0\" boxMinHeight=\"0\" "
              "topSpacing=\"0.125\" bottomSpacing=\"0.25\" horizSpacing=\"0.375\" "
              "vertSpacing=\"0.5\" grpDistance=\"0.625\"/>");
    auto read = qvtest::ReadWritten(qvtest::WriteInfoLists(writer));
    auto* space = read->Info<QV4::CSpc>(QVML::kTableSpaces, "SpacingInfo_2");
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->boxMinWidth, 1.5);
    EXPECT_EQ(space->grpDistance, 0.625);
    EXPECT_EQ(space->vertSpacing, 0.5);
}

template <class Style>
void SetSeparators(Style& style, const char16_t* decimal, const char16_t* thousand)
{
    // The copy below moves the characters without a terminator, so the zeros filled in here end
    // the strings and also clear any older, longer separator. A separator must be shorter than its
    // array for a zero to remain.
    std::fill(std::begin(style.decimalSep), std::end(style.decimalSep), u'\0');
    std::fill(std::begin(style.thousandSep), std::end(style.thousandSep), u'\0');
    std::char_traits<char16_t>::copy(style.decimalSep, decimal,
                                     std::char_traits<char16_t>::length(decimal));
    std::char_traits<char16_t>::copy(style.thousandSep, thousand,
                                     std::char_traits<char16_t>::length(thousand));
}

TEST(QvmlAmountInfos, FormatWordsFlagsAndReadBack)
{
    ywx::CMoneyStyle money(ywx::CMoneyStyle::kAllFieldsMask);
    SetSeparators(money, u",", u".");
    std::fill(std::begin(money.currency), std::end(money.currency), u'\0');
    money.currency[0] = u'\u20AC';
    money.numDigits = 2;
    money.positiveOrder = ywx::CMoneyStyle::kSymbolAfter;
    money.leadingZero = 0;
    // The copy is taken after the other fields are set, so leadingZero is the one difference
    // between the two money styles.
    ywx::CMoneyStyle shownMoney = money;
    shownMoney.leadingZero = ywx::CMoneyStyle::kLeadingZeroShown;
    ywx::CAmountStyle amount(ywx::CAmountStyle::kAllFieldsMask);
    SetSeparators(amount, u"", u"");
    amount.numDigits = 3;
    // The separators and digits match those of the money style, which shows that an amount and a
    // money style stay separate even where their shared fields are equal.
    ywx::CAmountStyle sameAsMoney(ywx::CAmountStyle::kAllFieldsMask);
    SetSeparators(sameAsMoney, u",", u".");
    sameAsMoney.numDigits = 2;

    CXmlWriteContext writer;
    auto& amounts = writer.Amounts();
    // The rows must stay in this order, because the expected ids count up with them. Comparing
    // rows isolates parts of the hexadecimal format: showing the leading zero turns 13 into 1F, a
    // difference of 0C, and the plain number with the same separators has 12 where money has 13.
    const struct {
        ChCqvAmountInfo record;
        const char* markup;
    } cases[] = {
        {ChCqvAmountInfo(money),
         "<qvml:amountInfo id=\"AmountInfo_1\" format=\"13\" iDigits=\"2\" sDecimal=\",\" "
         "sThousand=\".\" sCurrency=\"\x80\" cyBefore=\"false\"/>"},
        {ChCqvAmountInfo(amount),
         "<qvml:amountInfo id=\"AmountInfo_2\" format=\"10\" iDigits=\"3\"/>"},
        {ChCqvAmountInfo(shownMoney),
         "<qvml:amountInfo id=\"AmountInfo_3\" format=\"1F\" iDigits=\"2\" sDecimal=\",\" "
         "sThousand=\".\" sCurrency=\"\x80\" cyBefore=\"false\"/>"},
        {ChCqvAmountInfo(sameAsMoney),
         "<qvml:amountInfo id=\"AmountInfo_4\" format=\"12\" iDigits=\"2\" sDecimal=\",\" "
         "sThousand=\".\"/>"},
    };
    // Looking each record up and writing it in the same step ties the number in its id to its
    // place in the table.
    for (const auto& row : cases) {
        ChCqvAmountInfo stored = amounts.FindOrAdd(row.record);
        EXPECT_EQ(WrittenRecord(writer, stored), row.markup);
    }
    // The first style is asked for again after three others were added, so the search must go over
    // the whole list and not stop at the latest entry.
    EXPECT_EQ(amounts.FindOrAdd(ChCqvAmountInfo(money)).Id(), u"AmountInfo_1"_s);

    auto read = qvtest::ReadWritten(qvtest::WriteInfoLists(writer));
    auto* clear = read->Info<QV4::CAmt>(QVML::kTableAmounts, "AmountInfo_1");
    auto* shown = read->Info<QV4::CAmt>(QVML::kTableAmounts, "AmountInfo_3");
    auto* number = read->Info<QV4::CAmt>(QVML::kTableAmounts, "AmountInfo_2");
    ASSERT_TRUE(clear && shown && number);
    EXPECT_TRUE(clear->money);
    EXPECT_EQ(clear->moneyStyle->numDigits, 2);
    EXPECT_EQ(QString::fromUtf16(clear->moneyStyle->decimalSep), u","_s);
    // The euro sign is written as the single byte 80 hexadecimal, its place in Windows-1252, and
    // must come back as U+20AC.
    EXPECT_EQ(QString::fromUtf16(clear->moneyStyle->currency), u"\u20AC"_s);
    EXPECT_EQ(clear->moneyStyle->positiveOrder, ywx::CMoneyStyle::kSymbolAfter);
    // A hidden leading zero is read as a field that is not set, so the mask is checked and not the
    // value. For the shown one the value itself is read back.
    EXPECT_EQ(clear->moneyStyle->mask & ywx::CMoneyStyle::kMaskLeadingZero, 0u);
    EXPECT_EQ(shown->moneyStyle->leadingZero, ywx::CMoneyStyle::kLeadingZeroShown);
    EXPECT_FALSE(number->money);
    EXPECT_EQ(number->amountStyle->numDigits, 3);
}

// A drawing of a chosen kind whose styles a test chooses.
class CInfoDrawing final : public ywx::CObj, public ywx::XChDrawing {
public:
    int32_t GetDrawingType() override { return m_kind; }
    bool GetDrawingStyle(ywx::CDrawingStyle& style) override
    {
        // Four different coordinates make a mix-up of the sides visible in the written rect. The
        // anchor starts out as none, so a drawing is written without one unless a test asks for
        // it.
        style.left = 1;
        style.top = 2.5;
        style.right = 3;
        style.bottom = 4.125;
        style.anchorKind = m_anchorKind;
        style.anchor = m_anchor;
        return true;
    }
    bool GetLineStyle(CLineStyle& style) override
    {
        // The direction and width are filled in even when the result is false, so m_hasLine
        // controls the answer and not the contents of the style.
        style.direction = m_direction;
        style.width = 0.01;
        return m_hasLine;
    }
    bool GetLineShadowStyle(CShadowStyle& style) override
    {
        style.style = 0;
        return m_hasShadow;
    }
    bool GetBoxStyle(ywx::CBoxStyle& style) override
    {
        style.shape = 1;
        return true;
    }
    bool GetBoxShadowStyle(CShadowStyle& style) override
    {
        style.style = 0;
        return true;
    }
    bool GetTextStyle(ywx::CTextStyle& style) override
    {
        // Height and face are the same for every drawing and no charset is chosen, so a second
        // text info can arise from the text that is to be carried.
        style.logFont = {};
        style.SetFaceName(u"Arial");
        style.logFont.lfHeight = -10;
        return true;
    }
    bool GetTextShadowStyle(CShadowStyle& style) override
    {
        style.style = 0;
        return true;
    }
    bool GetPlainText(ywx::XVariant& out, int32_t /*option*/) override
    {
        out = ywx::XVariant::InitString(m_text);
        return true;
    }
    bool GetImageStyle(ywx::CQvImageStyle& /*style*/) override { return true; }

    // The kind does not choose the record class: a test sets it to match the class that it names
    // in WrittenFreeObject.
    int32_t m_kind = ywx::kDrawingLine;
    int32_t m_direction = 1;
    bool m_hasLine = true;
    bool m_hasShadow = true;
    QString m_text;
    int32_t m_anchorKind = ywx::CDrawingStyle::kAnchorNone;
    ywx::XPtr<ywx::XObj> m_anchor;
};

template <class Kind>
std::string WrittenFreeObject(CXmlWriteContext& writer, CInfoDrawing* drawing, int32_t number,
                              bool* result = nullptr)
{
    // Kind cannot be deduced from the arguments and is named by the caller. A new record is built
    // on each call, so changes made to the drawing between two calls are seen.
    Kind record(drawing);
    // The number is given by hand and becomes the FreeObj id, so a test can write one drawing
    // under several numbers.
    record.SetNumber(number);
    return WrittenRecord(writer, record, result);
}

TEST(QvmlFreeObjects, KindsTypesAndChildren)
{
    CXmlWriteContext writer;
    ywx::XPtr<CInfoDrawing> line(new CInfoDrawing);
    const struct {
        int32_t direction;
        const char* type;
    } directions[] = {{3, "horizLine"}, {4, "horizLine"}, {5, "vertLine"},
                      {6, "vertLine"},  {1, "diagLine"},  {8, "diagLine"}};
    // One drawing is reused and its direction changed for each row. Directions 3 and 4 share the
    // word horizLine, yet each of the six adds its own line info to the writer.
    for (const auto& row : directions) {
        line->m_direction = row.direction;
        const std::string markup = WrittenFreeObject<ChCqvFreeObjLineInfo>(writer, line.Get(), 1);
        EXPECT_NE(markup.find("type=\"" + std::string(row.type) + "\""), std::string::npos)
            << row.direction;
    }
    // Each direction is a line info of its own; the last is the sixth.
    EXPECT_EQ(WrittenFreeObject<ChCqvFreeObjLineInfo>(writer, line.Get(), 3),
              "<qvml:freeObject id=\"FreeObj_3\" type=\"diagLine\"><qvml:rect left=\"1\" "
              "top=\"2.5\" right=\"3\" bottom=\"4.125\"/><qvml:freeLine "
              "valueInfoRef=\"LineInfo_6\"/></qvml:freeObject>");
    // A line needs both its style and its shadow: with the shadow refused, the freeLine element is
    // left out. With the line style refused as well, the object still appears with its type.
    line->m_hasShadow = false;
    EXPECT_EQ(WrittenFreeObject<ChCqvFreeObjLineInfo>(writer, line.Get(), 4).find("freeLine"),
              std::string::npos);
    line->m_hasLine = false;
    EXPECT_NE(WrittenFreeObject<ChCqvFreeObjLineInfo>(writer, line.Get(), 4).find("diagLine"),
              std::string::npos);

    ywx::XPtr<CInfoDrawing> box(new CInfoDrawing);
    box->m_kind = ywx::kDrawingShape;
    EXPECT_EQ(WrittenFreeObject<ChCqvFreeObjBoxInfo>(writer, box.Get(), 5),
              "<qvml:freeObject id=\"FreeObj_5\" boxInfoRef=\"BoxInfo_1\" type=\"rect\">"
              "<qvml:rect left=\"1\" top=\"2.5\" right=\"3\" bottom=\"4.125\"/></qvml:freeObject>");

    ywx::XPtr<CInfoDrawing> text(new CInfoDrawing);
    text->m_kind = ywx::kDrawingTextBox;
    // No text has been set yet, so the freeText element has a style reference and no content. This
    // registers TextInfo_1, to be compared with the entry that the Cyrillic text adds next.
    const std::string empty = WrittenFreeObject<ChCqvFreeObjTextInfo>(writer, text.Get(), 6);
    EXPECT_NE(empty.find("type=\"text\""), std::string::npos);
    EXPECT_NE(empty.find("<qvml:freeText valueInfoRef=\"TextInfo_1\"/>"), std::string::npos)
        << empty;
    // Cyrillic text takes the charset that can carry it, and is kept in its code page.
    text->m_text = u"\u041E\u0442\u0434\u0435\u043B"_s;
    const std::string cyrillic = WrittenFreeObject<ChCqvFreeObjTextInfo>(writer, text.Get(), 7);
    EXPECT_NE(cyrillic.find("filter=\"A85\""), std::string::npos);
    // The font is the same both times, so the second text info exists because of its charset
    // alone. The charset belongs to the shared style, and texts that need different charsets
    // cannot use one info.
    ASSERT_EQ(writer.Texts().Size(), 2u);
    EXPECT_EQ(writer.Texts().At(1).charset, 204);
    EXPECT_EQ(writer.Texts().At(1).GetCodePage(), 1251);

    ywx::XPtr<CInfoDrawing> picture(new CInfoDrawing);
    picture->m_kind = ywx::kDrawingPicture;
    EXPECT_NE(WrittenFreeObject<ChCqvFreeObjPictureInfo>(writer, picture.Get(), 8)
                  .find("type=\"picture\"><qvml:rect left=\"1\" top=\"2.5\" right=\"3\" "
                        "bottom=\"4.125\"/><qvml:freePhoto/></qvml:freeObject>"),
              std::string::npos);
}

TEST(QvmlFreeObjects, AnchorNamesTheWrittenPosition)
{
    CXmlWriteContext writer;
    ywx::XPtr<CInfoPosition> position(new CInfoPosition);
    // The id differs from the record number used below, so the test can tell which of the two ends
    // up in the reference.
    position->m_id = 42;
    ywx::XPtr<CInfoDrawing> drawing(new CInfoDrawing);
    drawing->m_anchorKind = ywx::CDrawingStyle::kAnchorPosition;
    // The position has several base classes, and the cast names the one through which it is turned
    // into a plain object for the anchor.
    drawing->m_anchor = ywx::XPtr<ywx::XObj>(static_cast<ywx::XChPosition*>(position.Get()));
    // Not written by the hierarchy: no anchor.
    EXPECT_EQ(WrittenFreeObject<ChCqvFreeObjLineInfo>(writer, drawing.Get(), 1).find("anchor"),
              std::string::npos);
    // From here on position 42 is known as record 5, and the same drawing gets its anchor.
    // Positions must therefore be numbered before the free objects that hang on them are written.
    writer.SetPositionRecordNumber(42, 5);
    EXPECT_NE(WrittenFreeObject<ChCqvFreeObjLineInfo>(writer, drawing.Get(), 1)
                  .find("<qvml:anchor positionRef=\"Record_5\"><qvml:displacement x=\"0\" "
                        "y=\"0\"/><qvml:positionDim cx=\"0\" cy=\"0\"/></qvml:anchor>"
                        "</qvml:freeObject>"),
              std::string::npos);
    // Any other anchoring writes none.
    drawing->m_anchorKind = ywx::CDrawingStyle::kAnchorClass256;
    EXPECT_EQ(WrittenFreeObject<ChCqvFreeObjLineInfo>(writer, drawing.Get(), 1).find("anchor"),
              std::string::npos);
}

TEST(QvmlAuxLines, EdgesDisplacementsAndEnds)
{
    CXmlWriteContext writer;
    ywx::XPtr<qvtest::CTypedFakeFieldDef> one(
        new qvtest::CTypedFakeFieldDef(nullptr, 11, ywx::kTypeFieldDef));
    ywx::XPtr<qvtest::CTypedFakeFieldDef> two(
        new qvtest::CTypedFakeFieldDef(nullptr, 12, ywx::kTypeFieldDef));
    ywx::CAuxLineStyle style(ywx::CAuxLineStyle::kAllFieldsMask);
    // The edges are not copied as they are: 5 is expected as 4, and hexadecimal 32 as 2.
    style.edgeOne = 5;
    style.edgeTwo = 0x32;
    style.positionOne = ywx::XPtr<ywx::XObj>(static_cast<ywx::XChFieldDef*>(one.Get()));
    style.positionTwo = ywx::XPtr<ywx::XObj>(static_cast<ywx::XChFieldDef*>(two.Get()));
    const double single[] = {0.25};
    style.auxDisplacement.SetDoubleArray(1, single);
    ChCqvAuxLineInfo line(style, u"LineInfo_1"_s);
    line.SetNumber(1);
    // Neither end has a record number yet, so the line reports its ends as missing and Write
    // returns false. The flag starts as true to make sure that Write is what clears it.
    EXPECT_FALSE(line.EndsWritten(writer));
    bool result = true;
    WrittenRecord(writer, line, &result);
    EXPECT_FALSE(result);
    writer.SetPositionRecordNumber(11, 2);
    writer.SetPositionRecordNumber(12, 9);
    EXPECT_TRUE(line.EndsWritten(writer));
    // The same record object succeeds once both ends are numbered, so the lookup happens at
    // writing time and not when the record is made. One displacement fills d1, and d2 and d3
    // become 0.
    EXPECT_EQ(WrittenRecord(writer, line),
              "<qvml:auxLine id=\"Auxline_1\" edgeOne=\"4\" edgeTwo=\"2\" "
              "positionOne=\"Record_2\" positionTwo=\"Record_9\" lineInfoRef=\"LineInfo_1\">"
              "<qvml:auxDisplacement d1=\"0.25\" d2=\"0\" d3=\"0\"/></qvml:auxLine>");
    // The element has room for three displacements, so of these four values the last, 2, is
    // dropped.
    const double four[] = {0.5, 0.75, 1, 2};
    style.auxDisplacement.SetDoubleArray(4, four);
    ChCqvAuxLineInfo longer(style, {});
    longer.SetNumber(2);
    EXPECT_NE(WrittenRecord(writer, longer)
                  .find("<qvml:auxDisplacement d1=\"0.5\" d2=\"0.75\" d3=\"1\"/>"),
              std::string::npos);
    EXPECT_FALSE(line.IsSameAs(longer));
}

}  // namespace

namespace {

// A write context whose field definitions count as written once asked for.
class CFieldDefWriteContext final : public CXmlWriteContext {
public:
    bool WriteFieldDef(ywx::XChFieldDef* fieldDef) override
    {
        // The id is noted, the definition is marked as written and no markup is made. The mark
        // matters: the footer test expects a second writing of the same layout to ask for nothing
        // more.
        m_written.push_back(fieldDef->GetId());
        MarkFieldDefWritten(fieldDef->GetId());
        return true;
    }
    std::vector<int32_t> m_written;
};

// Field definitions named as the writer names them, so that what it writes reads back.
const std::string kLayoutFields =
    "<fieldDefs><fieldDef id='FldDef_1' uid='1'>A</fieldDef><fieldDef id='FldDef_2' "
    "uid='2'>B</fieldDef><fieldDef id='FldDef_3' uid='3'>C</fieldDef><fieldDef id='FldDef_4' "
    "uid='4'>D</fieldDef></fieldDefs>";

class QvmlLayoutInfos : public qvtest::CContentTest {
protected:
    // A box layout made by the reader from the layouts element.
    ywxl6::ILSBoxLayout* ReadLayout(const std::string& layout)
    {
        // Every read fills a project of its own, as a file is opened into one.
        m_context.reset();
        m_project = MakeProject();
        Parse(kLayoutFields + "<layouts>" + layout + "</layouts>");
        // Field definitions are read before the layouts, because the label cells refer to them by
        // id.
        EXPECT_EQ(Run(&QVML::ReadFieldDefs), ywx::kFileOk);
        EXPECT_EQ(Run(&QVML::ReadLayouts), ywx::kFileOk);
        // Tests give their layout the id L, which is the one looked up here. The pointer is
        // borrowed from the info, and null means that no such layout was found.
        auto* info =
            QVML::LookupInfo<QV4::CLbl>(m_context->Table(QVML::kTableLayouts), u"L"_s, false);
        return info ? info->boxLayout.Get() : nullptr;
    }
    std::string Written(ywxl6::ILSBoxLayout* layout, bool* result = nullptr)
    {
        ChCqvLayoutInfo record(layout);
        // The number is fixed at 1, so every layout is written as LayoutInfo_1 and two results can
        // be compared as whole strings.
        record.SetNumber(1);
        return WrittenRecord(m_writer, record, result);
    }
    // One writer serves the whole test, so field definitions marked as written by one call stay
    // marked for the next.
    CFieldDefWriteContext m_writer;
};

TEST_F(QvmlLayoutInfos, AnEmptyLayoutHasOnePlaceholderCell)
{
    ywxl6::ILSBoxLayout* layout = ReadLayout("<boxLayout id='L' leftMargin='0.5'/>");
    ASSERT_NE(layout, nullptr);
    // The margin given in the source is kept and the three others get 0.027777778, which is 1/36.
    // The header and footer sections stay empty, while the box section gets a row with one empty
    // cell.
    EXPECT_EQ(Written(layout),
              "<qvml:boxLayout id=\"LayoutInfo_1\" topMargin=\"0.027777778\" leftMargin=\"0.5\" "
              "rightMargin=\"0.027777778\" bottomMargin=\"0.027777778\">\n    "
              "<qvml:headerLabels>\n    </qvml:headerLabels>\n    <qvml:boxLabels>\n      "
              "<qvml:labelRow><qvml:labelCell/></qvml:labelRow>\n    </qvml:boxLabels>\n    "
              "<qvml:footerLabels>\n    </qvml:footerLabels>\n  </qvml:boxLayout>");
    // Layouts are one info per layout.
    EXPECT_EQ(m_writer.Layouts().FindOrAdd(ChCqvLayoutInfo(layout)).Id(), u"LayoutInfo_1"_s);
    EXPECT_EQ(m_writer.Layouts().FindOrAdd(ChCqvLayoutInfo(layout)).Id(), u"LayoutInfo_1"_s);
}

TEST_F(QvmlLayoutInfos, FooterCellsAndFieldDefinitions)
{
    ywxl6::ILSBoxLayout* layout = ReadLayout(
        "<boxLayout id='L'><boxLabels><labelRow><labelCell fieldDefRef='FldDef_1'/></labelRow>"
        "<labelRow><labelCell fieldDefRef='FldDef_2'/></labelRow></boxLabels>"
        "<footerLabels><labelRow><labelCell fieldDefRef='FldDef_3'/><labelCell "
        "fieldDefRef='FldDef_4'/>"
        "</labelRow></footerLabels></boxLayout>");
    ASSERT_NE(layout, nullptr);
    const std::string markup = Written(layout);
    EXPECT_NE(markup.find("<qvml:boxLabels>\n      <qvml:labelRow><qvml:labelCell "
                          "fieldDefRef=\"FldDef_1\"/></qvml:labelRow>\n      <qvml:labelRow>"
                          "<qvml:labelCell fieldDefRef=\"FldDef_2\"/></qvml:labelRow>\n    "
                          "</qvml:boxLabels>"),
              std::string::npos)
        << markup;
    // The footer ends with an extra row holding one empty cell, which the source did not have. The
    // box section above gets no such row.
    EXPECT_NE(markup.find("<qvml:footerLabels>\n      <qvml:labelRow><qvml:labelCell "
                          "fieldDefRef=\"FldDef_3\"/><qvml:labelCell fieldDefRef=\"FldDef_4\"/>"
                          "</qvml:labelRow>\n      <qvml:labelRow><qvml:labelCell/>"
                          "</qvml:labelRow>\n    </qvml:footerLabels>"),
              std::string::npos)
        << markup;
    // Each definition is written once, on its first reference.
    EXPECT_EQ(m_writer.m_written, (std::vector<int32_t>{1, 2, 3, 4}));
    Written(layout);
    EXPECT_EQ(m_writer.m_written.size(), 4u);
}

TEST_F(QvmlLayoutInfos, AFieldDefinitionThatCannotBeWrittenFailsTheLayout)
{
    ywxl6::ILSBoxLayout* layout = ReadLayout(
        "<boxLayout id='L'><boxLabels><labelRow><labelCell fieldDefRef='FldDef_1'/></labelRow>"
        "</boxLabels></boxLayout>");
    ASSERT_NE(layout, nullptr);
    // The plain context writes no field definitions yet: no reference may name a missing one.
    CXmlWriteContext plain;
    ChCqvLayoutInfo record(layout);
    record.SetNumber(1);
    bool result = true;
    // The failure must reach the caller as false, and the cell must lose its reference. A file
    // that names a definition it does not contain could not be resolved by a reader.
    const std::string markup = WrittenRecord(plain, record, &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(markup.find("fieldDefRef"), std::string::npos);
}

}  // namespace

namespace {

// The item of the field definition in the grid cell, to give it a frame.
ywx::XPtr<ywxl6::ILSItem> FirstItem(ywxl6::ILSBoxLayout& layout, int32_t row, int32_t column)
{
    ywx::XPtr<ywxl6::ILSCell> cell;
    ywx::XPtr<ywxl6::ILSItem> item;
    // A cell that is missing or empty leaves the item null, so the caller has to test the result
    // before using it.
    if (layout.GetCell(row, column, &cell) && cell) {
        cell->GetItem(0, &item);
    }
    return item;
}

TEST_F(QvmlLayoutInfos, GridLinesFollowTheFramesBetweenCells)
{
    const std::string stacked =
        "<boxLayout id='L'><boxLabels><labelRow><labelCell fieldDefRef='FldDef_1'/></labelRow>"
        "<labelRow><labelCell fieldDefRef='FldDef_2'/></labelRow></boxLabels></boxLayout>";
    ywxl6::ILSBoxLayout* layout = ReadLayout(stacked);
    ASSERT_NE(layout, nullptr);
    // A visible frame under the first cell (side 4) and none over the second (side 2): the
    // first cell index is marked, the last never is.
    ywx::CBoxStyle frame(ywx::CBoxStyle::kAllFieldsMask);
    frame.frameStyle = ywx::CBoxStyle::kFrameSingle;
    frame.lineStyle = ywx::kPenSolid;
    ywx::XPtr<ywxl6::ILSItem> first = FirstItem(*layout, 0, 0);
    ASSERT_TRUE(first);
    {
        // The border is set inside a set-up scope of the project that owns the layout. The braces
        // close that scope before the layout is written.
        qvtest::CSetUpScope setUp(*m_project);
        first->SetBorder(4, frame);
    }
    // One frame on one side of the boundary is enough for horizLine. The second cell is the last
    // in its column and stays unmarked.
    EXPECT_NE(Written(layout).find("<qvml:boxLabels>\n      <qvml:labelRow><qvml:labelCell "
                                   "fieldDefRef=\"FldDef_1\" horizLine=\"insideBox\"/>"
                                   "</qvml:labelRow>\n      <qvml:labelRow><qvml:labelCell "
                                   "fieldDefRef=\"FldDef_2\"/></qvml:labelRow>"),
              std::string::npos)
        << Written(layout);

    // A column boundary between two cells comes back as it was written; without lines in the
    // first cell there is no separator, although the second cell has its frame.
    const struct {
        const char* first;
        bool marked;
    } cases[] = {{" fieldDefRef='FldDef_1'", true}, {"", false}};
    for (const auto& row : cases) {
        const std::string layoutText = std::string(
                                           "<boxLayout id='L'><boxLabels><labelRow>"
                                           "<labelCell vertLine='insideBox'") +
                                       row.first +
                                       "/><labelCell fieldDefRef='FldDef_2'/></labelRow>"
                                       "</boxLabels></boxLayout>";
        const std::string markup = Written(ReadLayout(layoutText));
        EXPECT_EQ(markup.find("vertLine=\"insideBox\"") != std::string::npos, row.marked) << markup;
    }
}

TEST_F(QvmlLayoutInfos, AWrittenLayoutReadsBackToTheSameGrid)
{
    const std::string grid =
        "<boxLayout id='L' topMargin='0.125'><headerLabels><labelRow><labelCell "
        "fieldDefRef='FldDef_1'/></labelRow></headerLabels><boxLabels>"
        "<labelRow><labelCell fieldDefRef='FldDef_2' vertLine='insideBox'/><labelCell "
        "fieldDefRef='FldDef_3'/></labelRow>"
        "<labelRow><labelCell vertLine='insideBox'/><labelCell fieldDefRef='FldDef_4'/></labelRow>"
        "</boxLabels></boxLayout>";
    const std::string first = Written(ReadLayout(grid));
    // The written element, renamed to the id the reader is asked for, read again.
    std::string again = first;
    // The 12 is the length of LayoutInfo_1. The id must become L because ReadLayout looks up that
    // name.
    again.replace(again.find("LayoutInfo_1"), 12, "L");
    const std::string element = again.substr(0, again.rfind('>') + 1);
    std::string unprefixed = element;
    // Each pass removes one five-letter prefix, from opening and closing tags alike, so the text
    // shrinks until none is left. The result has the plain element names that the other layouts in
    // these tests use.
    for (size_t at = unprefixed.find("qvml:"); at != std::string::npos;
         at = unprefixed.find("qvml:")) {
        unprefixed.erase(at, 5);
    }
    // Comparing whole strings shows that writing is stable: the empty row added after the header
    // is taken in by the reader and not added a second time.
    EXPECT_EQ(Written(ReadLayout(unprefixed)), first);
    EXPECT_NE(first.find("topMargin=\"0.125\""), std::string::npos);
    EXPECT_NE(first.find("<qvml:headerLabels>\n      <qvml:labelRow><qvml:labelCell "
                         "fieldDefRef=\"FldDef_1\"/></qvml:labelRow>\n      <qvml:labelRow>"
                         "<qvml:labelCell/></qvml:labelRow>\n    </qvml:headerLabels>"),
              std::string::npos)
        << first;
}

}  // namespace

namespace {

TEST_F(QvmlLayoutInfos, LayoutsAreComparedByTheirId)
{
    // Two layouts are one info when they report the same id, and two when they report none
    // (layouts of items), unless they are the same layout.
    // The first layout lives in its project, which outlasts it.
    ywx::XPtr<ywx::CProject> firstProject;
    ywx::XPtr<ywxl6::ILSBoxLayout> first(ReadLayout("<boxLayout id='L'/>"));
    // The project has to be saved at this point, because the next ReadLayout replaces m_project.
    firstProject = m_project;
    ywx::XPtr<ywxl6::ILSBoxLayout> second(ReadLayout("<boxLayout id='L'/>"));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->GetDesignId(), second->GetDesignId());
    CXmlWriteContext writer;
    auto& layouts = writer.Layouts();
    const QString firstId = layouts.FindOrAdd(ChCqvLayoutInfo(first.Get())).Id();
    const QString secondId = layouts.FindOrAdd(ChCqvLayoutInfo(second.Get())).Id();
    // The ids are equal exactly when the layouts report an id of 0 or more, so the check holds for
    // both kinds of layout. The last lookup shows that a layout always finds its own entry again.
    EXPECT_EQ(firstId == secondId, first->GetDesignId() >= 0);
    EXPECT_EQ(layouts.FindOrAdd(ChCqvLayoutInfo(second.Get())).Id(), secondId);
}

}  // namespace

namespace {

TEST_F(QvmlLayoutInfos, RulingsReadFromAFileAreWrittenBack)
{
    const std::string ruled =
        "<boxLayout id='L'><boxLabels><labelRow><labelCell fieldDefRef='FldDef_1' "
        "horizLine='insideBox'/></labelRow><labelRow><labelCell fieldDefRef='FldDef_2'/>"
        "</labelRow></boxLabels></boxLayout>";
    const std::string markup = Written(ReadLayout(ruled));
    // Here the line comes from the file and not from a border set by the test, so the reader must
    // have turned the attribute into frames that the writer recognises. A missing vertLine shows
    // that no column line is made up.
    EXPECT_NE(markup.find("horizLine=\"insideBox\""), std::string::npos) << markup;
    EXPECT_EQ(markup.find("vertLine"), std::string::npos) << markup;
}

}  // namespace
