/*
 * Checks the path, file and text helpers of the ywx namespace against fixed expected values. The
 * file tests put their inputs into a QTemporaryDir of their own, which is deleted with its
 * contents when the test ends, so no test relies on what another left behind. The text tests need
 * no files: they pass literals in and compare what comes back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>

#include "util/PathUtils.h"
#include "util/TextUtils.h"

using namespace ywx;

namespace {

// The file is opened without QIODevice::Text, so line ends and encoding bytes land on disk exactly
// as given. The local QFile closes on return, which flushes the bytes before a test reads the
// path.
QString WriteBytes(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

}  // namespace

TEST(PathUtils, CombineAndSplit)
{
    EXPECT_EQ(CombinePath("  /data  ", "x.ini"), "/data/x.ini");
    EXPECT_EQ(CombinePath("/data/", "x.ini"), "/data/x.ini");
    EXPECT_EQ(CombinePath("/data", "/x.ini"), "/data/x.ini");
    // Two separators are not merged: only a missing one is added.
    EXPECT_EQ(CombinePath("/data/", "/x.ini"), "/data//x.ini");
    EXPECT_EQ(CombinePath("", "x.ini"), "x.ini");
    EXPECT_EQ(GetFolderOfPath("/a/b.qvx"), "/a/");
    EXPECT_EQ(GetFolderOfPath("C:\\a\\b.qvx"), "C:\\a\\");
    EXPECT_EQ(GetFolderOfPath("b.qvx"), "");
    // Only the last dot starts the extension, so b.c.qvx splits into b.c and .qvx.
    EXPECT_EQ(GetFileTitleOfPath("C:\\a\\b.c.qvx", false), "b.c");
    EXPECT_EQ(GetFileTitleOfPath("C:\\a\\b.c.qvx", true), "b.c.qvx");
    EXPECT_EQ(GetFileExtension("C:\\a\\b.c.qvx"), ".qvx");
    // The dot belongs to the folder a.b, before the last separator, so c has no extension.
    EXPECT_EQ(GetFileExtension("/a.b/c"), "");
    EXPECT_TRUE(GetModuleFolder().endsWith('/'));
}

TEST(PathUtils, ExistenceAndSameFile)
{
    QTemporaryDir dir;
    const QString path = WriteBytes(dir, "a.txt", "x");
    EXPECT_TRUE(IsExistingFile(path));
    EXPECT_FALSE(IsExistingDirectory(path));
    EXPECT_TRUE(IsExistingDirectory(dir.path()));
    EXPECT_FALSE(IsExistingFile(dir.path()));
    EXPECT_TRUE(IsSameFile(path, dir.path() + "/./a.txt"));
    EXPECT_FALSE(IsSameFile(path, dir.filePath("missing")));
    EXPECT_TRUE(CanWriteToFolderOfPath(dir.filePath("new.txt")));
}

TEST(PathUtils, TextFileLinesByEncoding)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    const QString eAcute = QString(QChar(0xE9));
    // Lengths are given where a zero byte would end the literal early: 2 mark bytes plus 4
    // characters of 2 bytes make 10. The literals are split after a mark because a hex escape
    // would swallow a following a or c as another digit. A line end after the last line adds an
    // empty entry, and a zero character is read as a space.
    const Case cases[] = {
        {"one.txt", "one line", {"one line"}},
        {"end.txt", "a\r\nb\r\n", {"a", "b", ""}},
        {"le.txt",
         QByteArray("\xFF\xFE"
                    "a\0\r\0\n\0b\0",
                    10),
         {"a", "b"}},
        {"be.txt",
         QByteArray("\xFE\xFF"
                    "\0a\0\r\0\n\0b",
                    10),
         {"a", "b"}},
        {"utf8.txt", "caf\xC3\xA9", {"caf" + eAcute}},
        {"bom.txt",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         {"caf" + eAcute}},
        {"ansi.txt", "caf\xE9", {"caf" + eAcute}},
        {"zero.txt", QByteArray("a\0b", 3), {"a b"}},
    };
    for (const Case& c : cases) {
        CTextLines lines;
        ASSERT_TRUE(ReadTextFileLines(WriteBytes(dir, c.name, c.bytes), lines)) << c.name;
        EXPECT_EQ(lines.lines, c.lines) << c.name;
    }
    CTextLines missing;
    EXPECT_FALSE(ReadTextFileLines(dir.filePath("missing"), missing));
}

TEST(PathUtils, WriteTextFileLinesPicksEncoding)
{
    QTemporaryDir dir;
    const QString ansi = dir.filePath("ansi.txt");
    ASSERT_TRUE(WriteTextFileLines(ansi, {{"a", QString("caf") + QChar(0xE9)}, false}));
    QFile f(ansi);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One byte per character, with a line end between the lines but none after the last.
    EXPECT_EQ(f.readAll(), QByteArray("a\r\ncaf\xE9"));

    // A character outside windows-1252 keeps the text whole by writing UTF-16.
    const QString wide = dir.filePath("wide.txt");
    const QStringList lines{"x", QString(QChar(0x4E2D))};
    ASSERT_TRUE(WriteTextFileLines(wide, {lines, false}));
    CTextLines back;
    ASSERT_TRUE(ReadTextFileLines(wide, back));
    EXPECT_EQ(back.lines, lines);
    EXPECT_TRUE(back.utf16);
}

TEST(PathUtils, Checksums)
{
    QTemporaryDir dir;
    const QString path = WriteBytes(dir, "c.bin", "123456789");
    uint32_t crc = 0;
    ASSERT_TRUE(ComputeFileCrc32(path, crc));
    EXPECT_EQ(crc, 0xCBF43926u);
    uint8_t md5[16];
    ASSERT_TRUE(ComputeFileMd5(path, md5, 16));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(md5), 16).toHex(),
              "25f9e794323b453885f5181f1b624d0b");
    // An MD5 digest takes 16 bytes, so a buffer of 15 is refused.
    EXPECT_FALSE(ComputeFileMd5(path, md5, 15));
    EXPECT_FALSE(ComputeFileCrc32(dir.filePath("missing"), crc));
}

TEST(PathUtils, CanonicalizeUrl)
{
    QString out;
    ASSERT_TRUE(CanonicalizeUrl("HTTP://Example.COM/a/../b%20c", out));
    EXPECT_EQ(out, "http://example.com/b%20c");
    EXPECT_FALSE(CanonicalizeUrl("no url", out));
}

TEST(TextUtils, FormatPlaceholders)
{
    // Inserted text is not expanded again: %5 brings in %2C, and its %2 stays instead of turning
    // into B.
    EXPECT_EQ(FormatPlaceholders("%1?link=%2%5%3%5%4", {"A", "B", "C", "D", "%2C"}),
              "A?link=B%2CC%2CD");
    EXPECT_EQ(FormatPlaceholders("100%% %3", {"a", "b"}), "100% ");
    EXPECT_EQ(FormatPlaceholders("a%xb%", {}), "ab");
}

TEST(TextUtils, SplitAndJoinLines)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}}, {"a\rb", {"a", "b"}}, {"a\r\rb", {"a", "", "b"}},
        {"a\n", {"a", ""}},     {"", {""}},
    };
    for (const Case& c : cases) {
        // The old entry must be gone afterwards: SplitLines replaces the list and does not append.
        QStringList lines{"stale"};
        SplitLines(c.text, lines);
        EXPECT_EQ(lines, c.lines) << c.text.toStdString();
    }
    EXPECT_EQ(JoinLines({"a", "b"}), "a\r\nb\r\n");
    QString head;
    QString tail;
    EXPECT_TRUE(SplitAtChar("k=v=w", '=', head, tail));
    EXPECT_EQ(head, "k");
    EXPECT_EQ(tail, "v=w");
    EXPECT_FALSE(SplitAtChar("kv", '=', head, tail));
    EXPECT_EQ(head, "kv");
    EXPECT_EQ(tail, "");
}

TEST(TextUtils, IdTables)
{
    // The null name ends the table. 0 is also the answer for an unknown name, so it cannot serve
    // as a real id.
    static constexpr SIdName table[] = {{"One", 1}, {"Two", 2}, {nullptr, 0}};
    EXPECT_EQ(LookupIdName(table, 2), "Two");
    EXPECT_EQ(LookupIdName(table, 3), "");
    EXPECT_EQ(LookupIdName(table, 0), "");
    EXPECT_EQ(LookupIdByNameA(table, "One"), 1);
    EXPECT_EQ(LookupIdByNameA(table, "one"), 0);
    static constexpr SIdNameW wide[] = {{u"Eins", 1}, {nullptr, 0}};
    EXPECT_EQ(LookupIdNameW(wide, 1), "Eins");
    EXPECT_EQ(LookupIdByName(wide, "Eins"), 1);
}

TEST(TextUtils, CopyNames)
{
    const QString pattern = "Copy (%d) of %s";
    QString rest;
    EXPECT_EQ(ParseNumberedName("Copy (%d) of ", "Copy (3) of X", rest), 3);
    EXPECT_EQ(rest, "X");
    EXPECT_EQ(ParseNumberedName("Copy (%d) of ", "Other", rest), 0);
    EXPECT_EQ(ParseNumberedName("Copy (%d) of ", "Copy (3 of X", rest), 0);
    // The first copy carries no number: (%d) drops out and the spaces on both sides stay.
    // Numbering begins at 2.
    EXPECT_EQ(MakeUniqueName(pattern, "X", {}), "Copy  of X");
    EXPECT_EQ(MakeUniqueName(pattern, "X", {"Copy  of X"}), "Copy (2) of X");
    // The name is already a copy, so its base X is reused; 3 is taken, which leaves 4.
    EXPECT_EQ(MakeUniqueName(pattern, "Copy (2) of X", {"Copy (3) of X"}), "Copy (4) of X");
}

TEST(TextUtils, SmallTexts)
{
    EXPECT_TRUE(IsPlausibleEmailAddress("a@b.c"));
    EXPECT_FALSE(IsPlausibleEmailAddress("@b.c"));
    EXPECT_FALSE(IsPlausibleEmailAddress("a@.c"));
    EXPECT_FALSE(IsPlausibleEmailAddress("a@b."));
    EXPECT_EQ(BoolToText(true), "true");
    // QRect takes both corners as inside, while the text gives the far edge one past them: 3,4
    // becomes 4,5.
    EXPECT_EQ(DescribeRect(QRect(QPoint(1, 2), QPoint(3, 4))), "(1,2-4,5)");
    EXPECT_EQ(DescribePoint(QPoint(5, 6)), "(5,6)");
    EXPECT_EQ(DescribeFont(nullptr), "{Bad font handle}");
}
