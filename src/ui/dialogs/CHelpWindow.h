#pragma once

#include <QString>
#include <QTextBrowser>
#include <QUrl>

namespace ywx {

// The program's help window: pages of one help folder, and nothing from anywhere else. Web and
// mail links go to the user's programs; any other link does nothing.
class CHelpWindow : public QTextBrowser {
public:
    // folder: the canonical help folder of the language shown.
    explicit CHelpWindow(const QString& folder, QWidget* parent = nullptr);

    const QString& Folder() const { return m_folder; }
    // Shows a page; false, with nothing changed, when the page is not a file of the folder.
    bool ShowFile(const QString& file, const QString& fragment = QString());

    // The file a link or resource names when it lies inside the folder; empty otherwise.
    QString AllowedFile(const QUrl& url) const;

    // Pages and pictures of the folder; nothing for any other name.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void FollowLink(const QUrl& link);

    QString m_folder;
    QUrl m_base;  // the page last loaded, against which relative names resolve
};

}  // namespace ywx
