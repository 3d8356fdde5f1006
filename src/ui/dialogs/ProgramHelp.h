#pragma once

#include <QHash>
#include <QString>

namespace ywx {

class CHelpWindow;

// Context ids of the help: none given, and the topic that stands in for none.
inline constexpr int kNoHelpContext = -1;
inline constexpr int kDefaultHelpContext = 2;

// What ShowProgramHelp opens.
enum EHelpMode : int {
    kHelpShowContext = 0,  // the context's page, else the index
    kHelpShowIndex = 1,
    kHelpShowDefaultTopic = 2,
};

// The context a window asks for, with the stand-in for a window that has none.
inline int HelpContextOrDefault(int contextId)
{
    return contextId == kNoHelpContext ? kDefaultHelpContext : contextId;
}

// The help of one language: a folder of HTML pages with "index.html" and the map file
// "topics.map". The map holds lines "<context id>=<page>" and "default=<page>"; blank lines
// and lines starting with "#" are skipped, and so is any line that is none of these.
class CHelpFiles {
public:
    static constexpr const char* kMapFileName = "topics.map";
    static constexpr const char* kIndexPage = "index.html";
    static constexpr const char* kFallbackLanguage = "en";

    // The folder "<root>/<language>", else "<root>/en"; false when neither exists.
    static bool Locate(const QString& root, const QString& language, CHelpFiles& out);
    // Reads a map text into pages by context id and the default page.
    static void ParseMap(const QByteArray& text, QHash<int, QString>& pages, QString& defaultPage);

    const QString& Folder() const { return m_folder; }
    // The page's file when it is a regular file inside the folder; empty otherwise.
    QString PageFile(const QString& page) const;
    // The file to show for a mode; empty when there is none.
    QString FileForMode(int contextId, int mode) const;

private:
    QString m_folder;  // canonical, without a trailing separator
    QHash<int, QString> m_pages;
    QString m_defaultPage;
};

// Opens the program's help in the help window, shown maximised: mode 0 the page of the context
// id, else the index; 1 the index; 2 the default topic. Any other mode, a missing help folder or
// a missing page shows nothing and says nothing. True when a page is shown.
bool ShowProgramHelp(int contextId, int mode);

// The folder that holds the help's language folders: "help" beside the program, unless set.
// An empty text goes back to the folder beside the program.
QString GetProgramHelpRoot();
void SetProgramHelpRoot(const QString& root);

// The help window while one is open, else null.
CHelpWindow* ProgramHelpWindow();
// Closes and deletes the help window when one is open.
void CloseProgramHelp();

}  // namespace ywx
