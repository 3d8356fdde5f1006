#pragma once

#include <QByteArray>
#include <QString>
#include <QTextBrowser>

#include "core/XChProject.h"
#include "core/XPtr.h"
#include "panels/info/IProfileControl.h"
#include "panels/info/ProfileHtmlTemplate.h"

namespace ywx {

class XChartApp;
class XChProfile;
class XChProject;
class XObj;

namespace ProfilePanel {

// An HTML profile: the page whose location the profile names, read once as a template and
// shown with the values of the item. The page runs no scripts and fetches nothing from the
// network: pictures come from local files only, and a clicked link opens outside through the
// application's link opener.
class CHtmlProfileCtl : public QTextBrowser, public IProfileControl {
public:
    // Pictures the page shows are read up to this size.
    static constexpr qint64 kMaxPictureBytes = 32 * 1024 * 1024;

    explicit CHtmlProfileCtl(QWidget* parent);
    ~CHtmlProfileCtl() override;

    // Makes the view as a hidden child; null when it cannot be made.
    static CHtmlProfileCtl* CreateHtmlProfileCtl(QWidget* parent, const QRect& rect, int id);

    // IProfileControl
    XChProfile* GetProfile() override { return m_profile.Get(); }
    // Reads the template again, even for the same profile.
    void SetProfile(XChProfile* profile) override;
    XObj* GetItem() override { return m_item.Get(); }
    void SetItem(XObj* item) override;
    XChProject* GetContext() override { return m_context.Get(); }
    void SetContext(XChProject* context) override { m_context = XPtr<XChProject>(context); }
    XChartApp* GetApp() override { return m_app; }
    void SetApp(XChartApp* app) override { m_app = app; }
    void OnBeforeProfileEdit() override {}
    void OnBeforeProfileChange() override {}
    void ClearSelection() override {}
    bool CanExecuteAction(int) override { return false; }
    bool ExecuteAction(int) override { return false; }
    void Redraw() override { viewport()->update(); }
    QWidget* GetWindow() override { return this; }
    int GetKind() override { return kViewHtml; }

    // Starts reading the template of an HTML profile; it completes through the event loop.
    // Nothing while a read is under way.
    void LoadTemplate();
    // Shows the template with the item's values; reads the template first when it has not been.
    void Render();
    void ClearPieces();
    // Writes the placeholder picture when its file is missing.
    void EnsurePlaceholderPicture();
    // The template text at the location being read; false when it cannot be read.
    bool ReadDocumentHtml(QString& out);
    // Shows a page given as text.
    void LoadHtmlFromString(const QString& text);
    // Shows a page given as UTF-16 bytes that begin with a byte-order mark; false otherwise.
    bool LoadHtmlFromStream(const QByteArray& stream);

    virtual int GetBrowserHeight() const;
    virtual int GetBrowserWidth() const;

    CProfileTemplate& Template() { return m_template; }
    bool IsLoading() const { return m_loading; }
    bool IsParsed() const { return m_parsed; }
    const QString& GetPlaceholderPicturePath() const { return m_placeholderPicturePath; }
    const QString& GetPlaceholderPictureUrl() const
    {
        return m_template.GetPlaceholderPictureUrl();
    }
    // The page last shown, as it was handed over, and how many templates were read.
    const QByteArray& GetLastStream() const { return m_lastStream; }
    const QString& GetShownHtml() const { return m_shownHtml; }
    int GetTemplateReads() const { return m_templateReads; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    // Takes another profile without reading its template again.
    void KeepProfile(XChProfile* profile) { m_profile = XPtr<XChProfile>(profile); }

private:
    void OnNavigateComplete();
    void FocusChartView();
    void OpenLink(const QUrl& url);
    QString TemplateLocation() const;
    void ShowNothing();

    CProfileTemplate m_template;
    bool m_loading = false;
    // A template has been read and parsed for the present profile.
    bool m_parsed = false;
    QString m_placeholderPicturePath;
    QString m_location;
    XPtr<XChProfile> m_profile;
    XPtr<XObj> m_item;
    XPtr<XChProject> m_context;
    XChartApp* m_app = nullptr;
    QByteArray m_lastStream;
    QString m_shownHtml;
    int m_templateReads = 0;
};

}  // namespace ProfilePanel
}  // namespace ywx
