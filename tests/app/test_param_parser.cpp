/*
 * Checks how a command line becomes a CParamParser record, and how a record becomes a command line
 * again. ParseLine resets the parser and parses one line; the result is 0 on success or an error
 * number, and the argument at fault can be handed back as well. Tests then read the record's
 * fields directly. The last test closes the circle by parsing a line, building text from the
 * record and parsing that text into a second record. Messages go through a global sink, which the
 * test that needs it installs and removes.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "app/CParamParser.h"
#include "util/SharedUtils.h"

namespace {

using namespace ywx;

// Global because the sink is a free function; the test that uses it clears it first.
QStringList g_shown;
void RecordMessage(const QString& text)
{
    g_shown << text;
}

// Parses a command line text (no program path) into a fresh record.
int ParseLine(CParamParser& parser, const QString& line, QString* offending = nullptr)
{
    // The tests reuse one parser, so without the reset a value from the line before, such as the
    // number of "-s 3", could show up in the next result.
    parser.Reset();
    return parser.ParseText(line, false, offending);
}

TEST(ParamParserTest, ModesFlagsAndValues)
{
    CParamParser p;
    EXPECT_EQ(ParseLine(p, "-r -s 3"), 0);
    EXPECT_EQ(p.m_mode, 8);
    EXPECT_TRUE(p.m_rJoined);
    EXPECT_EQ(p.m_sNumber, 3);
    EXPECT_EQ(p.m_printKind, 100);
    EXPECT_TRUE(p.m_batch);

    // The number of "s" may follow another switch.
    EXPECT_EQ(ParseLine(p, "-s -q 3"), 0);
    // "-q" takes no value, so the 3 is still free for the waiting "-s".
    EXPECT_EQ(p.m_sNumber, 3);
    EXPECT_TRUE(p.m_quiet);
    EXPECT_EQ(ParseLine(p, "-s"), 0);
    // With no number on the line, the field holds -1.
    EXPECT_EQ(p.m_sNumber, -1);

    EXPECT_EQ(ParseLine(p, "-tdbq"), 0);
    EXPECT_EQ(p.m_typeMask, 3u);
    EXPECT_EQ(ParseLine(p, "-t"), 0);
    // A bare "-t" sets the low fourteen bits, while the letters in the line before set only the
    // lowest two.
    EXPECT_EQ(p.m_typeMask, 0x3FFFu);
    EXPECT_EQ(ParseLine(p, "-ta x"), 0);
    // 4095 is the low twelve bits, two fewer than a bare "-t"; the x after it is kept as a
    // separate value.
    EXPECT_EQ(p.m_typeMask, 4095u);
    EXPECT_EQ(p.m_tValue, "x");

    EXPECT_EQ(ParseLine(p, "-s3 a,b,c"), 0);
    // The commas of the typed list are stored as semicolons.
    EXPECT_EQ(p.m_listValue, "a;b;c");
    // Both the double dash and the capitals are accepted here.
    EXPECT_EQ(ParseLine(p, "--EMBEDDING"), 0);
    EXPECT_TRUE(p.runEmbedded);
    EXPECT_FALSE(p.showSplash);

    EXPECT_EQ(ParseLine(p, "-pt a.qvx prn drv port"), 0);
    EXPECT_EQ(p.shellCommand, EShellCommand::FilePrintTo);
    EXPECT_EQ(p.portName, "port");
    EXPECT_EQ(ParseLine(p, "-phtml a.qvx"), 0);
    EXPECT_EQ(p.m_mode, 7);
    EXPECT_EQ(p.m_printKind, 7);
}

TEST(ParamParserTest, FilesAreNeverCutOrTakenForSwitches)
{
    CParamParser p;
    // The true says that the first entry is the program's own name, so the path after it is the
    // file.
    EXPECT_EQ(p.Parse(QStringList{"quorvin-reader", "/home/u/a-b.qvx"}, true), 0);
    EXPECT_EQ(p.m_mode, 4);
    EXPECT_EQ(p.shellCommand, EShellCommand::FileOpen);
    EXPECT_EQ(p.fileName, "/home/u/a-b.qvx");

    // A quoted path in a handed-over command line is a value even with a dash in it.
    EXPECT_EQ(ParseLine(p, "\"-odd name.qvx\""), 0);
    EXPECT_EQ(p.m_fileArgument, "-odd name.qvx");

    // An empty argument is skipped unless a value is due.
    p.Reset();
    // The first empty entry is dropped, since nothing waits for a value. The last one is taken as
    // the value of "-i", and m_inputFile then ends up with the file argument.
    EXPECT_EQ(p.Parse(QStringList{"", "a.qvx", "-i", ""}, false), 0);
    EXPECT_EQ(p.m_fileArgument, "a.qvx");
    EXPECT_EQ(p.m_inputFile, "a.qvx");
}

TEST(ParamParserTest, TopRecord)
{
    CParamParser p;
    EXPECT_EQ(ParseLine(p, "-TopRecord 0000001A0002FF10"), 0);
    EXPECT_TRUE(p.m_topRecordGiven);
    // The first eight digits are the number in hexadecimal: 0000001A is 26. The next four, 0002,
    // give the count of bytes that follow, here FF and 10.
    EXPECT_EQ(p.m_topRecordId, 26u);
    EXPECT_EQ(p.m_topRecordBytes, QByteArray("\xFF\x10", 2));
    // In turn: one digit short of two bytes, a character that is no hexadecimal digit, a count cut
    // to three digits, and a leading plus sign, which a plain number conversion could let through.
    for (const char* bad : {"0000001A0002FF1", "0000001A0002FF1G", "0000001A000", "+000001A0000"}) {
        EXPECT_EQ(ParseLine(p, QStringLiteral("-TopRecord ") + bad), 3) << bad;
        EXPECT_FALSE(p.m_topRecordGiven) << bad;
    }
}

TEST(ParamParserTest, ErrorsNameTheArgument)
{
    // The offending text is the argument at which parsing stopped, not the switch that led there:
    // "-i -q" names "-q", because "-i" was waiting for a value. For "-pass secret" only the switch
    // is named. 99999999999 is a number, but too large for a 32-bit int.
    struct SCase {
        const char* line;
        int error;
        const char* offending;
    } const cases[] = {
        {"-i -q", 1, "-q"},
        {"a b c", 2, "c"},
        {"-pt a p d o x", 2, "x"},
        {"-Embed", 4, "-Embed"},
        {"-", 4, "-"},
        {"-pass secret", 4, "-pass"},
        {"-pzz", 4, "-pzz"},
        {"-p -pt", 5, "-pt"},
        {"-s file.qvx", 6, "file.qvx"},
        {"-s1 abc", 7, "abc"},
        {"-ss 99999999999", 7, "99999999999"},
    };
    CParamParser p;
    for (const SCase& c : cases) {
        QString offending;
        EXPECT_EQ(ParseLine(p, c.line, &offending), c.error) << c.line;
        EXPECT_EQ(offending, c.offending) << c.line;
    }
}

TEST(ParamParserTest, IncompletePositionPairIsShownUnlessQuiet)
{
    SetMessageSink(&RecordMessage);
    g_shown.clear();
    CParamParser p;
    // An incomplete pair is still a successful parse; it is only reported through the sink.
    EXPECT_EQ(ParseLine(p, "-hpos 12"), 0);
    ASSERT_EQ(p.m_positionPairs.size(), 1u);
    EXPECT_EQ(p.m_positionPairs.front().second, "12");
    EXPECT_EQ(g_shown.size(), 1);
    EXPECT_TRUE(g_shown.value(0).contains("hrepto"));
    EXPECT_EQ(ParseLine(p, "-q -hpos 12"), 0);
    EXPECT_EQ(ParseLine(p, "-hpos 12 -hrepto Manager"), 0);
    // Still 1: neither the quiet line nor the complete pair added a message.
    EXPECT_EQ(g_shown.size(), 1);
    // The sink is set outside the parser, so it is taken away again before other tests run.
    SetMessageSink(nullptr);
}

TEST(ParamParserTest, BuiltCommandLineParsesToTheSameRecord)
{
    // Compares fields instead of texts, because the built line may be spelled differently:
    // "-Register" comes back as "-RegServer".
    auto same = [](const CParamParser& a, const CParamParser& b) {
        return a.m_mode == b.m_mode && a.m_printKind == b.m_printKind &&
               a.m_sNumber == b.m_sNumber && a.m_fileArgument == b.m_fileArgument &&
               a.m_inputFile == b.m_inputFile && a.m_secondFile == b.m_secondFile &&
               a.printerName == b.printerName && a.portName == b.portName &&
               a.m_taskId == b.m_taskId && a.m_quiet == b.m_quiet && a.m_noSave == b.m_noSave &&
               a.m_noLaunch == b.m_noLaunch && a.m_rJoined == b.m_rJoined &&
               a.m_topRecordGiven == b.m_topRecordGiven && a.m_topRecordId == b.m_topRecordId &&
               a.m_topRecordBytes == b.m_topRecordBytes && a.m_batch == b.m_batch &&
               a.m_uFlag == b.m_uFlag && a.m_yFlag == b.m_yFlag && a.shellCommand == b.shellCommand;
    };
    // Includes values that are easily lost when text is rebuilt: quoted paths with spaces or a
    // dash, and a negative number after "-s", which must not be read as a switch.
    const QStringList table{
        "-new",
        "-newTempl -u",
        "-startImport -y -q",
        "\"/home/u/my chart-1.qvx\"",
        "-p a.qvx -NoSave",
        "-pt a.qvx prn drv port",
        "-ppdf a.qvx -CloseOnError -c",
        "-s 7 a.qvx -r",
        "-s -1 a.qvx",
        "-r a.qvx",
        "-Register",
        "-Unregister",
        "-dde",
        "a.qvx -i \"in put.qvx\" -TaskId 12",
        "a.qvx -TopRecord 0000001A0002FF10",
    };
    for (const QString& line : table) {
        CParamParser first;
        ASSERT_EQ(first.ParseText(line, false), 0) << line.toStdString();
        const QString built = first.BuildCommandLine();
        CParamParser second;
        ASSERT_EQ(second.ParseText(built, false), 0) << built.toStdString();
        EXPECT_TRUE(same(first, second)) << line.toStdString() << " -> " << built.toStdString();
    }
    CParamParser p;
    ASSERT_EQ(ParseLine(p, "-Register"), 0);
    EXPECT_EQ(p.BuildCommandLine(), "-RegServer");
}

}  // namespace
