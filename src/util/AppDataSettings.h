#pragma once

#include <QString>
#include <cstdint>

namespace ywx {

// Ids of the keys of the section "Application Data" of "AppData.ini".
enum EAppDataKey : int32_t {
    kAppDataMainTitle = 1,
    kAppDataSplashScreen = 2,
    kAppDataStartPageLiveUrl = 4,
    kAppDataTourUrl = 6,
    kAppDataTutorialsUrl = 7,
    kAppDataSupportUrl = 9,
    kAppDataResourcesUrl = 11,
    kAppDataUseLocalResources = 12,
    kAppDataLinkManagerUrl = 21,
    kAppDataVisitLink = 24,
    kAppDataAboutImage = 26,
    kAppDataVisitLinkText = 27,
    kAppDataNewInstanceTimeout = 28,
    kAppDataMergeChartsAdvCompare = 29,
};

// Request ids of web links (keys of the section "Request Codes").
enum ERequestCode : int32_t {
    kRequestResources = 1,
    kRequestTour = 2,
    kRequestTutorials = 3,
    kRequestSupport = 6,
    kRequestHelp = 7,
    kRequestCaseStudies = 26,
    kRequestMarlowenHelp = 27,
    kRequestLearnMore = 31,
    kRequestDesktopWebHelp = 32,
    kRequestVideoTutorials = 39,
    kRequestVideoCreate = 40,
    kRequestVideoImport = 41,
    kRequestVideoPublish = 48,
    kRequestSplashPage = 49,
    kRequestFeedback = 51,
};

// Contact ids of the contact sections.
enum EContactKey : int32_t {
    kContactSupportEmail = 514,
    kContactSalesEmail = 517,
};

// The product kind of the reader in web links.
constexpr int32_t kProductKindReader = 8;

// The user-interface language: the installation's "Lang" key, else "en". Only a plain code
// (letters, digits, "-" and "_", at most 7 characters) is taken, since it names a folder.
QString GetUiLanguage();

// The folder that holds "AppData.ini": the program's folder when the file is there, else the
// installed data folder. Tests may set it; an empty text goes back to finding it.
QString GetAppDataBaseFolder();
void SetAppDataBaseFolder(const QString& folder);

// The language folder "Languages/<code>/" of the base folder when it exists, else the base.
QString GetAppDataFolder();
// "AppData.ini" of the language folder when it is there, else of the base folder.
QString GetAppDataIniPath();

// A value of "Application Data"; the two picture names come back joined to the settings
// folder. Empty for an id without a key.
QString GetAppDataValue(int32_t id);
void SetAppDataValue(int32_t id, const QString& text);

// base + "?link=" + code + "%2C" + language + "%2C" + product; empty when the request id has no
// key or the base address or the code is empty.
QString BuildWebLink(int32_t requestId, int32_t productKind);

// A contact entry of the section (empty: "Default"), else of "Default".
QString GetDefaultContact(const QString& section, int32_t contactId);
// "Phone1" up to "Phone10" of the section (empty: "Default"), up to the first empty one, joined
// by line feeds.
QString GetContactPhones(const QString& section);
QString GetDefaultPhone();

}  // namespace ywx
