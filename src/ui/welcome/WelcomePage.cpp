/*
 * Turns a template file into the finished Welcome page, and turns addresses clicked in that page
 * back into commands. BuildWelcomePage pulls the template chunk by chunk from ReadChunk, which
 * fills in page-wide variables and reports what kind of block comes next. A block's chunk is then
 * repeated for the sample charts or recent files, with paths and titles escaped before they go in.
 * ParseWelcomeLink works in the other direction and must undo exactly the escaping that
 * ScriptValue applied to a path. One link cache and one list of samples serve a whole build.
 */
#include "ui/welcome/WelcomePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <utility>

#include "app/ChartAppImpl.h"
#include "storage/ChartFileInfo.h"
#include "storage/ProjectEntries.h"
#include "ui/ribbon/IRibbonFrame.h"
#include "ui/welcome/CBufferReader.h"
#include "ui/welcome/IAppMiscCallback.h"
#include "util/AppDataSettings.h"

namespace ywx {

namespace {

using Variables = std::vector<std::pair<QString, QString>>;

// Names matched by ReadChunk have no leading percent sign, because that byte has already been read
// when they are compared.
constexpr char kWelcomeDirName[] = "WelcomeDir%";
// Zero-based, so this is the fifth text.
constexpr int kSampleTextIndex = 4;
// The brochures' request id, which no other page asks for.
constexpr int32_t kRequestBrochures = 16;
// Must stay lower case: it is searched for in lower-cased text.
const QString kSampleMark = QStringLiteral("example10");
const QString kSampleExtension = QStringLiteral(".qvx");

// The page variables that hold web links, by their request ids.
struct SLinkVariable {
    const char* name;
    int32_t requestId;
};
constexpr SLinkVariable kLinkVariables[] = {
    {"ResourceCenter%", kRequestResources},
    {"Tour%", kRequestTour},
    {"Tutorials%", kRequestTutorials},
    {"Support%", kRequestSupport},
    {"Brochures%", kRequestBrochures},
    {"CaseStudies%", kRequestCaseStudies},
    {"LearnMore%", kRequestLearnMore},
    {"WatchVideo%", kRequestVideoTutorials},
    {"VideoSampleCreate%", kRequestVideoCreate},
    {"VideoSampleImport%", kRequestVideoImport},
    {"VideoSamplePublish%", kRequestVideoPublish},
};

struct SBlockTag {
    const char* tag;
    int kind;
};
// Tested in this order after a "<".
constexpr SBlockTag kBlockTags[] = {
    {"EXAMPLE>", kWelcomeBlockExamples},
    {"/EXAMPLE>", kWelcomeBlockNone},
    {"RECENT_LIST>", kWelcomeBlockRecent},
    {"/RECENT_LIST>", kWelcomeBlockNone},
};

struct SCommand {
    const char* address;
    int code;
};
// Addresses are compared whole and in lower case, so entries must be lower case, and "app:cmdhelp"
// cannot catch "app:cmdhelpimportdb" whatever their order.
constexpr SCommand kCommands[] = {
    {"app:cmdnew", IAppMiscCallback::kCmdNew},
    {"app:cmdopen", IAppMiscCallback::kCmdOpen},
    {"app:cmdimportfile", IAppMiscCallback::kCmdImportFile},
    {"app:cmdhelpimportfile", IAppMiscCallback::kCmdHelp},
    {"app:cmdhelp", IAppMiscCallback::kCmdHelp},
    {"app:cmdimportdb", IAppMiscCallback::kCmdImportDb},
    {"app:cmdimportsample", IAppMiscCallback::kCmdImportSample},
    {"app:cmdsamples", IAppMiscCallback::kCmdSamples},
    {"app:cmdhelpimportdb", IAppMiscCallback::kCmdHelpImportDb},
    {"app:cmdsplashpage", IAppMiscCallback::kCmdSplashPage},
};
const QString kOpenPrefix = QStringLiteral("app:open");
const QString kLinkPrefix = QStringLiteral("app:cmdlink");
// Both forms take the address after one separator character.
constexpr qsizetype kOpenArgumentAt = 9;
// "app:cmdlink" fills indexes 0 to 10 and the separator is at 11, so the address begins at 12;
// "app:open" is 8 long, which gives 9 in the same way.
constexpr qsizetype kLinkArgumentAt = 12;

// Replaces every "%name%" of the table in one pass, letter case aside, so that no value is read
// again as a variable.
QString Substitute(const QString& text, const Variables& variables)
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype percent = text.indexOf(QLatin1Char('%'), at);
        if (percent < 0) {
            out += QStringView(text).mid(at);
            break;
        }
        out += QStringView(text).mid(at, percent - at);
        bool matched = false;
        // The first match wins. Names carry both percent signs, so "%Filepath%" cannot match the
        // beginning of "%Filepathname%".
        for (const auto& [name, value] : variables) {
            if (QStringView(text).mid(percent).startsWith(name, Qt::CaseInsensitive)) {
                out += value;
                at = percent + name.size();
                matched = true;
                break;
            }
        }
        // A percent sign that starts no known name is copied alone and the scan resumes right
        // after it. In "100%%Filepath%" the first sign is kept and the second still starts the
        // variable.
        if (!matched) {
            out += QLatin1Char('%');
            at = percent + 1;
        }
    }
    return out;
}

// A null item yields empty values, so its placeholders disappear from the page instead of showing
// as text. The suffix goes before the closing percent sign: "1" gives "%Filepath1%".
void AddItemVariables(Variables& variables, const ExampleItem* item, const QString& suffix)
{
    const QString path = item ? ScriptValue(item->path) : QString();
    const QString title = item ? ScriptValue(item->title) : QString();
    const QString titleName = item ? HtmlValue(item->title) : QString();
    const QString end = suffix + QLatin1Char('%');
    variables.emplace_back(QStringLiteral("%Filepath") + end, path);
    variables.emplace_back(QStringLiteral("%Filepathname") + end, path);
    variables.emplace_back(QStringLiteral("%FileTitle") + end, title);
    variables.emplace_back(QStringLiteral("%FileTitleName") + end, titleName);
}

// Every "images/" and "videos/" of the chunk becomes the welcome folder's, in one pass so that
// a folder name holding either word is left alone.
QString PlaceFolders(const QString& chunk, const QString& images, const QString& videos)
{
    static const QString kImages = QStringLiteral("images/");
    static const QString kVideos = QStringLiteral("videos/");
    QString out;
    qsizetype at = 0;
    while (at < chunk.size()) {
        const qsizetype i = chunk.indexOf(kImages, at);
        const qsizetype v = chunk.indexOf(kVideos, at);
        if (i < 0 && v < 0) {
            out += QStringView(chunk).mid(at);
            break;
        }
        // Takes whichever word comes first. With "images/" at 40 and "videos/" at 12 the video
        // folder goes in first, and the next search starts at 19.
        const bool image = v < 0 || (i >= 0 && i < v);
        const qsizetype found = image ? i : v;
        out += QStringView(chunk).mid(at, found - at);
        out += image ? images : videos;
        at = found + (image ? kImages.size() : kVideos.size());
    }
    return out;
}

// Both arguments go in unescaped, so text from outside must pass through EscapeMarkup first.
QString FixedPage(const QString& title, const QString& text)
{
    return QStringLiteral("<html><head><title>") + title +
           QStringLiteral("</title></head><body><pre>") + text +
           QStringLiteral("</pre></body></html>");
}

bool IsSampleChart(const QString& path)
{
    CChartFileInfo info;
    ReadProjectFileInfo(&info, &path, CChartFileInfo::kMaskTexts);
    return info.texts[kSampleTextIndex].toLower().contains(kSampleMark);
}

}  // namespace

// For example, C:\it's becomes C:\\it\'s.
QString EscapeForScript(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
        }
        out += c;
    }
    return out;
}

QString UnescapeScript(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to protect and is kept as it is.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

// Works on the source characters in one pass, so the entities it writes are not escaped again.
// Ampersands and angle brackets pass through unchanged, which lets HtmlValue apply it to text that
// EscapeMarkup has already treated.
QString EscapeForHtml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case ' ':
                out += QLatin1String("&nbsp;");
                break;
            case '\'':
                out += QLatin1String("&#39;");
                break;
            case '-':
                out += QLatin1String("&minus;");
                break;
            case '\\':
                out += QLatin1String("&#92;");
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

QString EscapeMarkup(const QString& text)
{
    // & < > and " become their entities.
    return text.toHtmlEscaped();
}

QString ScriptValue(const QString& text)
{
    // The order mirrors how a browser reads a script inside an attribute: entities are decoded
    // first, then the script's backslashes. Escaping for the script therefore comes first and the
    // mark-up escaping goes around it.
    return EscapeMarkup(EscapeForScript(text));
}

QString HtmlValue(const QString& text)
{
    // Mark-up goes first. In the opposite order the ampersand of each entity for a space or hyphen
    // would be escaped itself, and the reader would see the entity's text.
    return EscapeForHtml(EscapeMarkup(text));
}

// On return nextKind describes the block after this chunk, not the chunk itself. It is also none
// when the template ends, so a caller has to use the reader's end state to tell the two cases
// apart.
QString ReadChunk(Utils::CBufferReader& reader, int& nextKind, WelcomeLinkCache& links)
{
    nextKind = kWelcomeBlockNone;
    QString chunk;
    // Template bytes are UTF-8: runs of them are decoded where a value or the end interrupts
    // them. Tags and names are ASCII, so no character is ever cut in two.
    QByteArray run;
    const auto flush = [&chunk, &run] {
        chunk += QString::fromUtf8(run);
        run.clear();
    };
    while (!reader.IsAtEnd()) {
        const char byte = reader.ReadByte();
        if (byte == '<') {
            // A "<" that opens no block tag is ordinary page text and falls through to the run
            // below. For a block tag the "<" is left out of the chunk.
            for (const SBlockTag& tag : kBlockTags) {
                if (reader.MatchAhead(tag.tag)) {
                    flush();
                    nextKind = tag.kind;
                    return chunk;
                }
            }
        } else if (byte == '%') {
            QString value;
            bool matched = false;
            if (reader.MatchAhead(kWelcomeDirName)) {
                value = reader.WelcomeFolder();
                matched = true;
            } else {
                for (const SLinkVariable& link : kLinkVariables) {
                    if (reader.MatchAhead(link.name)) {
                        // An id already in the cache is not built again, even if its link came out
                        // empty, because the entry is stored whatever the result.
                        auto found = links.find(link.requestId);
                        if (found == links.end()) {
                            found = links
                                        .emplace(link.requestId,
                                                 BuildWebLink(link.requestId, kProductKindReader))
                                        .first;
                        }
                        value = found->second;
                        matched = true;
                        break;
                    }
                }
            }
            if (matched) {
                // The bytes gathered so far must be decoded before the value is added, or they
                // would land after it.
                flush();
                chunk += EscapeMarkup(value);
                continue;
            }
        }
        // A percent sign that starts no page variable is kept too, so item names such as
        // "%Filepath%" reach the block expansion intact.
        run += byte;
    }
    flush();
    return chunk;
}

std::vector<ExampleItem> FindSampleCharts(const QString& chartsFolder)
{
    std::vector<ExampleItem> items;
    if (chartsFolder.isEmpty()) {
        return items;
    }
    QStringList files;
    QDirIterator it(chartsFolder, {QStringLiteral("*.qvx")}, QDir::Files | QDir::Readable);
    // The limit counts files found, not samples accepted. It applies in directory order, before
    // the sort, so in a larger folder the files looked at are not necessarily the first by name.
    while (it.hasNext() && files.size() < kMaxSampleChartFiles) {
        files.append(it.next());
    }
    files.sort();
    for (const QString& path : std::as_const(files)) {
        // The directory filter ignores letter case by default, so a name ending in ".QVX" gets
        // this far and is turned away here. The cheap name test also spares such files from being
        // opened.
        if (!path.endsWith(kSampleExtension, Qt::CaseSensitive) || !IsSampleChart(path)) {
            continue;
        }
        items.push_back({path, QFileInfo(path).completeBaseName()});
    }
    return items;
}

QString ExpandExamples(const QString& itemTemplate, const std::vector<ExampleItem>& items)
{
    // A template that names "%Filepath1%" has places for two samples a row. Otherwise just the
    // first of each pair is filled in, though a row still advances by two samples.
    const bool twoItems = itemTemplate.contains(QLatin1String("%Filepath1%"), Qt::CaseInsensitive);
    // Three samples give two rows, the second with an empty right half. Four give three rows, the
    // last wholly empty, and no samples still give one empty row.
    const size_t rows = items.size() / 2 + 1;
    QString out;
    for (size_t row = 0; row < rows; ++row) {
        const size_t first = 2 * row;
        Variables variables;
        AddItemVariables(variables, first < items.size() ? &items[first] : nullptr, QString());
        // Without the second item's own names the second item finds nothing left to fill.
        if (twoItems) {
            AddItemVariables(variables, first + 1 < items.size() ? &items[first + 1] : nullptr,
                             QStringLiteral("1"));
        }
        out += Substitute(itemTemplate, variables);
    }
    return out;
}

QString ExpandRecentList(const QString& itemTemplate, nmQVUI::DataFilling::IRecentDocServer* recent)
{
    if (!recent) {
        return {};
    }
    const QString none =
        QStringLiteral("<LI>%1</LI>")
            .arg(QCoreApplication::translate("CWelcomeHtmlView", "No recent charts."));
    QString out;
    bool any = false;
    const int count = recent->GetRecentFileCount();
    for (int i = 0; i < count; ++i) {
        QString path;
        recent->GetRecentFilePath(i, path);
        // Entries without a path do not count, so a list made up of nothing else still shows the
        // "No recent charts." item.
        if (path.isEmpty()) {
            continue;
        }
        any = true;
        const QString name = QFileInfo(path).fileName();
        Variables variables;
        variables.emplace_back(QStringLiteral("%Filepath%"), ScriptValue(path));
        variables.emplace_back(QStringLiteral("%Filepathname%"), ScriptValue(path));
        variables.emplace_back(QStringLiteral("%FileTitle%"), ScriptValue(name));
        variables.emplace_back(QStringLiteral("%FileTitleName%"), HtmlValue(name));
        out += Substitute(itemTemplate, variables);
    }
    return any ? out : none;
}

SWelcomeFolders GetWelcomeFolders()
{
    const QString data = GetAppDataBaseFolder();
    SWelcomeFolders folders;
    // Cleaning the path also removes the doubled slash left when the data folder already ends in
    // one.
    folders.welcome = QDir::cleanPath(data + QLatin1Char('/') + GetDefaultLanguage() +
                                      QStringLiteral("/Welcome"));
    folders.charts = QDir::cleanPath(data + QStringLiteral("/Charts"));
    return folders;
}

// There are two ways to fail. A template that cannot be opened returns an empty string and fills
// error when one is given; an exception returns a readable error page and leaves error untouched.
QString BuildWelcomePage(const QString& pageFile, const SWelcomeFolders& folders,
                         nmQVUI::DataFilling::IRecentDocServer* recent, QString* error)
{
    try {
        Utils::CBufferReader reader(folders.welcome + QLatin1Char('/') + pageFile, folders.welcome);
        if (!reader.IsOpen()) {
            if (error) {
                *error = reader.ErrorText();
            }
            return {};
        }
        // Escaped here once, because PlaceFolders inserts the folders as they are into finished
        // mark-up.
        const QString images = EscapeMarkup(folders.welcome + QStringLiteral("/images/"));
        const QString videos = EscapeMarkup(folders.welcome + QStringLiteral("/videos/"));
        QString page;
        // This is the kind of the chunk about to be read, while next is the kind of the one after
        // it. With text A, an opening example tag, B, the closing tag and C, the chunks A, B and C
        // are handled as none, examples and none.
        int kind = kWelcomeBlockNone;
        bool samplesFound = false;
        std::vector<ExampleItem> samples;
        WelcomeLinkCache links;
        while (!reader.IsAtEnd()) {
            int next = kWelcomeBlockNone;
            // Folders are placed before the block is expanded, so a chart path that happens to
            // contain "images/" is not rewritten.
            const QString chunk = PlaceFolders(ReadChunk(reader, next, links), images, videos);
            if (kind == kWelcomeBlockExamples) {
                // The charts folder is searched only if the template has an example block. The
                // flag is separate from the list because an empty list is a valid result and must
                // not cause a second search.
                if (!samplesFound) {
                    samples = FindSampleCharts(folders.charts);
                    samplesFound = true;
                }
                page += ExpandExamples(chunk, samples);
            } else if (kind == kWelcomeBlockRecent) {
                page += ExpandRecentList(chunk, recent);
            } else {
                page += chunk;
            }
            kind = next;
        }
        // An empty result would look like the unreadable-template case to the caller, so an empty
        // page is replaced with a visible one.
        if (page.isEmpty()) {
            page = FixedPage(QStringLiteral("Welcome Panel"),
                             QStringLiteral("This should not happen!"));
        }
        return page;
    } catch (const std::exception& e) {
        return FixedPage(QStringLiteral("Welcome Panel Exceptions"),
                         EscapeMarkup(QString::fromLocal8Bit(e.what())));
    }
}

SWelcomeLink ParseWelcomeLink(const QString& address)
{
    SWelcomeLink link;
    // The lower-cased copy serves only to recognise the command; arguments are cut from the
    // original address.
    const QString lower = address.toLower();
    if (lower.startsWith(kOpenPrefix)) {
        // The path as written, letter case kept: decoded in full, then as the script string it
        // was written as.
        link.code = IAppMiscCallback::kCmdOpenFile;
        // "app:open?C%3A%5C%5Ca.qvx" is cut to "C%3A%5C%5Ca.qvx", decoded to C:\\a.qvx and
        // unescaped to C:\a.qvx. An address that ends at the prefix gives an empty argument.
        link.argument =
            UnescapeScript(QUrl::fromPercentEncoding(address.mid(kOpenArgumentAt).toUtf8()));
        return link;
    }
    if (lower.startsWith(kLinkPrefix)) {
        // Kept as written, encoded spaces included: the opener takes only a well-formed address.
        link.code = IAppMiscCallback::kCmdLink;
        link.linkTarget = address.mid(kLinkArgumentAt);
        return link;
    }
    // An address found nowhere in the table leaves the code at 0.
    for (const SCommand& command : kCommands) {
        if (lower == QLatin1String(command.address)) {
            link.code = command.code;
            break;
        }
    }
    return link;
}

}  // namespace ywx
