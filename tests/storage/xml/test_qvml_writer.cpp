/*
 * Checks that charts survive a trip through the chart writer: a document is loaded into a real
 * project, serialised to bytes, loaded into a new project, and the two projects are compared as
 * lists of text lines. Other cases search the bytes for exact fragments, or call the writer's
 * parts directly with prepared input. The helpers work on the project currently in m_project, and
 * reading back replaces that project, so what is to be compared must be taken before. The last
 * group of tests saves and opens files on disk, with the real access filter and XML module
 * installed for the life of the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "ContentChartBuilder.h"
#include "ContentReadFixture.h"
#include "core/CDataFactory.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/XChAuxLine.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubTitle.h"
#include "model/CPosition.h"
#include "reports/XChProfile.h"
#include "storage/AccessFilter.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/qvx/SaveErrors.h"
#include "storage/xml/CAscii85.h"
#include "storage/xml/CWriter.h"
#include "storage/xml/ChartOutput.h"
#include "storage/xml/ContentSupport.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace {

using namespace qvtest;
using namespace Qt::StringLiterals;

// The ".." steps are folded by cleanPath as text, without looking at the disk. A file that cannot
// be opened gives an empty array and no failure here; the callers check the result of loading the
// bytes.
QByteArray WriterSampleBytes()
{
    QFile file(QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Charts read into a real project, written by the chart writer and read back.
class QvmlWriter : public ContentReadTest {
protected:
    // Titles and free texts keep their text through the real rich text, as the program does.
    QvmlWriter() : m_fakeRichText(ywx::SetDrawingRichText(nullptr)) {}
    // Puts back what the constructor got from SetDrawingRichText(nullptr). The setting lives
    // outside the fixture, so without this the tests that run later in the same process would lose
    // their fake.
    ~QvmlWriter() override { ywx::SetDrawingRichText(m_fakeRichText); }

    // Serialises the current m_project straight to memory, with no file or filter involved. A
    // result other than the expected one is recorded as a failure but does not stop the test, and
    // whatever is in the array by then is still returned.
    QByteArray Written(int32_t expected = ywx::kFileOk)
    {
        QByteArray out;
        EXPECT_EQ(QV4::BuildChartDocument(*m_project, out), expected);
        return out;
    }

    // A fresh project read from the bytes.
    void ReadBack(const QByteArray& bytes)
    {
        // The old project is let go here, so raw position pointers taken from it, such as those
        // from Boxes(), must not be used after this call. The ASSERT below leaves only this
        // helper: on a failed load the calling test goes on.
        m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
        m_project->Attach();
        ASSERT_EQ(Load(bytes.toStdString()), ywx::kFileOk);
    }

    // What a save must keep, one line per thing: the field definitions, every box in the
    // chart's order with its state, look and values, the titles and the page settings.
    std::vector<std::string> Describe()
    {
        std::vector<std::string> out;
        // Keeps the ids in the order the project lists the definitions, so that the values of each
        // box are later printed in that same order.
        std::vector<int32_t> fieldIds;
        // The lambda returns its vector by value. The loop keeps that temporary alive to its end,
        // and the iterator is released as soon as the items have been copied out.
        for (const ywx::XPtr<ywx::XObj>& item : [&] {
                 ywx::XPtr<ywx::XIterator> fields;
                 m_project->GetFieldDefs(&fields);
                 return ywx::ItemsOf(fields.Get());
             }()) {
            ywx::XPtr<ywx::XChFieldDef> field = ywx::XPtr<ywx::XChFieldDef>::Cast(item.Get());
            if (!field) {
                continue;
            }
            QString name;
            field->GetDisplayName(name);
            fieldIds.push_back(field->GetId());
            out.push_back("field " + std::to_string(field->GetId()) + " " + name.toStdString() +
                          " " + std::to_string(field->GetTypeWord()) +
                          (field->IsLinkField() ? " link" : ""));
        }
        // The walk uses its own stack instead of recursion, because this function also describes
        // the chain of 1500 boxes. The number beside each position is its depth below the root.
        std::vector<std::pair<ywx::CPosition*, int>> pending;
        if (ywx::CPosition* root = Root()) {
            pending.emplace_back(root, 0);
        }
        while (!pending.empty()) {
            auto [position, depth] = pending.back();
            pending.pop_back();
            // Copied so that the children can be pushed from last to first. With children A and B,
            // B is pushed first and A on top, so A and everything below it is described before B,
            // which is the chart's order.
            const std::vector<ywx::CPosition*> children(position->Children().begin(),
                                                        position->Children().end());
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                pending.emplace_back(*it, depth + 1);
            }
            // The leading spaces stand for the depth, so a box that comes back under another level
            // changes its line even if all else is the same. The masks pick bits 8 to 10 of state
            // word 0 and bits 11 and 12 of word 1; the other bits take no part in the comparison.
            std::string line = std::string(static_cast<size_t>(depth), ' ') +
                               std::to_string(position->GetKindCode()) + " state " +
                               std::to_string(position->GetStateWord(0) & 0x700) + "/" +
                               std::to_string(position->GetStateWord(1) & 0x1800);
            ywx::CBoxStyle box(ywx::CBoxStyle::kAllFieldsMask);
            // When the style cannot be had the fill and frame are left off, so a box that loses
            // its style gives a different line from one that keeps it.
            if (position->GetBoxStyle(box, true)) {
                line += " fill " + std::to_string(box.background.kind) + " frame " +
                        std::to_string(box.frameStyle);
            }
            const ywx::XPtr<ywx::XChPerson> person = PersonOf(position);
            // A separator is added for each definition, with or without a value, so values cannot
            // shift from one field to another unseen. Text is printed as it is; other values have
            // their kind in front, which keeps two kinds with the same number apart.
            for (const int32_t id : fieldIds) {
                const ywx::XVariant value = PersonVariant(person.Get(), id);
                line +=
                    "|" + (value.Kind() == ywx::kVarText ? value.Text().toStdString()
                                                         : std::to_string(value.Kind()) + ":" +
                                                               std::to_string(value.GetDouble()));
            }
            out.push_back(line);
        }
        ywx::XPtr<ywx::XChSubChart> main;
        ywx::XPtr<ywx::XChart> chart;
        ywx::XPtr<ywx::XIterator> lines;
        // The order of the conditions matters: main is filled by the first call and is used again
        // below, so the titles and the page are described even when there is no chart or no aux
        // lines to list.
        if (m_project->GetMainSubChart(&main) && main && main->GetChart(&chart) && chart &&
            chart->GetAuxLines(lines)) {
            for (const ywx::XPtr<ywx::XObj>& item : ywx::ItemsOf(lines.Get())) {
                auto* line = dynamic_cast<ywx::XChAuxLine*>(item.Get());
                ywx::CLineStyle style(ywx::CLineStyle::kAllFieldsMask);
                // Objects of another type and lines that yield no style are passed over. Colour
                // and style are compared, not which boxes a line joins.
                if (line != nullptr && line->GetLineStyle(style)) {
                    out.push_back("aux line " + std::to_string(style.color) + " " +
                                  std::to_string(style.style));
                }
            }
        }
        if (main) {
            // Page titles live in the chart's own mode.
            const QVML::CModeScope mode(m_project.Get(), 2, m_project->GetMode());
            // The ids stand for the places of the titles: in kSmallChart the center header is
            // number 2 and the right footer number 6. A title that exists but is empty gives a
            // line with nothing after the number, while a missing one gives no line.
            for (int32_t id = 1; id <= 6; ++id) {
                ywx::XPtr<ywx::XChSubTitle> title;
                ywx::XVariant text;
                if (main->FindSubTitle(id, title) && title) {
                    title->GetPlainText(text, true);
                    QString plain;
                    text.ToCString(plain);
                    out.push_back("title " + std::to_string(id) + " " + plain.toStdString());
                }
            }
            ywx::CSubChartStyle page(ywx::CSubChartStyle::kAllFieldsMask);
            if (main->GetSubChartStyle(page)) {
                out.push_back("page " + std::to_string(page.orientation) + " " +
                              std::to_string(page.paperSize) + " " +
                              std::to_string(page.pageOverlap) + " " +
                              std::to_string(page.pageAcross) + " " +
                              std::to_string(page.pageDown) + " " + std::to_string(page.options));
            }
        }
        return out;
    }

    // The boxes below the root that show a person, in no particular order.
    std::vector<ywx::CPosition*> Boxes()
    {
        // The pointers returned are plain ones into the project's tree and stay good only as long
        // as that project and its boxes do.
        std::vector<ywx::CPosition*> boxes;
        std::vector<ywx::CPosition*> pending{Root()};
        while (!pending.empty()) {
            ywx::CPosition* position = pending.back();
            pending.pop_back();
            // A project without a root puts a null pointer on the stack as its first entry. It is
            // dropped here and the result is empty.
            if (position == nullptr) {
                continue;
            }
            for (ywx::CPosition* child : position->Children()) {
                pending.push_back(child);
                // A box is tested when its parent is expanded, so the root itself is not returned
                // even if it shows a person.
                if (PersonOf(child)) {
                    boxes.push_back(child);
                }
            }
        }
        return boxes;
    }

    // What was set before the fixture was made. It is kept only to be put back and is not deleted
    // here.
    ywx::XRichText* m_fakeRichText;
};

TEST_F(QvmlWriter, TheSampleReadsBackAsItWasAndWritesTheSameBytesTwice)
{
    ASSERT_EQ(Load(WriterSampleBytes().toStdString()), ywx::kFileOk);
    const std::vector<std::string> before = Describe();
    const QByteArray first = Written();
    // Writing must leave no trace in the project: if numbering or written marks carried over from
    // one save to the next, the second result would differ.
    EXPECT_EQ(Written(), first);
    // The co-managers' group comes first, the box they share after it, beside it.
    const qsizetype group = first.indexOf("type=\"comanagers\"");
    // Searched for from the start of the group, so that the end tag of an earlier group is not
    // taken. indexOf gives -1 for text that is absent, and the comparisons below then fail just as
    // they do for a wrong order.
    const qsizetype groupEnd = first.indexOf("</qvml:group>", group);
    const qsizetype coBox = first.indexOf("type=\"cobox\"");
    EXPECT_GT(group, 0);
    EXPECT_GT(coBox, groupEnd);
    EXPECT_GT(groupEnd, group);
    ReadBack(first);
    EXPECT_EQ(Describe(), before);
    // The chart read back writes itself again, byte for byte.
    const QByteArray second = Written();
    // The first and second documents are not compared with each other, as the first save may still
    // bring the content into the writer's own form. From then on reading and writing must give the
    // same bytes.
    ReadBack(second);
    EXPECT_EQ(Describe(), before);
    EXPECT_EQ(Written(), second);
}

// The same trip as for the sample, with content made by the builder. Descriptions are compared
// after the first reading, bytes between the second document and the one written after reading it.
TEST_F(QvmlWriter, AGeneratedChartReadsBackWithEveryBox)
{
    CContentChartBuilder builder(7);
    ASSERT_EQ(Load(builder.Generate(120)), ywx::kFileOk);
    const std::vector<std::string> before = Describe();
    const QByteArray first = Written();
    ReadBack(first);
    EXPECT_EQ(Describe(), before);
    const QByteArray second = Written();
    ReadBack(second);
    EXPECT_EQ(Written(), second);
}

// A chain far deeper than any call stack would take writes and reads back.
TEST_F(QvmlWriter, ADeepChainWrites)
{
    constexpr int kDepth = 1500;
    ASSERT_EQ(Load(CContentChartBuilder::DeepChain(kDepth)), ywx::kFileOk);
    // Counts lines, not just boxes: field definitions, titles and the page add theirs. Since both
    // sides are counted the same way, a lost box still shows as a smaller number.
    const size_t boxes = Describe().size();
    const QByteArray bytes = Written();
    // The limit checked next is 1500 * 1000 = 1,500,000 bytes. If each level added one space, the
    // opening lines of 1500 nested boxes would alone hold about 1,125,000 spaces of indent, and
    // the closing lines as many again.
    ASSERT_FALSE(bytes.isEmpty());
    // Indents stop growing at some depth: the file grows with the boxes, not their square.
    EXPECT_LT(bytes.size(), kDepth * 1000);
    ReadBack(bytes);
    EXPECT_EQ(Describe().size(), boxes);
}

// A small chart with one of each thing the sections write.
const std::string kSmallChart = R"(<?xml version="1.0" encoding="windows-1252"?>
<qvml:chart xmlns:qvml="urn:yarrowmede:qvml">
<qvml:parameters>
  <qvml:parameter paramID="1071" filter="tab">5\n</qvml:parameter>
  <qvml:parameter paramID="1072" filter="tab">1\sFull\sname\n</qvml:parameter>
  <qvml:parameter paramID="1055">0</qvml:parameter>
</qvml:parameters>
<qvml:fieldDefs>
  <qvml:fieldDef id="F1" uid="1" type="name">Name</qvml:fieldDef>
  <qvml:fieldDef id="F2" uid="2" type="amount" valueInfoRef="Money">Salary</qvml:fieldDef>
  <qvml:fieldDef id="F3" uid="3" type="amount" valueInfoRef="Count">Count</qvml:fieldDef>
  <qvml:fieldDef id="F4" uid="4" type="link">Site</qvml:fieldDef>
  <qvml:fieldDef id="F5" uid="5" type="text">Indexed</qvml:fieldDef>
  <qvml:fieldDef id="F6" uid="6" type="text">Unused</qvml:fieldDef>
</qvml:fieldDefs>
<qvml:hierarchy><qvml:company>
  <qvml:group id="G" type="department">
    <qvml:position id="P1" personRef="A"><qvml:boxView collapseAt="true" hidden="true" autoWidth="false"/></qvml:position>
  </qvml:group>
  <qvml:position id="P2" personRef="B"><qvml:boxView pictureHidden="true" autoHeight="false" selected="true"/></qvml:position>
</qvml:company></qvml:hierarchy>
<qvml:people>
  <qvml:person id="A"><qvml:fieldValues>
    <qvml:fieldTextValue fieldDefRef="F1">Ann</qvml:fieldTextValue>
    <qvml:fieldTextValue fieldDefRef="F2" amount="1234.5"/>
    <qvml:fieldTextValue fieldDefRef="F3" amount="-2e15"/>
    <qvml:fieldTextValue fieldDefRef="F4">Home: http://example.org/</qvml:fieldTextValue>
  </qvml:fieldValues></qvml:person>
  <qvml:person id="B"><qvml:fieldValues>
    <qvml:fieldTextValue fieldDefRef="F1">Bo</qvml:fieldTextValue>
    <qvml:fieldTextValue fieldDefRef="F3" amount="7.25"/>
  </qvml:fieldValues></qvml:person>
</qvml:people>
<qvml:titles><qvml:centerHeader>Header</qvml:centerHeader><qvml:rightFooter>Footer</qvml:rightFooter></qvml:titles>
<qvml:styles><qvml:amounts>
  <qvml:amountInfo id="Money" format="1"/>
  <qvml:amountInfo id="Count" format="0"/>
</qvml:amounts></qvml:styles>
</qvml:chart>
)";

// A plain search for the exact bytes. A fragment with several attributes therefore also fixes
// their order and the single spaces between them.
bool Holds(const QByteArray& bytes, const char* text)
{
    return bytes.contains(text);
}

TEST_F(QvmlWriter, TheFrameDeclaresItsEncodingNamespacesAndSectionsInOrder)
{
    ASSERT_EQ(Load(kSmallChart), ywx::kFileOk);
    const QByteArray bytes = Written();
    EXPECT_TRUE(
        bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<qvml:chart "
                         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         "xsi:schemaLocation=\"urn:yarrowmede:qvml QVML.xsd\" "
                         "xmlns:qvml=\"urn:yarrowmede:qvml\">"))
        << bytes.left(300).toStdString();
    // The end of the ordered part found so far. Each search starts here, so a section that stands
    // before its predecessor is not found and counts as missing.
    qsizetype at = 0;
    // The names without a closing bracket also match an element that carries attributes or is
    // written as an empty tag.
    for (const char* section :
         {"<qvml:parameters>", "<qvml:fieldDefs>", "<qvml:hierarchy>", "<qvml:people>",
          "<qvml:titles",      "<qvml:layouts",    "<qvml:styles>",    "<qvml:files",
          "<qvml:backgrounds", "<qvml:photos",     "<qvml:shadows",    "<qvml:arrows",
          "<qvml:lines",       "<qvml:boxes",      "<qvml:fonts",      "<qvml:texts",
          "<qvml:spaces",      "<qvml:branches",   "<qvml:prints",     "<qvml:charts",
          "<qvml:amounts"}) {
        const qsizetype found = bytes.indexOf(section, at);
        EXPECT_GT(found, at) << section;
        // A missing section gives -1. Taking the larger value keeps the last good place, so one
        // failure does not upset the checks of the sections after it.
        at = std::max(at, found);
    }
    EXPECT_TRUE(Holds(bytes, "<qvml:charts defaultInfoRef=\"chart_1\">"));
    // A document without boxes still has every section.
    ywx::XPtr<ywx::CProject> empty(new ywx::CProject(m_host.Get()));
    empty->Attach();
    // Load and Written both work on m_project, so the empty project has to take its place before
    // the bare document is read.
    m_project = empty;
    ASSERT_EQ(Load("<?xml version=\"1.0\"?><qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"/>"),
              ywx::kFileOk);
    const QByteArray bare = Written();
    EXPECT_TRUE(Holds(bare, "<qvml:company>\n</qvml:company>")) << bare.toStdString();
    for (const char* section : {"<qvml:fieldDefs", "<qvml:people", "<qvml:titles", "<qvml:layouts",
                                "<qvml:auxLines", "<qvml:freeObjects"}) {
        EXPECT_TRUE(Holds(bare, section)) << section;
    }
    EXPECT_EQ(QV4::CWriter(nullptr).GetTargetVersion(), 0x100F2);
}

TEST_F(QvmlWriter, GroupsPositionsAndBoxViews)
{
    ASSERT_EQ(Load(kSmallChart), ywx::kFileOk);
    const QByteArray bytes = Written();
    QFile dump(QStringLiteral("/tmp/w98_small.qvml"));
    if (dump.open(QIODevice::WriteOnly)) {
        dump.write(bytes);
    }
    // The department takes the first record number; its first box the second, for both its
    // id and its person.
    EXPECT_TRUE(Holds(bytes, "<qvml:group id=\"Record_1\" type=\"department\""));
    EXPECT_TRUE(Holds(bytes, "<qvml:position personRef=\"person_2\" id=\"Record_2\""));
    EXPECT_TRUE(Holds(bytes, "<qvml:person id=\"person_2\">"));
    EXPECT_TRUE(Holds(bytes,
                      "<qvml:boxView collapseAt=\"true\" hidden=\"true\" "
                      "autoWidth=\"false\""));
    EXPECT_TRUE(Holds(bytes, "<qvml:boxView pictureHidden=\"true\" autoHeight=\"false\""));
    // The second position of kSmallChart is read with selected set to true. That state is not
    // saved, so the word must not occur anywhere in the bytes.
    EXPECT_FALSE(Holds(bytes, "selected"));
    // One person per position.
    EXPECT_EQ(bytes.count("<qvml:person id="), 2);
    EXPECT_EQ(bytes.count("<qvml:position "), 2);
}

TEST_F(QvmlWriter, ValuesAndFieldDefinitions)
{
    ASSERT_EQ(Load(kSmallChart), ywx::kFileOk);
    const QByteArray bytes = Written();
    EXPECT_TRUE(Holds(bytes, "amount=\"1234.5\""));
    // Ann's third value is given as -2e15 in kSmallChart, yet it is held as 1e16. The test fixes
    // this result both in the written text and, further down, in the value read back.
    EXPECT_TRUE(Holds(bytes, "amount=\"1e+16\""));
    // Bo has no salary: the value is blank, not 0.
    EXPECT_TRUE(Holds(bytes, "blank=\"true\""));
    // Definitions are written at their first use (the index names the fifth first); one that
    // nothing uses is left out.
    EXPECT_FALSE(Holds(bytes, "FldDef_6"));
    // The number in FldDef_N is the field's uid, not its rank in the section: the fifth definition
    // is written first and is still called FldDef_5.
    EXPECT_LT(bytes.indexOf("id=\"FldDef_5\""), bytes.indexOf("id=\"FldDef_1\""));
    EXPECT_LT(bytes.indexOf("id=\"FldDef_1\""), bytes.indexOf("id=\"FldDef_2\""));
    EXPECT_TRUE(Holds(bytes, "<qvml:fieldDef id=\"FldDef_4\" uid=\"4\" type=\"link\""));
    // References are renamed as well: the amount format read under the id Money is written as
    // AmountInfo_1, and the definition has to point at the new name.
    EXPECT_TRUE(Holds(bytes,
                      "<qvml:fieldDef id=\"FldDef_2\" uid=\"2\" type=\"amount\" "
                      "valueInfoRef=\"AmountInfo_1\""));

    ReadBack(bytes);
    const std::vector<ywx::CPosition*> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Boxes() promises no order, so Ann is told from Bo by the value of field 1.
    ywx::CPosition* ann = PersonValue(PersonOf(boxes[0]).Get(), 1) == u"Ann" ? boxes[0] : boxes[1];
    const ywx::XPtr<ywx::XChPerson> person = PersonOf(ann);
    // GetAmount counts in ten-thousandths, so the 1234.5 in the document becomes 1234.5 * 10000 =
    // 12345000.
    EXPECT_EQ(PersonVariant(person.Get(), 2).GetAmount(), 12345000);
    EXPECT_EQ(PersonVariant(person.Get(), 3).GetDouble(), 1e16);
    // The link keeps its text and its address.
    EXPECT_EQ(PersonValue(person.Get(), 4), u"Home");
}

// Texts outside windows-1252: a value its style's character set cannot hold takes the set its
// characters need, and field names are kept in the set a reader takes for them.
TEST_F(QvmlWriter, TextsKeepTheirCharacters)
{
    ASSERT_EQ(Load(kSmallChart), ywx::kFileOk);
    const QString name = u"\u0410\u043D\u043D\u0430"_s;
    const QString field = u"\u0418\u043C\u044F"_s;
    {
        // The changes are made inside a CDoingScope on the project, as with the other commands in
        // these tests, and the block closes it before the chart is written.
        ywx::CDoingScope doing(m_project.Get());
        ywx::XPtr<ywx::XChFieldDef> definition;
        ASSERT_TRUE(m_project->FindFieldDef(1, &definition) && definition);
        m_project->ExecuteCommand(ywx::XCommand::InitKind5WithText(field, definition.Get()));
        for (ywx::CPosition* box : Boxes()) {
            const ywx::XPtr<ywx::XChPerson> person = PersonOf(box);
            ywx::XPtr<ywx::XChFieldVal> value;
            // Only Ann's name is changed. Bo keeps a name that fits windows-1252, so one document
            // holds both a value that needs another character set and one that does not.
            if (PersonValue(person.Get(), 1) == u"Ann" && person->FindFieldValue(1, value)) {
                m_project->ExecuteCommand(ywx::XCommand::InitKind5WithText(name, value.Root()));
            }
        }
    }
    const QByteArray bytes = Written();
    EXPECT_TRUE(Holds(bytes, "<qvml:winCharset>"));
    ReadBack(bytes);
    QStringList names;
    for (ywx::CPosition* box : Boxes()) {
        names << PersonValue(PersonOf(box).Get(), 1);
    }
    // The boxes come in no fixed order, so the names are sorted before the comparison. Latin
    // letters have lower code points than Cyrillic ones, which puts Bo first.
    names.sort();
    EXPECT_EQ(names, QStringList({u"Bo"_s, name}));
    ywx::XPtr<ywx::XChFieldDef> definition;
    ASSERT_TRUE(m_project->FindFieldDef(1, &definition) && definition);
    QString readName;
    definition->GetDisplayName(readName);
    EXPECT_EQ(readName, field);
}

TEST_F(QvmlWriter, TypeWordsOfFieldDefinitions)
{
    // Lets a case set the link answer apart from the type number, so that combinations of the two
    // can be tried.
    class CLinkFieldDef final : public qvtest::CTypedFakeFieldDef {
    public:
        using CTypedFakeFieldDef::CTypedFakeFieldDef;
        bool IsLinkField() override { return m_link; }
        bool m_link = false;
    };
    struct SCase {
        int32_t type;
        bool link;
        const char* word;
    };
    // The type 0xC05 stands here with and without the link flag and gives "photo" both times,
    // while 0x101 with the flag gives "link". So the flag does not override the photo type.
    const SCase cases[] = {
        {0x101, true, "link"},      {0xC05, true, "photo"},   {0x10003, false, "amount"},
        {0x10001, false, "text"},   {0x201, false, "zip"},    {0x401, false, "phone"},
        {0x501, false, "ssn"},      {0x601, false, "title"},  {0x702, false, "name"},
        {0x904, false, "amount"},   {0xA03, false, "amount"}, {0xC05, false, "photo"},
        {0x20B03, false, "amount"}, {0x106, false, "text"},
    };
    QV4::CXmlWriteContext writer(m_project.Get());
    // WriteFieldDef puts its element into this section, which a bare context does not have; the
    // end of the test shows the refusal without it.
    writer.Sections().fieldDefs = writer.CreateElement("fieldDefs");
    // Raised before each use, so the 14 cases get the uids 101 to 114. They must differ because
    // the writer keeps track of the ids it has written.
    int32_t id = 100;
    for (const SCase& test : cases) {
        ywx::XPtr<CLinkFieldDef> field(new CLinkFieldDef(nullptr, ++id, ywx::kTypeFieldDef));
        field->m_type = test.type;
        field->m_link = test.link;
        ASSERT_TRUE(writer.WriteFieldDef(field.Get()));
        EXPECT_TRUE(writer.IsFieldDefWritten(id));
        QByteArray out;
        // The section grows with each case, so the output holds the earlier definitions too.
        // Searching for the uid together with the type word ties the word to the case at hand.
        writer.Document().Serialize(writer.Sections().fieldDefs, out);
        EXPECT_TRUE(
            out.contains("uid=\"" + QByteArray::number(id) + "\" type=\"" + test.word + "\""))
            << test.type << " " << out.toStdString();
    }
    // Without the section there is nowhere to write one.
    QV4::CXmlWriteContext bare(m_project.Get());
    ywx::XPtr<CLinkFieldDef> field(new CLinkFieldDef(nullptr, 1, ywx::kTypeFieldDef));
    EXPECT_FALSE(bare.WriteFieldDef(field.Get()));
}

TEST_F(QvmlWriter, ParametersCommandsAndSwitches)
{
    ASSERT_EQ(Load(kSmallChart), ywx::kFileOk);
    // A font on the index item: its record encodes to more than 80 characters.
    ywx::XPtr<ywx::XIterator> indexes;
    m_project->GetIndexes(&indexes);
    const std::vector<ywx::XPtr<ywx::XObj>> lists = ywx::ItemsOf(indexes.Get());
    ASSERT_EQ(lists.size(), 1u);
    ywx::XPtr<ywx::XIterator> items;
    dynamic_cast<ywx::XChIndex*>(lists.front().Get())->GetItems(items);
    const std::vector<ywx::XPtr<ywx::XObj>> all = ywx::ItemsOf(items.Get());
    ASSERT_EQ(all.size(), 1u);
    {
        ywx::XPropAuto<ywx::CPropT<ywx::CTextStyle, ywx::kPropTextStyle2>> font(
            ywx::CTextStyle::kAllFieldsMask);
        // The current style is read first and the fields that matter are then overwritten, so the
        // command starts from the item's own font.
        all.front()->AsDataObject()->GetStyle(font, 0);
        font.logFont = {-13, 7, 1, 1, 700, 1, 1, 1, 1, 1, 1, 1, 1, {}};
        // 31 letters and the closing zero fill the 32 bytes of the face name exactly, so the
        // record read further down shows whether the last letter or the zero is cut off.
        font.SetFaceName(u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE");
        font.color = 0x00123456;
        font.mask = ywx::CTextStyle::kAllFieldsMask;
        ywx::CDoingScope doing(m_project.Get());
        m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&font, all.front().Get()));
    }
    const QByteArray bytes = Written();
    const qsizetype start = bytes.indexOf("<qvml:parameters>");
    // Cut out so that the checks below cannot be met by text from another section.
    const QByteArray parameters = bytes.mid(start, bytes.indexOf("</qvml:parameters>") - start);
    qsizetype at = 0;
    for (const char* type : {"Quorvin", "PowerPoint", "Word", "Marlowen", "PDF", "HTML", "Excel"}) {
        // The quote after the type is left out, so a type that merely begins with the name is
        // accepted too. Starting each comparison from the last place found makes the order of the
        // commands part of the test.
        const qsizetype found = parameters.indexOf(QByteArray("<qvml:extcmd type=\"") + type);
        EXPECT_GT(found, at) << type;
        at = found;
    }
    EXPECT_TRUE(parameters.contains("<qvml:parameter paramID=\"1055\">0</qvml:parameter>"));
    EXPECT_FALSE(parameters.contains("1056"));
    // In the C++ text "\\n" is a backslash and the letter n: the end of the line is stored in its
    // escaped form, not as a real line break.
    EXPECT_TRUE(parameters.contains(
        "<qvml:parameter paramID=\"1071\" filter=\"tab\">5\\n</qvml:parameter>"))
        << parameters.toStdString();
    EXPECT_TRUE(parameters.contains("filter=\"tab\">1\\sFull\\sname\\n</qvml:parameter>"));
    // The font record, encoded twice, in a piece of 72 and the rest.
    const qsizetype font = parameters.indexOf("paramID=\"1081\" filter=\"A85\"");
    ASSERT_GT(font, 0);
    // The 9 is the length of the CDATA opening mark, so the content starts right after it.
    const qsizetype cdata = parameters.indexOf("<![CDATA[", font) + 9;
    const QByteArray content = parameters.mid(cdata, parameters.indexOf("]]>", cdata) - cdata);
    const QList<QByteArray> pieces = content.split('\n');
    // Four pieces come from three line breaks: nothing before the first, two lines of data, and
    // the indent before the closing mark. Ascii85 makes five characters of four bytes, so the
    // 64-byte record becomes 80 characters and the second pass makes 100 of them, too many for one
    // line of 72.
    ASSERT_EQ(pieces.size(), 4) << content.toStdString();
    EXPECT_EQ(pieces[0], "");
    EXPECT_EQ(pieces[1].size(), 4 + 72);
    EXPECT_EQ(pieces[3], "    ");
    // The indents have to go before decoding. Removing all spaces loses no data, because the space
    // is not among the Ascii85 digits.
    const QByteArray once =
        QV4::CAscii85::Decode((pieces[1] + pieces[2]).trimmed().replace(' ', "").toStdString());
    const QByteArray record = QV4::CAscii85::Decode(once.toStdString());
    // The 64 bytes are 28 for the five 32-bit numbers and eight single bytes of the font, 32 for
    // the face name and 4 for the colour, whose low byte comes first: 0x00123456 is stored as 56
    // 34 12 00.
    ASSERT_EQ(record.size(), 64);
    EXPECT_EQ(record.mid(28, 32), QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE") + '\0');
    EXPECT_EQ(record.mid(60), QByteArray("\x56\x34\x12\x00", 4));

    // A definition that only the index names is written too, so that the index reads back.
    EXPECT_TRUE(Holds(bytes, "<qvml:fieldDef id=\"FldDef_5\""));
    ReadBack(bytes);
    const QByteArray again = Written();
    // The start found in the first document is used for the second as well, since only the fixed
    // head of the document stands before the parameters.
    EXPECT_EQ(again.mid(start, again.indexOf("</qvml:parameters>") - start), parameters);
}

TEST_F(QvmlWriter, ParameterLinesAreEscapedOrRefused)
{
    struct SCase {
        QString text;
        bool accepted;
        QString escaped;
        bool changed;
    };
    // White space turns into a backslash and a letter. A lone backslash is doubled when the next
    // character forms no escape, as in a\\b, but the text is refused when the pair already reads
    // as one, as with \\s, \\n or two backslashes. Text that needs nothing, such as 12, passes
    // with changed left false.
    const SCase cases[] = {
        {u"1 a\tb\r\n"_s, true, u"1\\sa\\tb\\r\\n"_s, true},
        {u"back\\slash"_s, false, {}, false},
        {u"a\\b"_s, true, u"a\\\\b"_s, true},
        {u"12"_s, true, u"12"_s, false},
        {u"x\\ny"_s, false, {}, false},
        {u"\\\\"_s, false, {}, false},
    };
    for (const SCase& test : cases) {
        QString out;
        bool changed = false;
        EXPECT_EQ(QV4::EscapeParameterLines(test.text, out, changed), test.accepted)
            << test.text.toStdString();
        // For a refused text only the return value counts; the output and the changed flag are not
        // looked at.
        if (test.accepted) {
            EXPECT_EQ(out, test.escaped);
            EXPECT_EQ(changed, test.changed);
        }
    }
}

TEST_F(QvmlWriter, TitlesAreWrittenByTheirPlaceAndOnlyWithText)
{
    ASSERT_EQ(Load(kSmallChart), ywx::kFileOk);
    const QByteArray bytes = Written();
    // The fragment stops before the number of the text style, which depends on what else the chart
    // has written.
    EXPECT_TRUE(Holds(bytes, "<qvml:centerHeader valueInfoRef=\"TextInfo_"));
    EXPECT_TRUE(Holds(bytes, "<qvml:rightFooter valueInfoRef=\"TextInfo_"));
    for (const char* absent : {"leftHeader", "rightHeader", "leftFooter", "centerFooter",
                               "headerWidth", "footerWidth"}) {
        EXPECT_FALSE(Holds(bytes, absent)) << absent;
    }
    ReadBack(bytes);
    const std::vector<std::string> lines = Describe();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "title 2 Header"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "title 6 Footer"), lines.end());
}

// Free objects are numbered by their place among the chart's drawings; aux lines by the lines
// written, so a line that cannot be written takes no number.
TEST_F(QvmlWriter, FreeObjectAndAuxLineNumbers)
{
    ASSERT_EQ(Load(WriterSampleBytes().toStdString()), ywx::kFileOk);
    ywx::XPtr<ywx::XChSubChart> main;
    ASSERT_TRUE(m_project->GetMainSubChart(&main) && main);
    ywx::XPtr<ywx::XChart> chart;
    ASSERT_TRUE(main->GetChart(&chart) && chart);
    ywx::XPtr<ywx::XIterator> lines;
    ASSERT_TRUE(chart->GetAuxLines(lines));
    const std::vector<ywx::XPtr<ywx::XObj>> existing = ywx::ItemsOf(lines.Get());
    ASSERT_EQ(existing.size(), 1u);
    ywx::XPropAuto<ywx::CPropT<ywx::CAuxLineStyle, ywx::kPropAuxLineStyle>> ends(
        ywx::CAuxLineStyle::kAllFieldsMask);
    // The ends of the sample's own line are taken here and given to the joined line below. The
    // loose line gets none and so cannot be written, which leaves Auxline_1 and Auxline_2 and no
    // third.
    ASSERT_TRUE(dynamic_cast<ywx::XChAuxLine*>(existing.front().Get())->GetAuxLineStyle(ends));
    {
        ywx::CDoingScope doing(m_project.Get());
        // A shape; a line between no boxes, then one between two.
        ywx::SDrawingRequest shape;
        shape.drawingKind = ywx::kDrawingShape;
        chart->CreateDrawing(shape);
        ywx::XPtr<ywx::XChAuxLine> loose;
        ASSERT_TRUE(chart->CreateHierarchyAuxLine(loose) && loose);
        ywx::XPtr<ywx::XChAuxLine> joined;
        ASSERT_TRUE(chart->CreateHierarchyAuxLine(joined) && joined);
        m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&ends, joined.Root()));
    }
    const QByteArray bytes = Written();
    for (const char* id : {"FreeObj_1", "FreeObj_2", "FreeObj_3", "Auxline_1", "Auxline_2"}) {
        // The closing quote is part of the search, so FreeObj_1 is not found inside a longer
        // number such as FreeObj_10. The temporary array lives until the whole expression is done,
        // which is long enough for the pointer into it.
        EXPECT_TRUE(Holds(bytes, (QByteArray("id=\"") + id + "\"").constData())) << id;
    }
    for (const char* id : {"FreeObj_4", "Auxline_3"}) {
        EXPECT_FALSE(Holds(bytes, (QByteArray("id=\"") + id + "\"").constData())) << id;
    }
}

// A sink that keeps what it takes, or refuses it.
class CChartSink final : public ywx::CObj, public ywx::XSaveFilter {
public:
    bool GetObjectsOfType(int32_t, ywx::XPtr<ywx::XIterator>& out) override
    {
        // Answers with success but no iterator: this sink has no objects of its own to offer.
        out.ResetObjectPtr();
        return true;
    }
    ywx::XObj* GetProject() override { return nullptr; }
    int Write(const void* data, int size) override
    {
        // Counted before the refusal, so a refused call is counted as well.
        ++m_writes;
        if (m_refuse) {
            return -1;
        }
        m_bytes.append(static_cast<const char*>(data), size);
        return size;
    }
    QByteArray m_bytes;
    int m_writes = 0;
    bool m_refuse = false;
};

TEST_F(QvmlWriter, TheDocumentGoesToTheSinkInOneWrite)
{
    ASSERT_EQ(Load(kSmallChart), ywx::kFileOk);
    ywx::XPtr<CChartSink> sink(new CChartSink);
    ywx::XPtr<ywx::XDataWriter> writer;
    ywx::CSerializer registry;
    // The entry takes a request by extension and for its own id, no other.
    EXPECT_FALSE(QV4::CreateChartWriter(*sink, writer, 8, registry));
    EXPECT_FALSE(writer);
    ASSERT_TRUE(QV4::CreateChartWriter(*sink, writer, ywx::kFormatByExtension, registry));
    EXPECT_EQ(writer->Start(0), ywx::kFileOk);
    EXPECT_EQ(writer->Write(*m_project), ywx::kFileOk);
    EXPECT_EQ(sink->m_writes, 1);
    // The sink must receive the same bytes that BuildChartDocument gives for the same project.
    EXPECT_EQ(sink->m_bytes, Written());
    // A sink that refuses the bytes fails the save.
    sink->m_refuse = true;
    EXPECT_EQ(writer->Write(*m_project), ywx::kFileWriteFailed);
}

// Saves and opens chart files through the project, as the document's commands do.
class QvmlWriterFiles : public QvmlWriter {
protected:
    QvmlWriterFiles()
    {
        // Both setters return what was installed before; the values are kept so that the
        // destructor can put them back.
        m_oldFilterMaker = ywx::SetAccessFilterMaker(&sm::CAccessFilter::Create);
        m_registry.AddModule(&QVML::CreateXmlModule);
        m_oldRegistry = ywx::SetSerializerRegistry(&m_registry);
    }
    ~QvmlWriterFiles() override
    {
        // The project goes first, while the filter and the registry it was opened with are still
        // installed. Left to the base class it would outlive m_registry, since members of the
        // derived class are destroyed before those of the base.
        m_project = {};
        ywx::SetSerializerRegistry(m_oldRegistry);
        ywx::SetAccessFilterMaker(m_oldFilterMaker);
    }
    // A project made over the real access filter, which runs readers and writers.
    ywx::XPtr<ywx::CProject> Opened(const QString& path)
    {
        ywx::XPtr<ywx::CProject> project(new ywx::CProject(m_host.Get()));
        project->Attach();
        // A failed load is recorded, but the project is returned all the same, so the calling test
        // goes on with whatever was read.
        EXPECT_EQ(project->LoadFromFile(&path, ywx::kFormatAny), ywx::kFileOk);
        return project;
    }
    static QByteArray Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString Place(const char* name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        // The file object is closed when the function returns, which flushes the bytes, so the
        // path handed back can be read at once.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Removed with all its files when the fixture is destroyed, so each test starts with an empty
    // directory.
    QTemporaryDir m_dir;
    // Installed by address, so it must live until the destructor has put the old registry back.
    ywx::CSerializer m_registry;

private:
    ywx::XSerializerRegistry* m_oldRegistry = nullptr;
    ywx::AccessFilterMaker m_oldFilterMaker = nullptr;
};

TEST_F(QvmlWriterFiles, ASavedChartOpensAgain)
{
    // The project from the base fixture is replaced by one that was opened from a file, and so
    // went through the access filter and the registered module.
    m_project = Opened(Place("sample.qvml", WriterSampleBytes()));
    const std::vector<std::string> before = Describe();
    const QString path = m_dir.filePath(QStringLiteral("saved.qvml"));
    ASSERT_EQ(m_project->SaveToFile(&path, ywx::kFormatByExtension), ywx::kFileOk);
    EXPECT_TRUE(Contents(path).startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"));
    m_project = Opened(path);
    EXPECT_EQ(Describe(), before);
}

// A save that fails leaves the file that was there.
TEST_F(QvmlWriterFiles, AFailedSaveKeepsTheOldFile)
{
    m_project = Opened(Place("small.qvml", QByteArray::fromStdString(kSmallChart)));
    // A profile item named with what reads as an escape cannot be written back as it is.
    ywx::XPtr<ywx::XIterator> profiles;
    m_project->GetProfiles(&profiles);
    const std::vector<ywx::XPtr<ywx::XObj>> lists = ywx::ItemsOf(profiles.Get());
    ASSERT_EQ(lists.size(), 1u);
    ywx::XPtr<ywx::XIterator> items;
    dynamic_cast<ywx::XChProfile*>(lists.front().Get())->GetItems(items);
    const std::vector<ywx::XPtr<ywx::XObj>> all = ywx::ItemsOf(items.Get());
    ASSERT_EQ(all.size(), 1u);
    {
        ywx::CDoingScope doing(m_project.Get());
        // The name holds a backslash and the letter n, not a line break. It is the same pair that
        // EscapeParameterLines refuses in the case x\\ny.
        m_project->ExecuteCommand(
            ywx::XCommand::InitKind5WithText(u"Line\\nBreak"_s, all.front().Get()));
    }
    // The name needs the .qvml ending because the format of the save is chosen by the extension.
    const QString path = Place("kept.qvml", "the old file");
    EXPECT_EQ(m_project->SaveToFile(&path, ywx::kFormatByExtension), QV4::kResultChartNotBuilt);
    EXPECT_EQ(Contents(path), "the old file");
}

TEST_F(QvmlWriterFiles, TheCheckWantsAMainChartAndNoDrawingBoundToThePage)
{
    QV4::CWriter writer(nullptr);
    ywx::XPtr<ywx::XIterator> problems;
    ywx::XPtr<ywx::CProject> bare(new ywx::CProject(m_host.Get()));
    bare->Attach();
    // CheckLosses returns true when it has something to report and false when it has not, as the
    // clean small chart below shows. It needs no sink, so the writer is made without a filter.
    ASSERT_TRUE(writer.CheckLosses(*bare, problems));
    std::vector<ywx::XPtr<ywx::XObj>> errors = ywx::ItemsOf(problems.Get());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(dynamic_cast<QVX::XSaveError*>(errors.front().Get())->GetCode(),
              QVX::kErrorEmptySubChart);

    ASSERT_EQ(Load(kSmallChart), ywx::kFileOk);
    EXPECT_FALSE(writer.CheckLosses(*m_project, problems));
    ywx::XPtr<ywx::XChSubChart> main;
    ASSERT_TRUE(m_project->GetMainSubChart(&main) && main);
    for (int i = 0; i < 2; ++i) {
        ywx::CDoingScope doing(m_project.Get());
        ywx::SDrawingRequest request;
        request.drawingKind = ywx::kDrawingShape;
        const int32_t id = main->CreateDrawing(request);
        ywx::XPtr<ywx::CDataUnknown> drawing;
        ywx::XPtr<ywx::XChart> chart;
        ASSERT_TRUE(main->GetChart(&chart) && chart);
        // CreateDrawing on the sub chart gives back only an id, so the object for the style
        // command has to be looked up through the chart.
        ASSERT_TRUE(chart->AsDataObject()->FindObject(ywx::kTypeDrawing, id, &drawing));
        // The mask names just the two flag words, so these are the fields the command is given to
        // set.
        ywx::XPropAuto<ywx::CPropT<ywx::CDrawingStyle, ywx::kPropDrawingStyle>> style(
            ywx::CDrawingStyle::kMaskFlagsLow | ywx::CDrawingStyle::kMaskFlagsHigh);
        style.flagsLow = 1;
        style.flagsHigh = 48;
        m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&style, drawing.Get()));
    }
    ASSERT_TRUE(writer.CheckLosses(*m_project, problems));
    errors = ywx::ItemsOf(problems.Get());
    // Two drawings were bound, yet one error is expected: the check gathers them into a single
    // entry whose count is 2.
    ASSERT_EQ(errors.size(), 1u);
    auto* rebind = dynamic_cast<QVX::ERebindDrawing*>(errors.front().Get());
    ASSERT_NE(rebind, nullptr);
    EXPECT_EQ(rebind->DrawingCount(), 2u);
}

}  // namespace
