#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "platform/text/TableCodePages.h"
#include "storage/xml/ChartXmlParse.h"

namespace {

using QVML::CXmlTree;
using QVML::EParseOutcome;
using QVML::SParseResult;

constexpr char kAnsiChartStart[] =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<chart xmlns=\"urn:yarrowmede:qvml\">";
constexpr char kAnsiChartEnd[] = "</chart>";
constexpr size_t kAnsiParsePiece = 65536;
const unsigned char kUndefinedAnsiBytes[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool IsUndefinedAnsiByte(unsigned byte)
{
    for (const unsigned char undefined : kUndefinedAnsiBytes) {
        if (byte == undefined) {
            return true;
        }
    }
    return false;
}

// Every byte a value may hold as it is: printable, not markup, defined by the code page.
std::string EveryPlainAnsiByte()
{
    std::string bytes;
    for (unsigned byte = 0x20; byte < 0x100; ++byte) {
        if (byte != '<' && byte != '&' && byte != '"' && !IsUndefinedAnsiByte(byte)) {
            bytes += static_cast<char>(byte);
        }
    }
    return bytes;
}

QString AnsiText(const std::string& bytes)
{
    return qvplatform::Windows1252ToText(QByteArrayView(bytes.data(), bytes.size()));
}

// A windows-1252 chart read whole: every defined byte in attributes and texts, over many of the
// pieces the parser is fed, with a text of three-byte characters long enough to fill the
// converted buffer part way through a piece, and characters across the pieces' ends.
TEST(Windows1252Parse, AChartReadsEveryDefinedByteAcrossItsPieces)
{
    const std::string plain = EveryPlainAnsiByte();
    const std::string euros(3 * kAnsiParsePiece, '\x80');
    std::string document = kAnsiChartStart;
    document += "<long>" + euros + "</long>";
    int items = 0;
    while (document.size() < 5 * kAnsiParsePiece) {
        document += "<item v=\"" + plain + "\">" + plain + "</item>";
        ++items;
    }
    document += kAnsiChartEnd;

    CXmlTree tree;
    const SParseResult parsed = QVML::ParseChartXml(QByteArray::fromStdString(document), &tree);
    ASSERT_EQ(parsed.outcome, EParseOutcome::kChart) << parsed.Describe().toStdString();
    const CXmlTree::NodeIndex longText =
        tree.FirstChildNamed(tree.Root(), tree.FindName(QVML::kChartNamespace, "long"));
    EXPECT_EQ(tree.Text(longText), AnsiText(euros));
    const CXmlTree::NameId itemName = tree.FindName(QVML::kChartNamespace, "item");
    const CXmlTree::NameId valueName = tree.FindName("", "v");
    const QString expected = AnsiText(plain);
    int seen = 0;
    for (CXmlTree::NodeIndex item = tree.FirstChildNamed(tree.Root(), itemName);
         item != CXmlTree::kNoNode; item = tree.NextSiblingNamed(item, itemName)) {
        QString value;
        ASSERT_TRUE(tree.Attribute(item, valueName, value));
        ASSERT_EQ(value, expected) << seen;
        ASSERT_EQ(tree.Text(item), expected) << seen;
        ++seen;
    }
    EXPECT_EQ(seen, items);
}

// A byte windows-1252 leaves undefined cannot be read: the parse fails there and says why,
// wherever it comes, instead of giving the chart read up to it as a whole one.
TEST(Windows1252Parse, AnUndefinedByteFailsTheParse)
{
    for (const unsigned char undefined : kUndefinedAnsiBytes) {
        for (const size_t before : {size_t{0}, 3 * kAnsiParsePiece + 17}) {
            std::string document = kAnsiChartStart;
            while (document.size() < before) {
                document += "<p a=\"x\">text</p>";
            }
            document += "<t>x";
            document += static_cast<char>(undefined);
            document += "y</t>";
            for (int i = 0; i < 5000; ++i) {
                document += "<p a=\"x\">text</p>";
            }
            document += kAnsiChartEnd;
            const QByteArray bytes = QByteArray::fromStdString(document);
            CXmlTree tree;
            const SParseResult parsed = QVML::ParseChartXml(bytes, &tree);
            EXPECT_EQ(parsed.outcome, EParseOutcome::kNotWellFormed)
                << int(undefined) << " " << before;
            EXPECT_TRUE(parsed.message.contains(QStringLiteral("encoding")))
                << parsed.message.toStdString();
            // The same through the parse that gives back its pieces as it goes.
            std::vector<QByteArray> pieces;
            for (qsizetype at = 0; at < bytes.size(); at += 1000) {
                pieces.push_back(bytes.mid(at, 1000));
            }
            CXmlTree streamed;
            streamed.BeginStreaming();
            EXPECT_EQ(QVML::ParseChartXmlReleasing(pieces, &streamed).outcome,
                      EParseOutcome::kNotWellFormed);
            streamed.EndStreaming(false);
        }
    }
}

// Documents written in windows-1252 through the library convert as before: the characters the
// code page holds as their bytes, the others as character references.
TEST(Windows1252Parse, TheLibraryStillWritesWindows1252)
{
    // A chart parse sets the library up.
    ASSERT_EQ(QVML::ParseChartXml(QByteArray(kAnsiChartStart) + kAnsiChartEnd, nullptr).outcome,
              EParseOutcome::kChart);
    const std::string utf8 = "<a>caf\xC3\xA9 \xE2\x82\xAC \xCE\xA9 \xC2\x81</a>";
    xmlDocPtr doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlChar* dumped = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &dumped, &size, "windows-1252");
    ASSERT_NE(dumped, nullptr);
    const std::string written(reinterpret_cast<const char*>(dumped), static_cast<size_t>(size));
    xmlFree(dumped);
    xmlFreeDoc(doc);
    EXPECT_NE(written.find("<a>caf\xE9 \x80 &#937; &#129;</a>"), std::string::npos) << written;
    EXPECT_NE(written.find("encoding=\"windows-1252\""), std::string::npos) << written;
}

}  // namespace
