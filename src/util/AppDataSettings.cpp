/*
 * Finds the settings file "AppData.ini" and reads values, contact entries and link codes from it
 * by numeric id. A table turns the id into a key name, an id without a key ends the call with an
 * empty result before the file is read, and GetAppDataIniPath picks the file. Paths are worked out
 * anew on each call, so a new base folder or language takes effect at the next read. The one piece
 * of changeable state here is the base folder override, shared behind a mutex.
 */
#include "util/AppDataSettings.h"

#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include "platform/settings/RegistryStore.h"
#include "util/PathUtils.h"
#include "util/ProfileIni.h"
#include "util/TextUtils.h"

namespace ywx {

namespace {

const QString kIniName = QStringLiteral("AppData.ini");
const QString kLanguagesFolder = QStringLiteral("Languages/");
const QString kSectionAppData = QStringLiteral("Application Data");
const QString kSectionRequests = QStringLiteral("Request Codes");
const QString kSectionDefault = QStringLiteral("Default");
const QString kLanguageKey = QStringLiteral("SOFTWARE\\Drovannic\\Drovannic Quorvin Reader\\Lang");
constexpr int kMaxPhones = 10;

// The names are the literal keys looked up in the file, so changing a spelling here makes the code
// read a different entry.
constexpr SIdName kAppDataKeys[] = {
    {"Main Title", kAppDataMainTitle},
    {"Splash Screen", kAppDataSplashScreen},
    {"StartPage Live URL", kAppDataStartPageLiveUrl},
    {"Tour URL", kAppDataTourUrl},
    {"Tutorials URL", kAppDataTutorialsUrl},
    {"Support URL", kAppDataSupportUrl},
    {"Resources URL", kAppDataResourcesUrl},
    {"Use Local Resouces", kAppDataUseLocalResources},
    {"LinkManagerURL", kAppDataLinkManagerUrl},
    {"VisitLink", kAppDataVisitLink},
    {"About Image", kAppDataAboutImage},
    {"VisitLinkText", kAppDataVisitLinkText},
    {"NewInstanceTimeout", kAppDataNewInstanceTimeout},
    {"MergeChartsAdvCompare", kAppDataMergeChartsAdvCompare},
    {nullptr, 0},
};

// Some names also stand in the table above under other ids and belong to another section there:
// "Tour URL" is request 2 here and value 6 there, so the two kinds of id must not be mixed.
constexpr SIdName kRequestKeys[] = {
    {"Resources URL", kRequestResources},
    {"Tour URL", kRequestTour},
    {"Tutorials URL", kRequestTutorials},
    {"Support URL", kRequestSupport},
    {"Help URL", kRequestHelp},
    {"Case Studies URL", kRequestCaseStudies},
    {"Marlowen Help URL", kRequestMarlowenHelp},
    {"Learn More URL", kRequestLearnMore},
    {"Desktop WebHelp URL", kRequestDesktopWebHelp},
    {"Video Tutorials URL", kRequestVideoTutorials},
    {"Video Create URL", kRequestVideoCreate},
    {"Video Import URL", kRequestVideoImport},
    {"Video Publish URL", kRequestVideoPublish},
    {"Splash Page URL", kRequestSplashPage},
    {"Feedback URL", kRequestFeedback},
    {nullptr, 0},
};

constexpr SIdName kContactKeys[] = {
    {"SupportEmail", kContactSupportEmail},
    {"SalesEmail", kContactSalesEmail},
    {nullptr, 0},
};

QMutex g_baseLock;
QString g_baseFolder;

// Folder texts here are joined by plain concatenation and so must end with a slash: "/data"
// becomes "/data/". An empty text stays empty, because SetAppDataBaseFolder stores it to mean that
// no override is set.
QString WithSeparator(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

// Builds the path without testing whether it exists; callers do that and fall back to the base
// folder. Base "/opt/qv/" with language "en" gives "/opt/qv/Languages/en/".
QString LanguageFolder()
{
    return GetAppDataBaseFolder() + kLanguagesFolder + GetUiLanguage() + QLatin1Char('/');
}

// Kinds 2 and 5 share one code, and a kind that is not listed gets "QVS" rather than an error, so
// a link can still be built.
QString ProductCode(int32_t productKind)
{
    switch (productKind) {
        case 8:
            return QStringLiteral("QVR");
        case 6:
            return QStringLiteral("QVX");
        case 2:
        case 5:
            return QStringLiteral("QVP");
        default:
            return QStringLiteral("QVS");
    }
}

}  // namespace

QString GetUiLanguage()
{
    // Compiled once, on the first call. The set holds neither dot nor slash, so a value such as
    // "../x" is refused and "en" is used instead.
    static const QRegularExpression kPlainCode(QStringLiteral("^[A-Za-z0-9_-]{1,7}$"));
    QString code;
    if (qvplatform::ReadRegistryString(qvplatform::kRegLocalMachine, kLanguageKey, QString(),
                                       code) &&
        kPlainCode.match(code).hasMatch()) {
        return code;
    }
    return QStringLiteral("en");
}

QString GetAppDataBaseFolder()
{
    {
        // The lock covers just the look at the override; the file tests below run without it, so a
        // slow disk does not block other callers.
        QMutexLocker lock(&g_baseLock);
        if (!g_baseFolder.isEmpty()) {
            return g_baseFolder;
        }
    }
    // The file name is appended directly, so this path has to end with a separator.
    const QString programFolder = GetModuleFolder();
    if (IsExistingFile(programFolder + kIniName)) {
        return programFolder;
    }
    // cleanPath resolves the ".." and drops a trailing slash, which is why the separator is put
    // back: "/opt/qv/bin/" gives "/opt/qv/share/quorvin-reader/". This folder is returned without
    // a test that it exists.
    return WithSeparator(
        QDir::cleanPath(programFolder + QStringLiteral("../share/quorvin-reader")));
}

void SetAppDataBaseFolder(const QString& folder)
{
    QMutexLocker lock(&g_baseLock);
    g_baseFolder = WithSeparator(folder);
}

QString GetAppDataFolder()
{
    const QString language = LanguageFolder();
    return IsExistingDirectory(language) ? language : GetAppDataBaseFolder();
}

QString GetAppDataIniPath()
{
    // Tests for the file, while GetAppDataFolder tests for the folder. A language folder without
    // its own "AppData.ini" therefore supplies the pictures while the values come from the base
    // folder.
    const QString inLanguage = LanguageFolder() + kIniName;
    return IsExistingFile(inLanguage) ? inLanguage : GetAppDataBaseFolder() + kIniName;
}

QString GetAppDataValue(int32_t id)
{
    const QString key = LookupIdName(kAppDataKeys, id);
    if (key.isEmpty()) {
        return {};
    }
    const QString value = ReadProfileString(GetAppDataIniPath(), kSectionAppData, key);
    if (id == kAppDataSplashScreen || id == kAppDataAboutImage) {
        return CombinePath(GetAppDataFolder(), value);
    }
    return value;
}

void SetAppDataValue(int32_t id, const QString& text)
{
    // Writes to the same file that a read would pick, and ignores an unknown id. The text is
    // stored as given, so for the two picture ids pass the bare name, not the joined path that
    // GetAppDataValue returns.
    const QString key = LookupIdName(kAppDataKeys, id);
    if (!key.isEmpty()) {
        WriteProfileString(GetAppDataIniPath(), kSectionAppData, key, text);
    }
}

QString BuildWebLink(int32_t requestId, int32_t productKind)
{
    const QString key = LookupIdName(kRequestKeys, requestId);
    if (key.isEmpty()) {
        return {};
    }
    const QString code = ReadProfileString(GetAppDataIniPath(), kSectionRequests, key);
    const QString base = GetAppDataValue(kAppDataLinkManagerUrl);
    if (base.isEmpty() || code.isEmpty()) {
        return {};
    }
    // The encoded comma goes in as argument 5 because a literal "%2C" in the pattern would read as
    // placeholder 2 followed by "C". Base "B", code "7", language "en" and kind 8 give
    // "B?link=7%2Cen%2CQVR".
    return FormatPlaceholders(
        QStringLiteral("%1?link=%2%5%3%5%4"),
        {base, code, GetUiLanguage(), ProductCode(productKind), QStringLiteral("%2C")});
}

QString GetDefaultContact(const QString& section, int32_t contactId)
{
    const QString key = LookupIdName(kContactKeys, contactId);
    if (key.isEmpty()) {
        return {};
    }
    const QString path = GetAppDataIniPath();
    const QString value =
        ReadProfileString(path, section.isEmpty() ? kSectionDefault : section, key);
    // An entry that is present but empty counts as missing and also falls back to "Default".
    return value.isEmpty() ? ReadProfileString(path, kSectionDefault, key) : value;
}

QString GetContactPhones(const QString& section)
{
    const QString path = GetAppDataIniPath();
    const QString name = section.isEmpty() ? kSectionDefault : section;
    QStringList phones;
    // Numbering must have no gaps: with Phone1, Phone2 and Phone4 set, only the first two are
    // returned. Unlike GetDefaultContact, a section without phones gives an empty text and does
    // not fall back to "Default".
    for (int i = 1; i <= kMaxPhones; ++i) {
        const QString value = ReadProfileString(path, name, QStringLiteral("Phone%1").arg(i));
        if (value.isEmpty()) {
            break;
        }
        phones.append(value);
    }
    return phones.join(QLatin1Char('\n'));
}

QString GetDefaultPhone()
{
    return ReadProfileString(GetAppDataIniPath(), kSectionDefault, QStringLiteral("Phone1"));
}

}  // namespace ywx
