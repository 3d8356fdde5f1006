#pragma once

#include <QString>
#include <functional>

#include "view/ViewInterfaces.h"

namespace ywx {

class XObj;

// What a link text names, decided by its prefix or ending (case ignored).
enum ELinkTextKind : int {
    kLinkWeb = 0,        // "http:" or "www."
    kLinkSecureWeb = 1,  // "https:"
    kLinkFtp = 2,
    kLinkMailTo = 3,  // "mailto:"
    kLinkMailAddress = 4,
    kLinkHtmlFile = 5,
    kLinkQvmlChart = 6,
    kLinkZdChart = 7,
    kLinkZdxChart = 8,
    kLinkOther = 9,     // a file or folder
    kLinkProgram = 10,  // the program's own "quorvin:" links
};

// The kind of a trimmed link text.
int ClassifyLink(const QString& text);

// Opens the links the user clicks. Web and mail addresses go to the desktop's programs; a
// local document opens only when it exists as a regular file that is no program, script or
// launcher; chart files open in this reader; ftp and anything else is refused. Links that only
// the program understands go to the caller's helper.
class CLinkOpener final : public ILinkOpener {
public:
    // Opens a chart file in this reader; false when it could not be opened.
    using ChartOpener = std::function<bool(const QString& path)>;

    explicit CLinkOpener(QString name, ChartOpener chartOpener = {});

    // The desktop opener answers at once, so the link is always opened on the calling thread.
    bool OpenLink(const QString& link, bool useBrowser, bool onWorker, const QString& folder,
                  bool preferBrowserForHtml, XObj* helper) override;

    void SetWorkingFolder(const QString& folder) { m_folder = folder; }
    const QString& GetName() const { return m_name; }

    // Opens one link; the browser flags have no meaning here (the desktop picks the browser).
    // A result of 0 with a helper leaves the decision to the helper.
    int OpenLinkText(const QString& text, bool useBrowser, bool preferBrowserForHtml, XObj* helper);

    // The local file a link names, resolved against the working folder: a plain or "file:"
    // path, never a network location. Empty when it names none.
    QString ResolveLocalPath(const QString& text) const;

private:
    bool OpenDocument(const QString& text) const;
    bool OpenChart(const QString& text) const;

    QString m_name;
    QString m_folder;
    ChartOpener m_chartOpener;
};

}  // namespace ywx
