#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../bench/ChartXmlGenerator.h"
#include "XmlTestSupport.h"
#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "core/XProjectHost.h"
#include "storage/CSerializer.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileReadBytes.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/StorageFakes.h"
#include "storage/xml/CReader.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/CXmlReadContext.h"
#include "storage/xml/ChartXmlParse.h"

namespace {

using namespace qvtest;
using namespace QVML;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Utf16(const std::string& text, bool bigEndian)
{
    std::vector<uint8_t> out =
        bigEndian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
    for (const char c : text) {
        const uint8_t low = static_cast<uint8_t>(c);
        if (bigEndian) {
            out.push_back(0);
            out.push_back(low);
        } else {
            out.push_back(low);
            out.push_back(0);
        }
    }
    return out;
}

TEST(XmlRecogniser, TakesXmlStartsOnly)
{
    const std::string utf16Text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>";
    struct SCase {
        std::vector<uint8_t> bytes;
        bool taken;
    };
    const SCase cases[] = {
        {Bytes("<?xml"), true},
        {Bytes("<?xm"), false},
        {Utf16(utf16Text, false), true},
        {Utf16(utf16Text, true), true},
        {Bytes("\xEF\xBB\xBF<?xml version=\"1.0\"?>"), false},
        {Bytes("UOCF and more"), false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(LooksLikeXmlChart(c.bytes.data(), static_cast<int>(c.bytes.size())), c.taken)
            << c.bytes.size();
    }
}

TEST(XmlRecogniser, RegistryOffersOnlyTheChartEntry)
{
    CSerializer registry;
    registry.AddModule(&CreateXmlModule);
    const QString extension = QStringLiteral("QVML");
    for (const int32_t id : {kFormatAny, kFormatByExtension, 4, 8}) {
        CMemorySource source(Bytes(ChartDocument("")));
        XPtr<CReadFilter> filter(new CReadFilter(&source, registry.GetMaxHeaderSize()));
        XPtr<XDataReader> reader;
        int32_t formatId = id;
        const bool made = registry.CreateReader(formatId, &extension, *filter, reader);
        // The .qv5 entry has no factories: asking for its id finds nothing.
        EXPECT_EQ(made, id != 8) << id;
        if (made) {
            EXPECT_EQ(formatId, 4);
        }
    }
    EXPECT_EQ(registry.GetMaxHeaderSize(), QVML::CSerializerModule::kHeaderSize);
}

TEST(XmlParse, OutcomesOfDocuments)
{
    struct SCase {
        std::string text;
        EParseOutcome outcome;
    };
    const SCase cases[] = {
        {ChartDocument("<unknownSection a='1'><x/></unknownSection>"), EParseOutcome::kChart},
        {"<?xml version='1.0'?><other xmlns='urn:yarrowmede:qvml'/>", EParseOutcome::kNotChart},
        {"<?xml version='1.0'?><chart/>", EParseOutcome::kNotChart},
        {"<?xml version='1.0'?><chart xmlns='urn:yarrowmede:qvml'><styles>",
         EParseOutcome::kNotWellFormed},
        // Cut and invalid at once: the cut wins.
        {"<?xml version='1.0'?><other><a>", EParseOutcome::kNotWellFormed},
        {"<?xml version='1.0'?><!DOCTYPE chart [<!ENTITY e 'x'>]>"
         "<chart xmlns='urn:yarrowmede:qvml'>&e;</chart>",
         EParseOutcome::kNotWellFormed},
        {"<?xml version='1.0'?><chart xmlns='urn:yarrowmede:qvml'>&undefined;</chart>",
         EParseOutcome::kNotWellFormed},
        {"", EParseOutcome::kNotWellFormed},
    };
    for (const SCase& c : cases) {
        const SParseResult result = ParseChartXml(QByteArray::fromStdString(c.text), nullptr);
        EXPECT_EQ(result.outcome, c.outcome) << c.text;
    }
}

TEST(XmlParse, ErrorsNameTheirLine)
{
    const SParseResult cut = ParseChartXml(
        QByteArray("<?xml version='1.0'?>\n<chart xmlns='urn:yarrowmede:qvml'>\n<a>\n</b>"),
        nullptr);
    EXPECT_EQ(cut.outcome, EParseOutcome::kNotWellFormed);
    EXPECT_EQ(cut.line, 4);
    const SParseResult invalid =
        ParseChartXml(QByteArray("<?xml version='1.0'?>\n\n<other/>"), nullptr);
    EXPECT_EQ(invalid.outcome, EParseOutcome::kNotChart);
    EXPECT_EQ(invalid.line, 3);
    EXPECT_TRUE(invalid.Describe().contains(QStringLiteral("other")))
        << invalid.Describe().toStdString();
}

// The schema's verdict rests on the document element's start, however far into the bytes it
// comes and whatever the document holds after it.
TEST(XmlParse, TheDocumentElementDecidesWhereverItStarts)
{
    const std::string xsi = " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";
    const std::string longComment = "<!--" + std::string(200000, 'c') + "-->\n";
    std::string longBody;
    for (int i = 0; i < 20000; ++i) {
        longBody += "<item n='" + std::to_string(i) + "'>text</item>";
    }
    struct SCase {
        std::string text;
        EParseOutcome outcome;
        int line;
    };
    const SCase cases[] = {
        {"<?xml version='1.0'?>\n" + longComment + "<chart xmlns='urn:yarrowmede:qvml'>" +
             longBody + "</chart>",
         EParseOutcome::kChart, 0},
        {"<?xml version='1.0'?>\n" + longComment + "<other xmlns='urn:yarrowmede:qvml'>" +
             longBody + "</other>",
         EParseOutcome::kNotChart, 3},
        {"<?xml version='1.0'?>\n<chart xmlns='urn:yarrowmede:qvml'" + xsi + " xsi:nil='true'>" +
             longBody + "</chart>",
         EParseOutcome::kNotChart, 2},
        {"<?xml version='1.0'?>\n<chart xmlns='urn:yarrowmede:qvml'" + xsi +
             " xmlns:xs='http://www.w3.org/2001/XMLSchema' xsi:type='xs:string'>" + longBody +
             "</chart>",
         EParseOutcome::kNotChart, 2},
        // Below the document element anything passes, instance attributes too.
        {"<?xml version='1.0'?>\n<chart xmlns='urn:yarrowmede:qvml'" + xsi + ">" + longBody +
             "<a xsi:type='bogus'/><b xsi:nil='true'>x</b></chart>",
         EParseOutcome::kChart, 0},
        // Cut far after a good start: the cut still wins.
        {"<?xml version='1.0'?>\n<chart xmlns='urn:yarrowmede:qvml'>" + longBody + "<a>",
         EParseOutcome::kNotWellFormed, 2},
    };
    for (const SCase& c : cases) {
        CXmlTree tree;
        const SParseResult result = ParseChartXml(QByteArray::fromStdString(c.text), &tree);
        EXPECT_EQ(result.outcome, c.outcome) << result.Describe().toStdString();
        EXPECT_EQ(result.line, c.line) << result.Describe().toStdString();
        if (c.outcome == EParseOutcome::kChart) {
            // Every element after the verdict still reaches the tree.
            const CXmlTree::NameId item = tree.FindName(kChartNamespace, "item");
            int items = 0;
            for (CXmlTree::NodeIndex node = tree.FirstChildNamed(tree.Root(), item);
                 node != CXmlTree::kNoNode; node = tree.NextSiblingNamed(node, item)) {
                ++items;
            }
            EXPECT_EQ(items, 20000);
        }
    }
}

TEST(XmlParse, PiecesParseAsTheWholeDocument)
{
    // Splits inside the byte-order mark and the encoding probe, inside a character, inside a
    // tag, and an empty piece: the document reads as if it came whole.
    const std::vector<uint8_t> utf16 = Utf16(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><chart xmlns=\"urn:yarrowmede:qvml\">"
        "<title>A<b>B</b>C</title></chart>",
        false);
    const QByteArray whole(reinterpret_cast<const char*>(utf16.data()),
                           static_cast<int>(utf16.size()));
    const std::vector<QByteArray> pieces = {whole.left(1), whole.mid(1, 4), QByteArray(),
                                            whole.mid(5, 81), whole.mid(86)};
    CXmlTree tree;
    const SParseResult parsed = ParseChartXml(pieces, &tree);
    ASSERT_EQ(parsed.outcome, EParseOutcome::kChart) << parsed.Describe().toStdString();
    const CXmlTree::NameId title = tree.FindName(kChartNamespace, "title");
    EXPECT_EQ(tree.Text(tree.FirstChildNamed(tree.Root(), title)), QStringLiteral("ABC"));

    const QByteArray cut("<?xml version='1.0'?>\n<chart xmlns='urn:yarrowmede:qvml'>\n<a>\n</b>");
    const std::vector<QByteArray> cutPieces = {cut.left(30), cut.mid(30)};
    const SParseResult cutResult = ParseChartXml(cutPieces, nullptr);
    EXPECT_EQ(cutResult.outcome, EParseOutcome::kNotWellFormed);
    EXPECT_EQ(cutResult.line, 4);
    EXPECT_EQ(ParseChartXml(std::vector<QByteArray>{}, nullptr).outcome,
              EParseOutcome::kNotWellFormed);
}

// Element texts read as Qt decodes UTF-8, malformed bytes included; a well-formed text beyond
// Ascii comes in a string of exactly its size, which values then share instead of copying.
TEST(XmlParse, TreeTextsDecodeUtf8AtTheirSize)
{
    struct SCase {
        std::string text;
        bool wellFormed;
    };
    const std::vector<SCase> cases = {
        {"plain", true},
        {"\xD0\x93\xD1\x80\xD1\x83\xD0\xBF\xD0\xBF\xD0\xB0", true},  // Cyrillic
        {"\xE9\x9B\x86\xE5\x9B\xA2 \xCE\x9F\xCE\xBC", true},         // CJK and Greek
        {"a\xF0\x9F\x98\x80\x62", true},                             // outside the BMP, then "b"
        {"\xEF\xBB\xBFmark", true},                                  // a byte-order mark first
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true},                      // the highest values
        {"bad\x80", false},                                          // a lone continuation
        {"\xC0\xAF", false},                                         // overlong
        {"\xED\xA0\x80x", false},                                    // a surrogate
        {"\xF4\x90\x80\x80", false},                                 // past U+10FFFF
        {"cut\xE2\x82", false},                                      // cut short
        {"\xE2\x82\xAC\xE2", false},                                 // cut after a good one
    };
    CXmlTree tree;
    {
        CXmlTree::CBuilder builder(tree, 0);
        builder.StartElement("urn:t", "root");
        for (const SCase& c : cases) {
            builder.StartElement("urn:t", "v");
            builder.AddText(c.text);
            builder.EndElement();
        }
        builder.EndElement();
    }
    const CXmlTree::NameId name = tree.FindName("urn:t", "v");
    CXmlTree::NodeIndex node = tree.FirstChildNamed(tree.Root(), name);
    for (const SCase& c : cases) {
        ASSERT_NE(node, CXmlTree::kNoNode);
        const QString read = tree.Text(node);
        EXPECT_EQ(read, QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size())))
            << c.text;
        if (c.wellFormed) {
            EXPECT_EQ(read.capacity(), read.size()) << c.text;
        }
        node = tree.NextSiblingNamed(node, name);
    }
}

TEST(XmlParse, TreeKeepsNamesTextsAndEncodings)
{
    // UTF-16 with a byte-order mark, and a windows-1252 document.
    std::vector<uint8_t> utf16 = Utf16(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><chart xmlns=\"urn:yarrowmede:qvml\">"
        "<title>A<b>B</b>C</title></chart>",
        false);
    CXmlTree tree;
    const SParseResult parsed = ParseChartXml(
        QByteArray(reinterpret_cast<const char*>(utf16.data()), static_cast<int>(utf16.size())),
        &tree);
    ASSERT_EQ(parsed.outcome, EParseOutcome::kChart) << parsed.Describe().toStdString();
    const CXmlTree::NameId title = tree.FindName(kChartNamespace, "title");
    const CXmlTree::NodeIndex node = tree.FirstChildNamed(tree.Root(), title);
    EXPECT_EQ(tree.Text(node), QStringLiteral("ABC"));

    CXmlTree ansi;
    ASSERT_EQ(ParseChartXml(QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
                                       "<chart xmlns=\"urn:yarrowmede:qvml\" a=\"\x80\"/>"),
                            &ansi)
                  .outcome,
              EParseOutcome::kChart);
    QString value;
    EXPECT_TRUE(ansi.Attribute(ansi.Root(), ansi.FindName("", "a"), value));
    EXPECT_EQ(value, QString(QChar(0x20AC)));
}

// A document large enough that the tree's nodes, attributes and texts each fill several of
// their blocks, with values of every length up to past a block, a text longer than several
// blocks and empty values: each reads back as written.
// A part of the tree whose texts are given back keeps its elements and attributes with empty
// texts; the texts before and after it, in the blocks it shares with them too, stay whole.
TEST(XmlParse, ReleasedTextsReadEmptyAndTheRestStays)
{
    const std::string small(1000, 'a');
    const std::string large(200000, 'b');
    constexpr int kItems = 300;
    CXmlTree tree;
    {
        CXmlTree::CBuilder builder(tree, 0);
        builder.StartElement("urn:t", "root");
        builder.AddAttribute("", "v", "before");
        builder.StartElement("urn:t", "kept");
        builder.AddText("first");
        builder.EndElement();
        builder.StartElement("urn:t", "gone");
        builder.AddAttribute("", "v", "own");
        for (int i = 0; i < kItems; ++i) {
            builder.StartElement("urn:t", "item");
            builder.AddAttribute("", "v", small);
            builder.AddText(i == kItems / 2 ? large : small);
            builder.EndElement();
        }
        builder.EndElement();
        builder.StartElement("urn:t", "kept");
        builder.AddAttribute("", "v", "after");
        builder.AddText(large);
        builder.EndElement();
        builder.AddText("tail");
        builder.EndElement();
    }
    const CXmlTree::NameId kept = tree.FindName("urn:t", "kept");
    const CXmlTree::NameId item = tree.FindName("urn:t", "item");
    const CXmlTree::NameId v = tree.FindName("", "v");
    const CXmlTree::NodeIndex gone =
        tree.FirstChildNamed(tree.Root(), tree.FindName("urn:t", "gone"));
    const size_t before = tree.MemoryBytes();
    tree.ReleaseTexts(gone);
    // Nearly all of the part's 800 KB of text goes; only the blocks it shares stay.
    EXPECT_LT(tree.MemoryBytes() + 600000, before);
    EXPECT_TRUE(tree.HasAttribute(gone, v));
    EXPECT_TRUE(tree.AttributeBytes(gone, v).empty());
    int items = 0;
    for (CXmlTree::NodeIndex node = tree.FirstChildNamed(gone, item); node != CXmlTree::kNoNode;
         node = tree.NextSiblingNamed(node, item)) {
        ++items;
        EXPECT_TRUE(tree.Text(node).isEmpty());
        EXPECT_TRUE(tree.HasAttribute(node, v));
        EXPECT_TRUE(tree.AttributeBytes(node, v).empty());
    }
    EXPECT_EQ(items, kItems);
    EXPECT_EQ(tree.AttributeBytes(tree.Root(), v), "before");
    const CXmlTree::NodeIndex first = tree.FirstChildNamed(tree.Root(), kept);
    EXPECT_EQ(tree.Text(first), QStringLiteral("first"));
    const CXmlTree::NodeIndex last = tree.NextSiblingNamed(first, kept);
    std::string scratch;
    EXPECT_EQ(tree.AttributeBytes(last, v), "after");
    EXPECT_EQ(tree.TextBytes(last, scratch), large);
    EXPECT_EQ(tree.Text(tree.NextSibling(last)), QStringLiteral("tail"));
    // Giving back again, or a part without texts, changes nothing.
    const size_t after = tree.MemoryBytes();
    tree.ReleaseTexts(gone);
    tree.ReleaseTexts(tree.FirstChildNamed(gone, item));
    EXPECT_EQ(tree.MemoryBytes(), after);
    EXPECT_EQ(tree.TextBytes(last, scratch), large);
}

// A part whose content is given back reads as an empty element that keeps its place and its
// line (its attributes read empty); the elements after it read as before.
TEST(XmlParse, ReleasedContentLeavesAnEmptyElement)
{
    constexpr int kItems = 20000;
    CXmlTree tree;
    {
        CXmlTree::CBuilder builder(tree, 0);
        builder.StartElement("urn:t", "root", 1);
        builder.StartElement("urn:t", "gone", 2);
        builder.AddAttribute("", "v", "own");
        for (int i = 0; i < kItems; ++i) {
            builder.StartElement("urn:t", "item", static_cast<uint32_t>(3 + i));
            builder.AddAttribute("", "v", std::to_string(i));
            builder.AddText("text " + std::to_string(i));
            builder.EndElement();
        }
        builder.EndElement();
        for (int i = 0; i < 3; ++i) {
            builder.StartElement("urn:t", "kept", static_cast<uint32_t>(kItems + 3 + i));
            builder.AddAttribute("", "v", "after " + std::to_string(i));
            builder.AddText("kept " + std::to_string(i));
            builder.EndElement();
        }
        builder.EndElement();
    }
    const CXmlTree::NameId v = tree.FindName("", "v");
    const CXmlTree::NameId kept = tree.FindName("urn:t", "kept");
    const CXmlTree::NodeIndex gone =
        tree.FirstChildNamed(tree.Root(), tree.FindName("urn:t", "gone"));
    const CXmlTree::NodeIndex item = tree.FirstChild(gone);
    ASSERT_EQ(tree.LineOf(item + 10000), 5003u);
    const size_t before = tree.MemoryBytes();
    tree.ReleaseContent(gone);
    // Of 40,000 nodes and 20,000 attributes, all but the blocks shared with the rest go.
    EXPECT_LT(tree.MemoryBytes() + 40000 * 16, before);
    EXPECT_EQ(tree.FirstChild(gone), CXmlTree::kNoNode);
    EXPECT_TRUE(tree.Text(gone).isEmpty());
    EXPECT_EQ(tree.AttributeBytes(gone, v), "");
    EXPECT_EQ(tree.LineOf(gone), 2u);
    EXPECT_EQ(tree.LineOf(item + 10000), 0u);
    int index = 0;
    for (CXmlTree::NodeIndex node = tree.FirstChildNamed(tree.Root(), kept);
         node != CXmlTree::kNoNode; node = tree.NextSiblingNamed(node, kept), ++index) {
        EXPECT_EQ(tree.AttributeBytes(node, v), "after " + std::to_string(index));
        EXPECT_EQ(tree.Text(node), QStringLiteral("kept %1").arg(index));
        EXPECT_EQ(tree.LineOf(node), static_cast<uint32_t>(kItems + 3 + index));
    }
    EXPECT_EQ(index, 3);
    EXPECT_EQ(tree.Text(tree.Root()), QStringLiteral("kept 0kept 1kept 2"));
}

// A parse that empties each piece once taken in reads the document, and tells its errors, as
// the parse that keeps them.
TEST(XmlParse, AParseThatGivesThePiecesBackReadsTheSame)
{
    const std::vector<std::string> documents = {
        ChartDocument("<title a='x'>A<b>B</b>C</title>" + std::string(200000, ' ') + "<t>end</t>"),
        "<?xml version='1.0'?>\n<other xmlns='urn:yarrowmede:qvml'/>",
        "<?xml version='1.0'?>\n<chart xmlns='urn:yarrowmede:qvml'>\n<a>\n</b>",
    };
    for (const std::string& document : documents) {
        const QByteArray whole = QByteArray::fromStdString(document);
        std::vector<QByteArray> pieces;
        for (qsizetype at = 0; at < whole.size(); at += 4096) {
            pieces.push_back(whole.mid(at, 4096));
        }
        CXmlTree kept;
        const SParseResult expected = ParseChartXml(pieces, &kept);
        CXmlTree tree;
        const SParseResult result = ParseChartXmlReleasing(pieces, &tree);
        EXPECT_EQ(result.outcome, expected.outcome);
        EXPECT_EQ(result.line, expected.line);
        EXPECT_EQ(result.message, expected.message);
        if (expected.outcome == EParseOutcome::kChart) {
            EXPECT_EQ(tree.NodeCount(), kept.NodeCount());
            EXPECT_EQ(tree.Text(tree.Root()), kept.Text(kept.Root()));
            EXPECT_TRUE(std::all_of(pieces.begin(), pieces.end(),
                                    [](const QByteArray& piece) { return piece.isEmpty(); }));
        }
    }
}

// Every element of the subtree with its attributes and texts, depth first, as the tree reads.
std::string DumpTree(const CXmlTree& tree, CXmlTree::NodeIndex top)
{
    std::string out;
    std::vector<CXmlTree::NodeIndex> stack{top};
    std::string scratch;
    while (!stack.empty()) {
        const CXmlTree::NodeIndex node = stack.back();
        stack.pop_back();
        if (!tree.IsElement(node)) {
            out += '"' + std::string(tree.TextBytes(node, scratch)) + "\"\n";
            continue;
        }
        out += '<' + std::string(tree.LocalName(tree.NameOf(node))) + ' ' +
               std::to_string(tree.LineOf(node));
        tree.ForEachAttribute(node, [&](CXmlTree::NameId name, std::string_view value) {
            out += ' ' + std::string(tree.LocalName(name)) + '=' + std::string(value);
        });
        out += ">\n";
        std::vector<CXmlTree::NodeIndex> children;
        for (CXmlTree::NodeIndex child = tree.FirstChild(node); child != CXmlTree::kNoNode;
             child = tree.NextSibling(child)) {
            children.push_back(child);
        }
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return out;
}

// A tree read while another thread builds it reads as the tree built first, also when the
// reader gives back each part it has read: it waits for what is not built yet, and sees every
// link, attribute and text whole.
TEST(XmlParse, ATreeReadWhileItIsBuiltReadsAsOneBuiltFirst)
{
    qvbench::CChartXmlGenerator generator(3);
    generator.SetRealistic(true);
    const QByteArray whole = QByteArray::fromStdString(generator.Generate(400));
    std::vector<QByteArray> pieces;
    for (qsizetype at = 0; at < whole.size(); at += 100000) {
        pieces.push_back(whole.mid(at, 100000));
    }
    CXmlTree first;
    ASSERT_EQ(ParseChartXml(pieces, &first).outcome, EParseOutcome::kChart);
    std::string expected;
    for (CXmlTree::NodeIndex part = first.FirstChild(first.Root()); part != CXmlTree::kNoNode;
         part = first.NextSibling(part)) {
        expected += DumpTree(first, part);
    }

    CXmlTree tree;
    tree.BeginStreaming();
    SParseResult parsed;
    std::thread builder([&] {
        parsed = ParseChartXmlReleasing(pieces, &tree);
        tree.EndStreaming(parsed.outcome == EParseOutcome::kChart);
    });
    ASSERT_TRUE(tree.WaitUntilReadable());
    // A name the document uses only further on is known before the parse reaches it.
    const CXmlTree::NameId parameters = tree.FindName(kChartNamespace, "parameters");
    EXPECT_NE(parameters, CXmlTree::kNoName);
    std::string read;
    for (CXmlTree::NodeIndex part = tree.FirstChild(tree.Root()); part != CXmlTree::kNoNode;
         part = tree.NextSibling(part)) {
        read += DumpTree(tree, part);
        tree.ReleaseContent(part);
    }
    builder.join();
    EXPECT_EQ(parsed.outcome, EParseOutcome::kChart);
    EXPECT_TRUE(tree.EndedWhole());
    EXPECT_EQ(read, expected);
    EXPECT_NE(first.FirstChildNamed(first.Root(), first.FindName(kChartNamespace, "parameters")),
              CXmlTree::kNoNode);
    EXPECT_NE(tree.FirstChildNamed(tree.Root(), parameters), CXmlTree::kNoNode);
}

// A document that breaks off reads, while it is built, as far as it went: the reader waits for
// nothing that never comes.
TEST(XmlParse, AStreamedTreeOfABrokenDocumentEndsWhereTheDocumentDid)
{
    const std::string document = ChartDocument("<a x='1'><b>text</b><c>") + "<d>";
    const QByteArray bytes = QByteArray::fromStdString(document);
    std::vector<QByteArray> pieces{bytes};
    CXmlTree tree;
    tree.BeginStreaming();
    std::thread builder([&] {
        const SParseResult parsed = ParseChartXmlReleasing(pieces, &tree);
        tree.EndStreaming(parsed.outcome == EParseOutcome::kChart);
    });
    ASSERT_TRUE(tree.WaitUntilReadable());
    const std::string read = DumpTree(tree, tree.Root());
    builder.join();
    EXPECT_FALSE(tree.EndedWhole());
    EXPECT_NE(read.find("<c "), std::string::npos);
    EXPECT_EQ(tree.NextSibling(tree.Root()), CXmlTree::kNoNode);
}

// While the tree is parsed, a walk that met a section does not wait for the rest of the
// document to learn whether another of its name follows: once parsed, the context tells whether
// one did. Built here on one thread, so a walk that waited would never end.
TEST(XmlParse, ASectionTakenAsTheLastWhileParsingIsCheckedOnceParsed)
{
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice);
        CXmlTree tree;
        tree.BeginStreaming();
        auto builder = std::make_unique<CXmlTree::CBuilder>(tree, 4096);
        const auto section = [&builder](uint32_t line) {
            builder->StartElement(kChartNamespace, "titles", line);
            builder->StartElement(kChartNamespace, "title", line);
            builder->EndElement();
            builder->EndElement();
        };
        builder->StartElement(kChartNamespace, "chart", 1);
        section(2);
        builder->Publish(1);
        ASSERT_TRUE(tree.WaitUntilReadable());
        CXmlReadContext context(tree, nullptr, nullptr);
        int titles = 0;
        context.ForEachNode(CXmlReadContext::kNoNode, "/qvml:chart/qvml:titles/qvml:title",
                            [&titles](CXmlReadContext::Node) { ++titles; });
        EXPECT_EQ(titles, 1);
        if (twice) {
            section(3);
        }
        builder->StartElement(kChartNamespace, "people", 4);
        builder->EndElement();
        builder->EndElement();
        builder.reset();
        tree.EndStreaming(true);
        // The read goes on after the parse ended, and gives back a section it has read: not
        // when it is to be made again, which needs that section.
        context.SetReleasableTree(&tree);
        context.ReleaseContent("/qvml:chart/qvml:titles");
        EXPECT_EQ(context.WaitForWholeDocument(), !twice);
        EXPECT_EQ(context.SpeculationFailed(), twice);
        // A read made again walks the whole document.
        CXmlReadContext again(tree, nullptr, nullptr);
        titles = 0;
        again.ForEachNode(CXmlReadContext::kNoNode, "/qvml:chart/qvml:titles/qvml:title",
                          [&titles](CXmlReadContext::Node) { ++titles; });
        EXPECT_EQ(titles, twice ? 2 : 0);
        EXPECT_TRUE(again.WaitForWholeDocument());
    }
}

// A walk takes a section from the tree's tail while the whole document is built, without
// waiting for it: once built, the context checks that the tail was joined with no section of
// that name before it, and the tail's nodes then give the document's lines. Built here on one
// thread, so a walk that waited would never end.
TEST(XmlParse, ASectionTakenFromTheTailIsCheckedOnceParsed)
{
    enum class EEnd { kJoined, kJoinedAfterAnotherStyles, kGivenUp };
    for (const EEnd end : {EEnd::kJoined, EEnd::kJoinedAfterAnotherStyles, EEnd::kGivenUp}) {
        SCOPED_TRACE(static_cast<int>(end));
        CXmlTree tree;
        tree.BeginStreaming();
        ASSERT_TRUE(tree.PlanTail(4096));
        auto whole = std::make_unique<CXmlTree::CBuilder>(tree, 4096);
        const auto styles = [](CXmlTree::CBuilder& builder, uint32_t line) {
            builder.StartElement(kChartNamespace, "styles", line);
            builder.StartElement(kChartNamespace, "fonts", line + 1);
            builder.EndElement();
            builder.EndElement();
        };
        whole->StartElement(kChartNamespace, "chart", 1);
        whole->StartElement(kChartNamespace, "people", 2);
        whole->Publish(1);
        {
            CXmlTree::CBuilder tail(tree, 4096, false, true);
            tail.StartElement(kChartNamespace, "chart", 1);
            styles(tail, 2);
        }
        tree.EndTail(true);
        ASSERT_TRUE(tree.WaitUntilReadable());
        CXmlReadContext context(tree, nullptr, nullptr);
        std::vector<CXmlReadContext::Node> fonts;
        context.ForEachNode(CXmlReadContext::kNoNode, "/qvml:chart/qvml:styles/qvml:fonts",
                            [&fonts](CXmlReadContext::Node node) { fonts.push_back(node); });
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_TRUE(tree.InTail(fonts[0]));
        // Not at the document element's level: nothing is joined, and the builder builds on.
        EXPECT_FALSE(whole->JoinTail(50));
        whole->EndElement();
        if (end == EEnd::kJoinedAfterAnotherStyles) {
            styles(*whole, 40);
            whole->StartElement(kChartNamespace, "people", 42);
            whole->EndElement();
        }
        if (end == EEnd::kGivenUp) {
            styles(*whole, 40);
        } else {
            EXPECT_TRUE(whole->JoinTail(50));
        }
        whole->EndElement();
        whole.reset();
        tree.EndStreaming(true);
        const bool holds = end == EEnd::kJoined;
        EXPECT_EQ(context.WaitForWholeDocument(), holds);
        EXPECT_EQ(context.SpeculationFailed(), !holds);
        EXPECT_EQ(tree.TailJoined(), end != EEnd::kGivenUp);
        EXPECT_EQ(tree.LineOf(fonts[0]), end == EEnd::kGivenUp ? 0u : 53u);
        // A read made again walks the document as built.
        CXmlReadContext again(tree, nullptr, nullptr);
        std::vector<uint32_t> lines;
        again.ForEachNode(CXmlReadContext::kNoNode, "/qvml:chart/qvml:styles/qvml:fonts",
                          [&](CXmlReadContext::Node node) { lines.push_back(tree.LineOf(node)); });
        const std::vector<uint32_t> expected = end == EEnd::kJoined ? std::vector<uint32_t>{53}
                                               : end == EEnd::kGivenUp
                                                   ? std::vector<uint32_t>{41}
                                                   : std::vector<uint32_t>{41, 53};
        EXPECT_EQ(lines, expected);
    }
}

// What parsing a document with its tail parsed apart came to: the whole parse's outcome,
// whether the tail was joined, the tree from its document element down once parsed, and the
// styles a reader walked to while the parse ran.
struct STailApartRun {
    SParseResult parsed;
    bool joined = false;
    std::string tree;
    std::string styles;
};

STailApartRun ParseWithTailApart(const std::string& document, const ParseStopQuery& stop = {})
{
    const QByteArray whole = QByteArray::fromStdString(document);
    std::vector<QByteArray> pieces;
    for (qsizetype at = 0; at < whole.size(); at += 4096) {
        pieces.push_back(whole.mid(at, 4096));
    }
    STailApartRun run;
    CXmlTree tree;
    tree.BeginStreaming();
    EXPECT_TRUE(tree.PlanTail(static_cast<size_t>(whole.size())));
    CChartTail tail(pieces, 0);
    std::thread tailThread([&] { tail.Parse(tree, stop); });
    std::thread wholeThread([&] {
        run.parsed = ParseChartXmlReleasing(pieces, &tree, stop, &tail);
        tree.WaitForTail();
        tree.EndStreaming(run.parsed.outcome == EParseOutcome::kChart);
    });
    if (tree.WaitUntilReadable()) {
        CXmlReadContext context(tree, nullptr, nullptr);
        context.ForEachNode(
            CXmlReadContext::kNoNode, "/qvml:chart/qvml:styles",
            [&](CXmlReadContext::Node node) { run.styles += DumpTree(tree, node); });
        context.WaitForWholeDocument();
        if (context.SpeculationFailed()) {
            run.styles = "failed";
        }
    }
    tailThread.join();
    wholeThread.join();
    run.joined = tree.TailJoined();
    if (run.parsed.outcome == EParseOutcome::kChart) {
        run.tree = DumpTree(tree, tree.Root());
    }
    return run;
}

// The part after the people, parsed apart while the whole document is parsed, joins the tree
// where the whole parse finds that it starts, and the tree then reads, lines and all, as the
// document parsed whole. Where the people's end tag that was taken for its start is not where
// the document's people end (in a comment, in a text, deeper down), or the tail is not a
// document of its own, the tail is given up and the whole parse builds the document alone;
// a walk that took the styles from it is told so.
TEST(XmlParse, ATailParsedApartReadsAsTheDocumentParsedWhole)
{
    qvbench::CChartXmlGenerator generator(5);
    generator.SetRealistic(true);
    const std::string realistic = generator.Generate(300);
    const auto beforeEnd = [&realistic](const std::string& text) {
        std::string out = realistic;
        out.insert(out.rfind("</qvml:chart>"), text);
        return out;
    };
    const auto afterPeople = [&realistic](const std::string& text) {
        std::string out = realistic;
        const std::string end = "</qvml:people>";
        out.insert(out.rfind(end) + end.size(), text);
        return out;
    };
    const std::string styles =
        "<styles><fonts defaultInfoRef='f'>\n<fontInfo id='f'/></fonts>"
        "</styles>";
    struct SCase {
        const char* name;
        std::string document;
        bool joined;
    };
    const std::vector<SCase> cases = {
        {"realistic", realistic, true},
        {"a second people section", afterPeople("\n<qvml:people>\n</qvml:people>\n"), true},
        {"default namespace, a byte order mark and a comment first",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\n<!-- c -->\n"
         "<chart xmlns='urn:yarrowmede:qvml'>\n<people>\n<person id='p'/>\n</people>\n" +
             styles + "\n</chart>\n",
         true},
        {"the end tag in a comment", beforeEnd("<!--</qvml:people><x/>-->\n"), false},
        {"the end tag in a text",
         beforeEnd("<qvml:note><![CDATA[</qvml:people><y>]]></qvml:note>\n"), false},
        {"the end tag of a deeper people",
         beforeEnd("<qvml:note>\n<qvml:people></qvml:people>\n</qvml:note>\n"), false},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        CXmlTree first;
        const SParseResult expected =
            ParseChartXml(QByteArray::fromStdString(test.document), &first);
        ASSERT_EQ(expected.outcome, EParseOutcome::kChart) << expected.Describe().toStdString();
        const CXmlTree::NodeIndex firstStyles =
            first.FirstChildNamed(first.Root(), first.FindName(kChartNamespace, "styles"));
        ASSERT_NE(firstStyles, CXmlTree::kNoNode);
        const STailApartRun run = ParseWithTailApart(test.document);
        EXPECT_EQ(run.parsed.outcome, EParseOutcome::kChart);
        EXPECT_EQ(run.joined, test.joined);
        EXPECT_EQ(run.tree, DumpTree(first, first.Root()));
        if (run.styles != "failed") {
            EXPECT_EQ(run.styles, DumpTree(first, firstStyles));
        } else {
            EXPECT_FALSE(test.joined);
        }
    }
}

// A document broken before its tail or within it fails as when parsed whole, with the same
// line and message; a parse stopped meanwhile stops both parses.
TEST(XmlParse, ADocumentWithItsTailParsedApartFailsAsWhenParsedWhole)
{
    qvbench::CChartXmlGenerator generator(6);
    generator.SetRealistic(true);
    const std::string whole = generator.Generate(200);
    const auto broken = [&whole](const std::string& at, const std::string& text) {
        std::string out = whole;
        out.insert(out.find(at), text);
        return out;
    };
    const std::vector<std::string> documents = {
        broken("<qvml:person ", "<qvml:person id=>"),
        broken("<qvml:styles", "</qvml:x>"),
        broken("</qvml:chart>", "<qvml:open>"),
        whole.substr(0, whole.size() - 40),
        broken("<qvml:styles", "\x81"),
    };
    for (const std::string& document : documents) {
        const SParseResult expected = ParseChartXml(QByteArray::fromStdString(document), nullptr);
        ASSERT_NE(expected.outcome, EParseOutcome::kChart);
        const STailApartRun run = ParseWithTailApart(document);
        EXPECT_EQ(run.parsed.outcome, expected.outcome);
        EXPECT_EQ(run.parsed.Describe(), expected.Describe());
        EXPECT_FALSE(run.joined);
    }
    for (const int pieces : {0, 3, 40}) {
        std::atomic<int> asked{0};
        const STailApartRun run =
            ParseWithTailApart(whole, [&asked, pieces] { return asked.fetch_add(1) >= pieces; });
        EXPECT_EQ(run.parsed.outcome, EParseOutcome::kStopped);
        EXPECT_FALSE(run.joined);
    }
}

TEST(XmlParse, TreeKeepsEveryValueAcrossItsBlocks)
{
    constexpr int kItems = 12000;
    const auto valueOf = [](int i) {
        std::string value(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26));
        if (i % 1000 == 999) {
            value.assign(70000 + static_cast<size_t>(i), 'v');
        }
        return value + std::to_string(i);
    };
    const std::string longText(3 * 65536 + 17, 't');
    std::string document = "<chart xmlns='urn:yarrowmede:qvml'>";
    for (int i = 0; i < kItems; ++i) {
        document += "<item v='" + valueOf(i) + "' e=''>";
        if (i == kItems / 2) {
            document += longText;
        }
        document += "</item>";
    }
    document += "</chart>";
    CXmlTree tree;
    ASSERT_EQ(ParseChartXml(QByteArray::fromStdString(document), &tree).outcome,
              EParseOutcome::kChart);
    const CXmlTree::NameId item = tree.FindName(kChartNamespace, "item");
    const CXmlTree::NameId v = tree.FindName("", "v");
    const CXmlTree::NameId e = tree.FindName("", "e");
    int count = 0;
    for (CXmlTree::NodeIndex node = tree.FirstChildNamed(tree.Root(), item);
         node != CXmlTree::kNoNode; node = tree.NextSiblingNamed(node, item), ++count) {
        ASSERT_EQ(tree.AttributeBytes(node, v), valueOf(count)) << count;
        std::string_view empty = "x";
        EXPECT_TRUE(tree.AttributeBytes(node, e, empty));
        EXPECT_TRUE(empty.empty());
        QString value;
        ASSERT_TRUE(tree.Attribute(node, v, value));
        EXPECT_EQ(value.size(), static_cast<qsizetype>(valueOf(count).size()));
        EXPECT_EQ(tree.Text(node).size(),
                  count == kItems / 2 ? static_cast<qsizetype>(longText.size()) : 0);
    }
    EXPECT_EQ(count, kItems);
    EXPECT_EQ(tree.Text(tree.Root()).toStdString(), longText);
}

// The application as the reader sees it: stops when told, and keeps what it is shown. It is
// the projects' data source too: a project without one does not attach, and the program never
// reads into a project that did not.
class CReadHost final : public CBareHost, public XDataSource {
public:
    int32_t GetAccessHandle() override { return CFakeHost::kAccessHandle; }
    bool StopRequested() override { return ++m_asked > m_stopAfter; }
    void ShowReadMessage(int32_t result, int32_t line, const QString& text) override
    {
        m_shown.emplace_back(result, text);
        m_lines.push_back(line);
    }

    int m_asked = 0;
    int m_stopAfter = 1 << 30;
    std::vector<std::pair<int32_t, QString>> m_shown;
    std::vector<int32_t> m_lines;
};

// What the installed content reader saw.
struct SContentSeen {
    int calls = 0;
    int32_t answer = kFileOk;
    QString titleFace;
};

SContentSeen& Seen()
{
    static SContentSeen seen;
    return seen;
}

int32_t RecordingContentReader(CXmlReadContext& context)
{
    ++Seen().calls;
    if (auto* text = LookupInfo<QV4::CTxt>(context.Table(kTableTexts), QString(), true)) {
        Seen().titleFace = text->FaceName();
    }
    context.AddMessage(16, QStringLiteral("shown"));
    context.AddMessage(16, QStringLiteral("shown"));
    context.AddMessage(32, QStringLiteral("kept"));
    return Seen().answer;
}

class XmlReaderTest : public CProjectTest {
protected:
    XmlReaderTest()
    {
        Seen() = SContentSeen{};
        m_oldContent = SetChartContentReader(&RecordingContentReader);
        m_project = XPtr<CProject>(new CProject(m_readHost.Get()));
        EXPECT_TRUE(m_project->Attach());
    }
    ~XmlReaderTest() override { SetChartContentReader(m_oldContent); }

    int32_t ReadText(const std::string& text)
    {
        CMemorySource source(Bytes(text));
        XPtr<CReadFilter> filter(new CReadFilter(&source, QVML::CSerializerModule::kHeaderSize));
        XPtr<XDataReader> reader;
        CSerializer registry;
        if (!CreateChartReader(*filter, reader, kFormatAny, registry)) {
            return -1;
        }
        return reader->Read(*m_project);
    }

    XPtr<CReadHost> m_readHost{new CReadHost};
    XPtr<CProject> m_project;
    ChartContentReader m_oldContent = nullptr;
};

TEST_F(XmlReaderTest, ReadsStyleListsThenTheContent)
{
    const std::string text = ChartDocument(
        "<styles><texts defaultInfoRef='t'><textInfo id='t' fontInfoRef='f'/></texts>"
        "<fonts><fontInfo id='f' faceName='Tahoma'/></fonts></styles>");
    EXPECT_EQ(ReadText(text), kFileOk);
    EXPECT_EQ(Seen().calls, 1);
    EXPECT_EQ(Seen().titleFace, QStringLiteral("Tahoma"));
    // Messages for the user, once per distinct text, after the read.
    ASSERT_EQ(m_readHost->m_shown.size(), 1u);
    EXPECT_EQ(m_readHost->m_shown[0].second, QStringLiteral("shown"));
}

TEST_F(XmlReaderTest, FailuresGiveTheirCodes)
{
    EXPECT_EQ(ReadText("<?xml version='1.0'?>\n<other/>"), 154);
    ASSERT_EQ(m_readHost->m_shown.size(), 1u);
    EXPECT_EQ(m_readHost->m_shown[0].first, 154);
    EXPECT_EQ(m_readHost->m_lines[0], 2);
    EXPECT_FALSE(m_readHost->m_shown[0].second.isEmpty());
    EXPECT_EQ(ReadText("<?xml version='1.0'?><chart xmlns='urn:yarrowmede:qvml'>"),
              kFileNoReaderOrWriter);
    EXPECT_EQ(Seen().calls, 0);
    // A content reader's failure is the read's.
    Seen().answer = kFileNoData;
    EXPECT_EQ(ReadText(ChartDocument("")), kFileNoData);
    // Without content sections a chart is not read whole: no success.
    SetChartContentReader(nullptr);
    EXPECT_EQ(ReadText(ChartDocument("")), kFileNoReaderOrWriter);
}

TEST_F(XmlReaderTest, CancelStopsAtTheNextValue)
{
    m_readHost->m_stopAfter = 3;
    const std::string text = qvbench::CChartXmlGenerator(7).Generate(20);
    EXPECT_EQ(ReadText(text), kFileStopped);
    EXPECT_EQ(Seen().calls, 0);
}

TEST_F(XmlReaderTest, ServesOneOperation)
{
    CMemorySource source(Bytes(ChartDocument("")));
    XPtr<CReadFilter> filter(new CReadFilter(&source, QVML::CSerializerModule::kHeaderSize));
    XPtr<XDataReader> reader;
    CSerializer registry;
    ASSERT_TRUE(CreateChartReader(*filter, reader, 4, registry));
    CChartFileInfo info;
    EXPECT_EQ(reader->GetFileInfo(info), kFileOk);
    EXPECT_EQ(info.kind, 4);
    EXPECT_EQ(info.version, 0x100F2u);
    EXPECT_EQ(info.hierarchyId, -1);
    EXPECT_EQ(info.hierarchyTypeCode, -1);
    EXPECT_EQ(info.sixthWord, -1);
    EXPECT_EQ(info.producerName, QStringLiteral("Quorvin 4SE(or previous)"));
    // The second call answers the first's result and reads nothing.
    EXPECT_EQ(reader->Read(*m_project), kFileOk);
    EXPECT_EQ(Seen().calls, 0);
}

TEST_F(XmlReaderTest, FileInfoOfANonChart)
{
    CMemorySource source(Bytes("<?xml version='1.0'?><other/>"));
    XPtr<CReadFilter> filter(new CReadFilter(&source, QVML::CSerializerModule::kHeaderSize));
    XPtr<XDataReader> reader;
    CSerializer registry;
    ASSERT_TRUE(CreateChartReader(*filter, reader, kFormatAny, registry));
    CChartFileInfo info;
    info.producerName = QStringLiteral("untouched");
    EXPECT_EQ(reader->GetFileInfo(info), 154);
    EXPECT_EQ(info.producerName, QStringLiteral("untouched"));
}

TEST_F(XmlReaderTest, GeneratedChartsReadWhole)
{
    const std::string text = qvbench::CChartXmlGenerator(3).Generate(200);
    EXPECT_EQ(ReadText(text), kFileOk);
    EXPECT_EQ(Seen().calls, 1);
}

// A chart file copied by several threads at once reads as one read in order: whole, and cut
// short (broken alike).
TEST_F(XmlReaderTest, AChartFileCopiedApartReadsAsOneReadInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.qvml"));
    const std::string text = qvbench::CChartXmlGenerator(5).Generate(7000);
    // Pieces from several runs of them, the last one not whole.
    ASSERT_GT(text.size(), size_t{33} * 65536);
    const auto readFile = [&](CReader::EReadApart use, qint64 cutTo) {
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.data(), static_cast<qint64>(text.size()));
        out.close();
        CFileReadBytes file(path, true);
        XPtr<CReadFilter> filter(new CReadFilter(&file, QVML::CSerializerModule::kHeaderSize));
        if (cutTo > 0) {
            QFile::resize(path, cutTo);
        }
        const CReader::EReadApart old = CReader::SetReadApart(use);
        Seen() = SContentSeen{};
        m_project = XPtr<CProject>(new CProject(m_readHost.Get()));
        EXPECT_TRUE(m_project->Attach());
        XPtr<XDataReader> reader;
        CSerializer registry;
        int32_t result = -1;
        if (CreateChartReader(*filter, reader, kFormatAny, registry)) {
            result = reader->Read(*m_project);
        }
        CReader::SetReadApart(old);
        return result;
    };
    for (const CReader::EReadApart use :
         {CReader::EReadApart::kNever, CReader::EReadApart::kAlways}) {
        SCOPED_TRACE(static_cast<int>(use));
        EXPECT_EQ(readFile(use, 0), kFileOk);
        EXPECT_EQ(Seen().calls, 1);
        // Cut inside the people: not a whole document either way.
        EXPECT_EQ(readFile(use, static_cast<qint64>(text.size() / 2)), kFileNoReaderOrWriter);
        EXPECT_EQ(Seen().calls, 0);
    }
}

// A document broken past what the read had taken in fails as when it is parsed first: the
// parse's error alone is shown, nothing the content read told, and the project it was read into
// goes down whole. A stop while parsing meanwhile stops the read; a whole document reads.
TEST_F(XmlReaderTest, ABrokenDocumentFailsAlikeParsedFirstOrMeanwhile)
{
    const std::string styled = ChartDocument("<styles/>");
    const std::string body = styled.substr(0, styled.rfind("</q:chart>"));
    struct SCase {
        const char* name;
        std::string text;
        int32_t line;
    };
    const SCase cases[] = {
        {"cut after the styles", body, 3},
        {"content after the end", styled + "<q:chart/>", 5},
    };
    for (const CReader::EParseWorker use :
         {CReader::EParseWorker::kNever, CReader::EParseWorker::kAlways}) {
        const CReader::EParseWorker old = CReader::SetParseWorker(use);
        for (const SCase& c : cases) {
            SCOPED_TRACE(c.name);
            Seen() = SContentSeen{};
            m_readHost->m_shown.clear();
            m_readHost->m_lines.clear();
            EXPECT_EQ(ReadText(c.text), kFileNoReaderOrWriter);
            // Read meanwhile, the content is read before the damage is found.
            EXPECT_EQ(Seen().calls, use == CReader::EParseWorker::kAlways ? 1 : 0);
            EXPECT_EQ(m_readHost->m_shown.size(), 1u);
            if (m_readHost->m_shown.size() == 1) {
                EXPECT_EQ(m_readHost->m_shown[0].first, kFileNoReaderOrWriter);
                EXPECT_NE(m_readHost->m_shown[0].second, QStringLiteral("shown"));
                EXPECT_EQ(m_readHost->m_lines[0], c.line);
            }
            m_project = XPtr<CProject>(new CProject(m_readHost.Get()));
            EXPECT_TRUE(m_project->Attach());
        }
        m_readHost->m_asked = 0;
        m_readHost->m_stopAfter = 3;
        EXPECT_EQ(ReadText(qvbench::CChartXmlGenerator(7).Generate(20)), kFileStopped);
        m_readHost->m_stopAfter = 1 << 30;
        EXPECT_EQ(ReadText(styled), kFileOk);
        CReader::SetParseWorker(old);
    }
}

}  // namespace
