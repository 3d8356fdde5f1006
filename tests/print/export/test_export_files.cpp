/*
 * Checks the bytes behind an export: the text file writer with its encodings and line ends, the
 * template file with its sections and values, and the packed form of the export settings. Files
 * are written into a temporary folder and read back raw, so an expected value is exactly what
 * another program would find. Packed settings go through memory instead, first as a full round
 * trip and then cut short or damaged, to show that reading stays inside the bytes it was given.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "print/export/CCopyTableInfo.h"
#include "print/export/CStdioFileEx.h"
#include "print/export/TableTemplateFile.h"

namespace {

// A missing file gives "<missing>" rather than nothing, so it cannot be mistaken for an empty one
// in a comparison.
QByteArray ReadAllOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAllTo(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(ExportTextFileTest, EncodingsAndLineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    // Nine characters, one of them outside ASCII, so that the encodings give different bytes. The
    // string is written twice below to show that the mark at the start is not repeated.
    const QString text = QStringLiteral("a\tb\r\nc\xE9\r\n");
    struct SCase {
        uint32_t flags;
        QByteArray expected;
    };
    // The UTF-16 bytes contain zeros, so the length must be given: 2 for the mark plus 2 strings
    // of 9 characters of 2 bytes, 38 in all. The literal is split after \xFE because the following
    // "a" would otherwise be read as another hex digit.
    const SCase cases[] = {
        // UTF-16 LE after one mark, however many strings follow.
        {CStdioFileEx::kExportFlags | CStdioFileEx::kUnicode,
         QByteArray("\xFF\xFE"
                    "a\0\t\0b\0\r\0\n\0c\0\xE9\0\r\0\n\0"
                    "a\0\t\0b\0\r\0\n\0c\0\xE9\0\r\0\n\0",
                    2 + 2 * 2 * 9)},
        {CStdioFileEx::kExportFlags | CStdioFileEx::kUtf8,
         "a\tb\r\nc\xC3\xA9\r\na\tb\r\nc\xC3\xA9\r\n"},
        // Binary files keep their line ends as given; the locale's encoding loses nothing.
        {CStdioFileEx::kExportFlags, "a\tb\r\nc\xC3\xA9\r\na\tb\r\nc\xC3\xA9\r\n"},
    };
    for (const SCase& c : cases) {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path, c.flags));
        ASSERT_TRUE(file.WriteString(text));
        ASSERT_TRUE(file.WriteString(text));
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(ReadAllOf(path), c.expected) << c.flags;
    }
    // Text files get a carriage return before a bare line feed, also one at the start.
    CStdioFileEx textFile(path, CStdioFileEx::kModeCreate | CStdioFileEx::kModeWrite |
                                    CStdioFileEx::kTypeText | CStdioFileEx::kUnicode);
    ASSERT_TRUE(textFile.IsOpen());
    // The two bare line feeds gain a carriage return and the existing pair stays single. That
    // makes 8 characters, or 16 bytes, and 18 with the mark.
    textFile.WriteString(QStringLiteral("\nx\r\ny\n"));
    ASSERT_TRUE(textFile.Close());
    EXPECT_EQ(ReadAllOf(path), QByteArray("\xFF\xFE\r\0\n\0x\0\r\0\n\0y\0\r\0\n\0", 18));
}

TEST(ExportTextFileTest, FailuresLeaveNoHalfFile)
{
    QTemporaryDir dir;
    CStdioFileEx missingFolder;
    EXPECT_FALSE(missingFolder.Open(dir.filePath(QStringLiteral("no/such/out.txt")),
                                    CStdioFileEx::kExportFlags));
    // Writing after a failed open must return false and leave an error code behind, so a caller
    // that checks late still learns of the failure.
    EXPECT_FALSE(missingFolder.WriteString(QStringLiteral("x")));
    EXPECT_NE(missingFolder.Error(), 0);
    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    WriteAllTo(path, "old");
    {
        // An export that never closes its file leaves the old one as it was.
        CStdioFileEx file(path, CStdioFileEx::kExportFlags);
        ASSERT_TRUE(file.IsOpen());
        file.WriteString(QStringLiteral("new"));
    }
    EXPECT_EQ(ReadAllOf(path), QByteArray("old"));
}

TEST(TableTemplateFileTest, ValuesFollowTheFilesEncoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.qvt"));
    TableTemplateFile out;
    ASSERT_TRUE(out.Open(path, TableTemplateFile::kWriteMode));
    // The encoding must be chosen before anything is written, as WriteFormat records it in the
    // file for later readers.
    out.SetUtf8(true);
    ASSERT_TRUE(out.WriteFormat());
    ASSERT_TRUE(out.WriteValue(QStringLiteral("labels"), QStringLiteral("label1"),
                               QStringLiteral("Имя ü")));
    // A line break would split the value into a second line of the file. The value is refused, but
    // the file stays usable: Commit succeeds and label2 does not appear.
    EXPECT_FALSE(out.WriteValue(QStringLiteral("labels"), QStringLiteral("label2"),
                                QStringLiteral("two\nlines")));
    ASSERT_EQ(out.Commit(), 0);
    EXPECT_EQ(ReadAllOf(path), QByteArray("[metadata]\r\nformat=CF_UTF8\r\n[labels]\r\n"
                                          "label1=\xD0\x98\xD0\xBC\xD1\x8F \xC3\xBC\r\n"));
    TableTemplateFile in;
    ASSERT_TRUE(in.Open(path, TableTemplateFile::kReadMode));
    EXPECT_TRUE(in.IsUtf8());
    QString value;
    // Section and key are found without regard to case. The result counts characters, 5 here,
    // although the value takes 9 bytes in UTF-8; a missing key returns 0 and hands back the
    // default.
    EXPECT_EQ(in.ReadValue(QStringLiteral("LABELS"), QStringLiteral("Label1"), QString(), value),
              5);
    EXPECT_EQ(value, QStringLiteral("Имя ü"));
    EXPECT_EQ(in.ReadValue(QStringLiteral("labels"), QStringLiteral("label9"), QStringLiteral("d"),
                           value),
              0);
    EXPECT_EQ(value, QStringLiteral("d"));

    // Without "format" the values are windows-1252; integers read as the profile reads them.
    WriteAllTo(path,
               "[metadata]\r\nheaders = 1x\r\napply=-2\r\nbad=abc\r\n[labels]\nlabel1=Caf\xE9\n");
    // The same object is opened again, so the UTF-8 setting from the first file must not carry
    // over.
    ASSERT_TRUE(in.Open(path, TableTemplateFile::kReadMode));
    EXPECT_FALSE(in.IsUtf8());
    in.ReadValue(QStringLiteral("labels"), QStringLiteral("label1"), QString(), value);
    EXPECT_EQ(value, QStringLiteral("Caf\xE9"));
    // Spaces around the equals sign are skipped and reading stops at the first character that is
    // no digit, so "1x" gives 1. A value without digits gives 0; the default of 7 is for a missing
    // key.
    EXPECT_EQ(in.ReadInt(QStringLiteral("metadata"), QStringLiteral("headers"), 7), 1);
    EXPECT_EQ(in.ReadInt(QStringLiteral("metadata"), QStringLiteral("apply"), 7), -2);
    EXPECT_EQ(in.ReadInt(QStringLiteral("metadata"), QStringLiteral("bad"), 7), 0);
    EXPECT_EQ(in.ReadInt(QStringLiteral("metadata"), QStringLiteral("missing"), 7), 7);
}

TEST(CopyTablePackTest, RoundTripAndDamagedForms)
{
    CCopyTableInfo settings(nullptr);
    settings.m_exportType = CCopyTableInfo::kTypeCommaSeparated;
    settings.m_idMode = CCopyTableInfo::kIdModeGenerated;
    settings.m_headers = false;
    settings.m_exportedFields = QStringList{"Name", "Title"};
    settings.m_relationshipField = QStringLiteral("Name");
    settings.m_dialogMode = CCopyTableInfo::kDialogSilent;
    settings.SetKey(0, QStringLiteral("Title"), false);
    // A value set by hand, to show that the version travels with the data.
    settings.m_packedVersion = 7;
    // The first call has no buffer and returns the size needed; the second must fill exactly that
    // many bytes.
    const size_t size = settings.Pack(nullptr, 0);
    std::vector<uint8_t> bytes(size);
    ASSERT_EQ(settings.Pack(bytes.data(), bytes.size()), size);

    CCopyTableInfo copy(nullptr);
    EXPECT_EQ(copy.Unpack(bytes.data(), bytes.size()), size);
    EXPECT_EQ(copy.m_exportType, settings.m_exportType);
    EXPECT_EQ(copy.m_idMode, settings.m_idMode);
    EXPECT_FALSE(copy.m_headers);
    EXPECT_EQ(copy.m_exportedFields, settings.m_exportedFields);
    EXPECT_EQ(copy.m_relationshipField, settings.m_relationshipField);
    EXPECT_EQ(copy.m_dialogMode, settings.m_dialogMode);
    bool ascending = true;
    EXPECT_EQ(copy.GetKey(0, &ascending), QStringLiteral("Title"));
    EXPECT_FALSE(ascending);
    EXPECT_EQ(copy.m_packedVersion, 7);

    // Every cut reads within its bytes.
    for (size_t cut = 0; cut < size; ++cut) {
        CCopyTableInfo partial(nullptr);
        EXPECT_LE(partial.Unpack(bytes.data(), cut), cut);
    }
    // A field count larger than the bytes can hold is not believed.
    std::vector<uint8_t> hostile = bytes;
    // Bytes 13 to 16 hold the field count, lowest byte first, so this makes it 0x7FFFFFFF. Unpack
    // stops right after the count, at 13 + 4 = 17 bytes, and leaves the field list empty.
    hostile[13] = 0xFF;
    hostile[14] = 0xFF;
    hostile[15] = 0xFF;
    hostile[16] = 0x7F;
    CCopyTableInfo damaged(nullptr);
    EXPECT_EQ(damaged.Unpack(hostile.data(), hostile.size()), 17u);
    EXPECT_TRUE(damaged.m_exportedFields.isEmpty());
}

}  // namespace
