#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace nmQVUI::DataFilling {
class IRecentDocServer;
}

namespace ywx {

namespace Utils {
class CBufferReader;
}

// One sample chart of the Welcome page: the file's full path and its name without folder and
// extension.
struct ExampleItem {
    QString path;
    QString title;
};

// The repeated blocks of a template: the chunk after an opening tag is the block's item.
enum EWelcomeBlock : int {
    kWelcomeBlockNone = 0,
    kWelcomeBlockExamples = 1,
    kWelcomeBlockRecent = 2,
};

// Sample charts are listed from at most this many files of the charts folder.
constexpr int kMaxSampleChartFiles = 1000;

// For a string inside a script: an apostrophe gets a backslash before it, a backslash is
// doubled.
QString EscapeForScript(const QString& text);
// The inverse of EscapeForScript: a backslash takes the character after it as it is.
QString UnescapeScript(const QString& text);
// Spaces, apostrophes, hyphens and backslashes as entities.
QString EscapeForHtml(const QString& text);
// The four characters that would add mark-up (& < > ") as entities.
QString EscapeMarkup(const QString& text);

// The values put into the page, already safe to stand anywhere in it.
QString ScriptValue(const QString& text);
QString HtmlValue(const QString& text);

// The web links of one page build, each looked up once, by request id.
using WelcomeLinkCache = std::map<int32_t, QString>;

// Reads the template up to the next block tag or its end; the kind of the block that follows
// goes to nextKind. Page variables are expanded, item variables are left for the blocks.
QString ReadChunk(Utils::CBufferReader& reader, int& nextKind, WelcomeLinkCache& links);

// The sample charts of the folder: its files ending exactly in ".qvx" (no more than
// kMaxSampleChartFiles are looked at) whose fifth description text, lower-cased, holds
// "example10", in name order.
std::vector<ExampleItem> FindSampleCharts(const QString& chartsFolder);
// Fills the item template two samples a row: n samples give n / 2 + 1 rows.
QString ExpandExamples(const QString& itemTemplate, const std::vector<ExampleItem>& items);
// One copy of the item template for each recent chart, or the "No recent charts." item; nothing
// without a recent-document service.
QString ExpandRecentList(const QString& itemTemplate,
                         nmQVUI::DataFilling::IRecentDocServer* recent);

// Where the page's files are: the welcome folder holds the templates and their pictures, the
// charts folder the sample charts.
struct SWelcomeFolders {
    QString welcome;
    QString charts;
};
// <data folder>/<language>/Welcome and <data folder>/Charts.
SWelcomeFolders GetWelcomeFolders();

// Builds the page from the template file of the welcome folder. A template that cannot be read
// gives an empty page and its reason in error.
QString BuildWelcomePage(const QString& pageFile, const SWelcomeFolders& folders,
                         nmQVUI::DataFilling::IRecentDocServer* recent, QString* error);

// What an address clicked in the page asks for.
struct SWelcomeLink {
    // The command code; 0 when the address is no "app:" command.
    int code = 0;
    QString argument;
    // For "app:cmdlink": the address it opens.
    QString linkTarget;
};
SWelcomeLink ParseWelcomeLink(const QString& address);

}  // namespace ywx
