#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

namespace ywx {

// Notifications a property sheet sends its pages, with the codes property-sheet pages know.
enum EPageNotification : int {
    kPsnSetActive = -200,    // the page became the shown page; answer ignored
    kPsnKillActive = -201,   // before another page is taken, and first on OK; non-zero keeps it
    kPsnApply = -202,        // OK, to every created page; 2 keeps the sheet open
    kPsnReset = -203,        // Cancel, to every created page; answer ignored
    kPsnQueryCancel = -209,  // Cancel, first, to the shown page; non-zero keeps the sheet open
    kPsnQueryInitialFocus = -213,  // a newly shown page names the control to focus
};

// What a page answers to kPsnApply.
enum EPageApplyAnswer : int {
    kPsnRetNoError = 0,
    kPsnRetInvalid = 1,
    kPsnRetInvalidNoChangePage = 2,
};

// One notification: its code, and for kPsnQueryInitialFocus the control the page names.
struct CPageNotify {
    int code = 0;
    QWidget* focus = nullptr;
};

// A page of a CExtPropertySheet. The page exists from the start, but its controls are made the
// first time its tab is selected (OnInitDialog, then OnInitControls). Its template size, in
// dialog units, counts for the sheet's size; its title, else its template caption, names its
// tab.
class CExtPropertyPage : public QWidget {
public:
    // An empty size stands for a page without a template: it does not count for the size.
    explicit CExtPropertyPage(const QSize& templateUnits, const QString& templateCaption = {},
                              const QString& title = {});

    const QSize& TemplateUnits() const { return m_templateUnits; }
    const QString& TemplateCaption() const { return m_templateCaption; }
    const QString& Title() const { return m_title; }

    bool IsCreated() const { return m_created; }
    // Makes the page's controls when they do not exist yet.
    void CreatePage();

    // The answer to a notification of the sheet; the base answers kPsnQueryInitialFocus from
    // GetInitialFocus and 0 to everything else.
    virtual int OnNotify(CPageNotify& notify);

    // Puts the page on top of its siblings and focuses the control, after the events already
    // queued: the sheet's own first focus must not undo the page's choice.
    void DeferFocus(QWidget* focus);

protected:
    // The control to focus when the page is shown; false for the first tab stop.
    virtual bool GetInitialFocus(QWidget*& focus);
    virtual void OnInitDialog();
    virtual void OnInitControls() {}

private:
    QSize m_templateUnits;
    QString m_templateCaption;
    QString m_title;
    bool m_created = false;
};

}  // namespace ywx
