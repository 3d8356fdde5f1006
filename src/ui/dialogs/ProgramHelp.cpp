/*
 * Finds the help page for a context or mode and shows it in a single reusable window.
 * ShowProgramHelp takes the help root and the interface language, has CHelpFiles locate the folder
 * and read its map, and asks it for a file. The located help and the window are kept in globals
 * between calls, and a change of root or language replaces the first and, if the folder differs,
 * the second.
 */
#include "ui/dialogs/ProgramHelp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "ui/dialogs/CHelpWindow.h"
#include "ui/panels/ProgramExecutable.h"
#include "util/AppDataSettings.h"

namespace ywx {

namespace {

// The map lists a few hundred topics; a longer file is no map of ours.
constexpr qint64 kMaxMapSize = 1024 * 1024;

QString g_helpRoot;
// Becomes null by itself when the window is deleted, whoever deletes it.
QPointer<CHelpWindow> g_window;

// The map is read once per help folder.
struct CLocatedHelp {
    // Root and language are the key of the cached files. A failed search leaves valid false, so
    // the next call searches again.
    QString root;
    QString language;
    CHelpFiles files;
    bool valid = false;
};
CLocatedHelp g_located;

// Canonical paths have links and ".." resolved, which the prefix test in PageFile depends on.
// Anything but an existing folder gives an empty text.
QString CanonicalFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

}  // namespace

void CHelpFiles::ParseMap(const QByteArray& text, QHash<int, QString>& pages, QString& defaultPage)
{
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // Only the first "=" separates, so "12=a=b.html" names the page "a=b.html". A line with no
        // "=" or with nothing before it is dropped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString page = line.mid(equals + 1).trimmed();
        if (page.isEmpty()) {
            continue;
        }
        if (key == QLatin1String("default")) {
            defaultPage = page;
            continue;
        }
        bool ok = false;
        const int id = key.toInt(&ok);
        if (ok) {
            // A repeated id replaces the earlier page, as a repeated default does.
            pages.insert(id, page);
        }
    }
}

bool CHelpFiles::Locate(const QString& root, const QString& language, CHelpFiles& out)
{
    if (root.isEmpty()) {
        return false;
    }
    QString folder =
        language.isEmpty() ? QString() : CanonicalFolder(QDir(root).filePath(language));
    if (folder.isEmpty()) {
        folder = CanonicalFolder(QDir(root).filePath(QString::fromLatin1(kFallbackLanguage)));
    }
    if (folder.isEmpty()) {
        return false;
    }
    CHelpFiles files;
    files.m_folder = folder;
    QFile map(QDir(folder).filePath(QString::fromLatin1(kMapFileName)));
    // The map is optional: without it, or with one over the limit, the folder still counts as
    // found and requests fall back to the index.
    if (map.size() <= kMaxMapSize && map.open(QIODevice::ReadOnly)) {
        ParseMap(map.read(kMaxMapSize), files.m_pages, files.m_defaultPage);
    }
    // The result is written only on success, so a failed search leaves the caller's object as it
    // was.
    out = std::move(files);
    return true;
}

QString CHelpFiles::PageFile(const QString& page) const
{
    if (page.isEmpty() || m_folder.isEmpty()) {
        return {};
    }
    // A page names a file of the folder, never one outside it.
    const QString canonical = QFileInfo(QDir(m_folder).filePath(page)).canonicalFilePath();
    // The added slash keeps a sibling out: for the folder "help/en", "help/en-old/a.html" does not
    // match.
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile() ||
        !canonical.startsWith(m_folder + QLatin1Char('/'))) {
        return {};
    }
    return canonical;
}

QString CHelpFiles::FileForMode(int contextId, int mode) const
{
    const QString index = PageFile(QString::fromLatin1(kIndexPage));
    switch (mode) {
        case kHelpShowContext: {
            // An id the map lacks gives an empty page name, which PageFile turns into no file and
            // so into the index. If the index is missing too, the result is empty.
            const QString page = PageFile(m_pages.value(contextId));
            return page.isEmpty() ? index : page;
        }
        case kHelpShowIndex:
            return index;
        case kHelpShowDefaultTopic: {
            const QString page = PageFile(m_defaultPage);
            return page.isEmpty() ? index : page;
        }
        default:
            return {};
    }
}

QString GetProgramHelpRoot()
{
    if (!g_helpRoot.isEmpty()) {
        return g_helpRoot;
    }
    QString program;
    if (!FindProgramExecutable(program)) {
        return {};
    }
    return QFileInfo(program).dir().filePath(QStringLiteral("help"));
}

void SetProgramHelpRoot(const QString& root)
{
    g_helpRoot = root;
}

bool ShowProgramHelp(int contextId, int mode)
{
    if (mode != kHelpShowContext && mode != kHelpShowIndex && mode != kHelpShowDefaultTopic) {
        return false;
    }
    // A window needs a QApplication; a program running with only a core application gets false.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return false;
    }
    const QString root = GetProgramHelpRoot();
    const QString language = GetUiLanguage();
    if (!g_located.valid || g_located.root != root || g_located.language != language) {
        g_located = CLocatedHelp{root, language, {}, false};
        g_located.valid = CHelpFiles::Locate(root, language, g_located.files);
        if (!g_located.valid) {
            return false;
        }
    }
    const CHelpFiles& files = g_located.files;
    const QString file = files.FileForMode(contextId, mode);
    if (file.isEmpty()) {
        return false;
    }
    // A window is created for one folder, so it can't be reused for another. Closing it clears
    // g_window, and the next step creates its replacement.
    if (g_window && g_window->Folder() != files.Folder()) {
        CloseProgramHelp();
    }
    if (!g_window) {
        g_window = new CHelpWindow(files.Folder());
        // The window has no parent: it goes with the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_window,
                         [] { CloseProgramHelp(); });
    }
    if (!g_window->ShowFile(file)) {
        return false;
    }
    g_window->showMaximized();
    g_window->raise();
    g_window->activateWindow();
    return true;
}

void CloseProgramHelp()
{
    // Deleting null does nothing, so this may be called with no window open, as at quit after an
    // earlier close.
    delete g_window.data();
}

CHelpWindow* ProgramHelpWindow()
{
    return g_window.data();
}

}  // namespace ywx
