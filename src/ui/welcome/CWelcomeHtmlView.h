#pragma once

#include <QString>
#include <QTextBrowser>

class QUrl;

namespace ywx {

class IAppMiscCallback;
class XChartApp;

// Shows a page built from an installed template (the Welcome page, the sample charts). Its
// "app:" links are commands handed to the callback, after which the page is built again; web
// and mail links go to the user's programs, and nothing else is followed. Pictures come only
// from the welcome folder.
class CWelcomeHtmlView : public QTextBrowser {
public:
    explicit CWelcomeHtmlView(QWidget* parent = nullptr);

    void SetCallback(IAppMiscCallback* callback) { m_callback = callback; }
    IAppMiscCallback* GetCallback() const { return m_callback; }
    void SetPageFile(const QString& name) { m_pageFile = name; }
    const QString& GetPageFile() const { return m_pageFile; }
    // The application whose main window keeps the recent charts; null lists none.
    void SetChartApp(XChartApp* app) { m_app = app; }
    bool IsReloadPending() const { return m_reloadPending; }

    // Builds the page and shows it.
    void Refresh();
    // The page text from the template; a template that cannot be read shows why and gives an
    // empty page.
    QString BuildPage();
    bool WriteDocument(const QString& text);

    // The folders the page is built from, and the one whose pictures it may show.
    const QString& GetWelcomeFolder() const { return m_welcomeFolder; }

    // Pictures of the welcome folder, through the program's picture decoders; nothing else.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void OnAnchorClicked(const QUrl& url);
    // The page was written again after a command: build it once more when that was asked for.
    void OnDocumentComplete();

    IAppMiscCallback* m_callback = nullptr;
    XChartApp* m_app = nullptr;
    QString m_pageFile;
    QString m_welcomeFolder;
    bool m_reloadPending = false;
};

}  // namespace ywx
