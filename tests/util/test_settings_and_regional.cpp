/*
 * Tests the settings helpers: INI profiles, folders that depend on the language, web links and
 * contacts, a registry kept in a settings file, number and regional formats, archived snapshots
 * and screen metrics. The fixture points the settings file and the data folder at a temporary
 * folder, so its tests write files there and read them back through the helpers. The remaining
 * tests use no fixture, and the one that changes the shared regional settings reloads them at its
 * end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "TestFiles.h"
#include "platform/settings/RegistryStore.h"
#include "util/AppDataSettings.h"
#include "util/Archive.h"
#include "util/CSysInfo.h"
#include "util/ProfileIni.h"
#include "util/RegSettings.h"

using namespace ywx;
using qvtest::WriteFile;
using namespace qvplatform;

namespace {

// A private settings file and data folder for each test.
class AppDataTest : public ::testing::Test {
protected:
    // Both paths must be set before a test reads a setting. The data folder is created here
    // because the tests write files straight into it.
    void SetUp() override
    {
        SetSettingsFilePath(m_dir.filePath("settings.ini"));
        SetAppDataBaseFolder(m_dir.filePath("app"));
        QDir().mkpath(m_dir.filePath("app"));
    }
    // Runs before the temporary folder is deleted, so no later test is left with a base folder
    // that is gone.
    void TearDown() override { SetAppDataBaseFolder(QString()); }

    // Ends with a slash, so file names can be appended directly.
    QString Base() const { return m_dir.filePath("app/"); }
    // The installation writes the machine's keys; the program only reads them.
    static void SetInstalledLanguage(const QString& code)
    {
        // Goes to the file directly because the registry functions refuse to write machine keys.
        // The local object saves its changes when it is destroyed on return, so the next language
        // lookup finds them.
        QSettings store(SettingsFilePath(), QSettings::IniFormat);
        store.setValue(
            "HKEY_LOCAL_MACHINE/SOFTWARE/Drovannic/Drovannic Quorvin Reader/Lang/@Default", code);
    }
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(AppDataTest, ProfileRules)
{
    const QString path = Base() + "t.ini";
    // Sections and keys match without regard to case, blanks around them and the value are
    // dropped, and the first of two equal keys wins. The comma and the %2C must come back exactly
    // as written.
    WriteFile(path,
              "[Other]\nKey=no\n[application data]\n  key = first value  \nKEY=second\n"
              "Url=a,b%2Cc\n");
    EXPECT_EQ(ReadProfileString(path, "Application Data", "Key"), "first value");
    EXPECT_EQ(ReadProfileString(path, "Application Data", "url"), "a,b%2Cc");
    EXPECT_EQ(ReadProfileString(path, "Application Data", "none", "dflt"), "dflt");
    EXPECT_EQ(ReadProfileString(Base() + "missing.ini", "S", "K"), "");

    ASSERT_TRUE(WriteProfileString(path, "Application Data", "Key", "new"));
    ASSERT_TRUE(WriteProfileString(path, "New Section", "A", "1"));
    EXPECT_EQ(ReadProfileString(path, "Application Data", "Key"), "new");
    EXPECT_EQ(ReadProfileString(path, "Other", "Key"), "no");
    EXPECT_EQ(ReadProfileString(path, "New Section", "A"), "1");

    // A file over 1 MiB is not read.
    WriteFile(path, "[S]\nK=v\n" + QByteArray(1024 * 1024, ' '));
    EXPECT_EQ(ReadProfileString(path, "S", "K"), "");
}

TEST_F(AppDataTest, LanguageAndFolders)
{
    WriteFile(Base() + "AppData.ini", "[Application Data]\nSplash Screen=\n");
    EXPECT_EQ(GetUiLanguage(), "en");
    EXPECT_EQ(GetAppDataFolder(), Base());
    EXPECT_EQ(GetAppDataIniPath(), Base() + "AppData.ini");
    // An empty picture name gives the settings folder itself.
    EXPECT_EQ(GetAppDataValue(kAppDataSplashScreen), Base());

    // The language folder without its own file: values from the base, folder already there.
    SetInstalledLanguage("de");
    QDir().mkpath(Base() + "Languages/de");
    ASSERT_EQ(GetUiLanguage(), "de");
    EXPECT_EQ(GetAppDataFolder(), Base() + "Languages/de/");
    // The folder and the INI path are chosen separately: the language folder is already in use
    // while the values still come from the base file.
    EXPECT_EQ(GetAppDataIniPath(), Base() + "AppData.ini");
    WriteFile(Base() + "Languages/de/AppData.ini", "[Application Data]\nSplash Screen=s.png\n");
    EXPECT_EQ(GetAppDataIniPath(), Base() + "Languages/de/AppData.ini");
    EXPECT_EQ(GetAppDataValue(kAppDataSplashScreen), Base() + "Languages/de/s.png");
}

TEST_F(AppDataTest, LanguageCodeMustBePlain)
{
    // The code becomes part of a folder path, so one that could step out of the Languages folder
    // is refused, as is one that is too long. Both fall back to "en".
    SetInstalledLanguage("../../etc");
    EXPECT_EQ(GetUiLanguage(), "en");
    SetInstalledLanguage("toolongcode");
    EXPECT_EQ(GetUiLanguage(), "en");
}

TEST_F(AppDataTest, WebLinksAndContacts)
{
    WriteFile(Base() + "AppData.ini",
              "[Application Data]\nLinkManagerURL=https://example.com/lm\nVisitLink=v\n"
              "[Request Codes]\nSupport URL=S\n"
              "[Default]\nSupportEmail=help@example.com\nSalesEmail=sales@example.com\n"
              "Phone1=111\nPhone2=222\nPhone4=444\n"
              "[X]\nSupportEmail=x@example.com\nPhone1=9\n");
    // The link joins the request's code, the language and the product code with encoded commas: S,
    // en and QVR.
    EXPECT_EQ(BuildWebLink(kRequestSupport, kProductKindReader),
              "https://example.com/lm?link=S%2Cen%2CQVR");
    EXPECT_EQ(BuildWebLink(kRequestSupport, 6), "https://example.com/lm?link=S%2Cen%2CQVX");
    // The file gives no code for this request, so the result is empty rather than a link with a
    // gap in it.
    EXPECT_EQ(BuildWebLink(kRequestHelp, kProductKindReader), "");
    EXPECT_EQ(BuildWebLink(99, kProductKindReader), "");
    EXPECT_EQ(GetAppDataValue(kAppDataVisitLink), "v");
    EXPECT_EQ(GetAppDataValue(3), "");
    EXPECT_EQ(GetDefaultContact("X", kContactSupportEmail), "x@example.com");
    // Section X has no sales address, so the one from the Default section is used.
    EXPECT_EQ(GetDefaultContact("X", kContactSalesEmail), "sales@example.com");
    EXPECT_EQ(GetDefaultContact("", 1), "");
    // Counting stops at the first missing number: Phone3 isn't there, so Phone4 is not listed. A
    // section with a phone of its own, as X below, gets none of the default ones.
    EXPECT_EQ(GetContactPhones(""), "111\n222");
    EXPECT_EQ(GetContactPhones("X"), "9");
    EXPECT_EQ(GetDefaultPhone(), "111");

    SetAppDataValue(kAppDataVisitLink, "w");
    EXPECT_EQ(GetAppDataValue(kAppDataVisitLink), "w");
    // Writing one value must leave the others in the file intact, so the link still comes out the
    // same.
    EXPECT_EQ(BuildWebLink(kRequestSupport, kProductKindReader),
              "https://example.com/lm?link=S%2Cen%2CQVR");
}

TEST_F(AppDataTest, RegistryStore)
{
    EXPECT_EQ(ParseRootKeyName("HKEY_USERS"), kRegUsers);
    // Root names are matched with their exact case.
    EXPECT_EQ(ParseRootKeyName("hkey_users"), kRegNone);

    const CRegistryLocation key(kRegCurrentUser, "Software\\Q\\Options");
    EXPECT_FALSE(key.RegistryKeyExists());
    EXPECT_EQ(key.WriteRegistryDword("Count", 7), kRegOk);
    EXPECT_EQ(key.WriteRegistryText("Name", "a/b"), kRegOk);
    // An empty value name addresses the default value of the key.
    ASSERT_TRUE(WriteRegistryString(kRegCurrentUser, "Software\\Q\\Options\\Sub", "", "d"));
    EXPECT_TRUE(key.RegistryKeyExists());
    uint32_t count = 0;
    EXPECT_EQ(key.ReadRegistryDword("Count", count), kRegOk);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(key.ReadRegistryDword("Missing", count), kRegNotFound);
    QString text;
    EXPECT_EQ(key.ReadString("Name", text), 0);
    EXPECT_EQ(text, "a/b");
    EXPECT_EQ(ReadRegistryText(kRegCurrentUser, "Software\\Q\\Options\\Sub", ""), "d");

    QString last;
    EXPECT_EQ(key.GetLastKeyName(last), 0);
    EXPECT_EQ(last, "Options");
    // A location with no subkey has no last name, which gives 1 instead of 0.
    EXPECT_EQ(CRegistryLocation(kRegCurrentUser, "").GetLastKeyName(last), 1);

    QList<CRegistryLocation> subkeys;
    EXPECT_EQ(CRegistryLocation(kRegCurrentUser, "Software").ListRegistrySubkeys(subkeys, true), 0);
    // The recursive listing holds Q, Q\Options and Q\Options\Sub. The size is asserted first
    // because the next line indexes the third entry.
    ASSERT_EQ(subkeys.size(), 3);
    EXPECT_EQ(subkeys[2].Subkey(), "Software\\Q\\Options\\Sub");

    // The copy lands below the target under the key's own last name, as Backup\Options, and takes
    // its subkeys along.
    ASSERT_EQ(key.CopyRegistryKey(CRegistryLocation(kRegCurrentUser, "Backup")), 0);
    EXPECT_EQ(ReadRegistryText(kRegCurrentUser, "Backup\\Options\\Sub", ""), "d");
    EXPECT_EQ(ReadRegistryText(kRegCurrentUser, "Backup\\Options", "Name"), "a/b");

    // Deleting removes the subkeys too; a remaining Sub would otherwise keep the key in existence.
    EXPECT_TRUE(key.DeleteRegistryKey());
    EXPECT_FALSE(key.RegistryKeyExists());
    EXPECT_EQ(CRegistryLocation(kRegCurrentUser, "Nope").ListRegistrySubkeys(subkeys, false), -1);

    // The installation's own settings are never written.
    EXPECT_FALSE(WriteRegistryString(kRegLocalMachine, "Software\\Q", "x", "y"));
    ASSERT_TRUE(WriteRegistryString(kRegMachineOrUser, "Software\\Q", "x", "y"));
    EXPECT_EQ(ReadRegistryText(kRegMachineOrUser, "Software\\Q", "x"), "y");
}

TEST(RegionalSettings, FormatFixed)
{
    struct Case {
        double value;
        int decimals;
        int maxDigits;
        const char* text;
    };
    // The second number caps the decimals, and the third, unless 0, caps the digits in total.
    // 123.456 with 5 digits has 3 before the point, so 2 decimals remain: 123.46. A leading zero
    // counts as a digit, giving 0.12 for 3 digits, while whole digits are never cut, so -1234.4
    // keeps all four. Trailing zeros are dropped.
    const Case cases[] = {
        {3.14159, 2, 0, "3.14"},   {2.5, 3, 0, "2.5"},       {2.0, 3, 0, "2"},
        {123.456, 4, 5, "123.46"}, {0.123456, 5, 3, "0.12"}, {-1234.4, 2, 3, "-1234"},
        {-0.5, 2, 0, "-0.5"},      {100.0, 0, 0, "100"},     {12.3456, 3, 4, "12.35"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals, c.maxDigits), c.text) << c.value;
    }
    EXPECT_EQ(CountIntegerDigits(0.5), 0);
    EXPECT_EQ(CountIntegerDigits(-999.0), 3);
    QString t = "10.500";
    TrimTrailingZeros(t);
    EXPECT_EQ(t, "10.5");
    t = "100";
    // Without a decimal point the zeros belong to the number and must stay.
    TrimTrailingZeros(t);
    EXPECT_EQ(t, "100");
}

TEST(RegionalSettings, IntlSettings)
{
    EXPECT_EQ(GetIntlDefault("sMonThousandSep"), QString(QChar(0xA0)));
    EXPECT_EQ(GetIntlDefault("sShortDate"), "dd-MM-yy");
    EXPECT_EQ(GetIntlDefault("iMeasure"), "");
    EXPECT_EQ(GetIntlDefault("unknown"), "");
    EXPECT_EQ(ReadIntlSetting("unknown"), "");
    EXPECT_FALSE(ReadIntlSetting("sDecimal").isEmpty());
    EXPECT_FALSE(ReadIntlSetting("sList").isEmpty());
}

TEST(RegionalSettings, SnapshotArchiveRoundTrip)
{
    CRegSettings original;
    original.dateSeparator = "/";
    original.longDateFormat = QString(300, 'd');  // a length past one byte
    original.negativeCurrencyMode = -3;
    CArchive out;
    original.WriteObject(out);
    CArchive in(out.Bytes());
    const auto back = CRegSettings::ReadObject(in);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Equals(original));
    // Reading must use up the archive exactly; a leftover or overrun would shift whatever object
    // follows.
    EXPECT_EQ(in.Position(), out.Bytes().size());

    // Every cut of the archive fails cleanly and leaves the snapshot as it was.
    for (qsizetype cut = 0; cut < out.Bytes().size(); cut += 7) {
        CArchive shortArchive(QByteArrayView(out.Bytes()).first(cut));
        EXPECT_EQ(CRegSettings::ReadObject(shortArchive), nullptr) << cut;
    }
    // A huge claimed length is refused before anything is allocated.
    QByteArray hostile(
        "\xFF\xFF\x00\x00\x0C\x00"
        "CRegSettings\xFF\xFF\xFF\xFF\xFF\xFF\x7F",
        25);
    // The size 25 is given explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    CArchive bad(hostile);
    EXPECT_EQ(CRegSettings::ReadObject(bad), nullptr);

    // Narrow archive strings are widened.
    CArchive narrow(
        QByteArrayView("\x03"
                       "abc"));
    // The literal is split after \x03 because a, b and c are hex digits and would otherwise be
    // taken into the escape.
    EXPECT_EQ(narrow.ReadString(), "abc");
}

TEST(RegionalSettings, ConvertDecimalPoint)
{
    // This changes settings shared by the whole process, so the reload at the end is needed to
    // keep the comma out of later tests.
    GetRegSettings().decimalSeparator = ",";
    QString text = "1.234.5";
    // Only the last point is replaced, the one at index 5, and its index is returned; the earlier
    // one stays as a group separator. Text without a point gives -1.
    EXPECT_EQ(ConvertDecimalPoint(text, true), 5);
    EXPECT_EQ(text, "1.234,5");
    EXPECT_EQ(ConvertDecimalPoint(text, false), 5);
    EXPECT_EQ(text, "1.234.5");
    QString none = "12";
    EXPECT_EQ(ConvertDecimalPoint(none, true), -1);
    GetRegSettings().Reload();
}

TEST(SysInfo, TwipsAndColourDepth)
{
    CSysInfo info;
    info.pixelsPerInchX = 96;
    info.pixelsPerInchY = 120;
    info.ComputeTwips(SWindowMetrics{});
    // An inch has 1440 twips: 1440 / 96 = 15 across and 1440 / 120 = 12 down. The scroll width
    // below is 17 pixels by default, times 15.
    EXPECT_EQ(info.twipsPerPixelX, 15);
    EXPECT_EQ(info.twipsPerPixelY, 12);
    EXPECT_EQ(info.scrollWidthTwips, 17 * 15);
    EXPECT_EQ(info.dialogUnitXTwips, 120);

    info.ClassifyColorDepth(20, 256);
    EXPECT_EQ(info.colorClass, 2);
    EXPECT_EQ(info.colorCount, 256);
    info.ClassifyColorDepth(-1, 0);
    EXPECT_EQ(info.colorClass, 3);
    info.ClassifyColorDepth(20, 16);
    EXPECT_EQ(info.colorClass, 1);
    EXPECT_EQ(info.colorCount, 16);

    info.majorVersion = 5;
    info.minorVersion = 0;
    // The limit lies between 5.0 and 5.1, so the minor version decides when the major one is 5.
    EXPECT_FALSE(info.IsXpOrLater());
    info.minorVersion = 1;
    EXPECT_TRUE(info.IsXpOrLater());
    EXPECT_TRUE(GetSysInfo().HasExcel());
    EXPECT_EQ(GetSysInfo().GetExcelVersion(), 12);
    EXPECT_TRUE(GetSysInfo().IsNtPlatform());
}
