#pragma once

#include <QString>

namespace ywx {

class CProject;

// The application's status line as the chart layer sees it.
class IStatusText {
public:
    virtual ~IStatusText() = default;
    // Shows the text; an empty text clears the line.
    virtual void SetStatusText(const QString& text) = 0;
};

// The application registers its status line once at start-up (null takes it away again); the
// chart layer then shows progress texts there. Without one nothing is shown.
void RegisterStatusText(IStatusText* service);
IStatusText* GetRegisteredStatusText();

// Shows a text in the status line of the project's application for the lifetime of the scope and
// clears it at the end. Does nothing when show is false, without project data or without a
// registered status line.
class StatusTextScope {
public:
    StatusTextScope(const CProject* chartData, QString text, bool show);
    ~StatusTextScope();
    StatusTextScope(const StatusTextScope&) = delete;
    StatusTextScope& operator=(const StatusTextScope&) = delete;

private:
    IStatusText* m_service;
    QString m_text;
    bool m_show;
};

}  // namespace ywx
