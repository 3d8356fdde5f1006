#pragma once

#include <QPointer>
#include <QString>

#include "find/FindEnums.h"
#include "find/FindUtils.h"
#include "ui/dialogs/CQVDialog.h"

class QTabBar;

namespace nsFind {

class CFindBaseDlg;

// The window of the find frame: the tab row and the pages under it. Enter, Escape and the
// close box go to the frame object, which hands them to the page of the current mode.
class CFindFrameWindow final : public ywx::CQVDialog {
public:
    enum : int {
        kTemplateId = 13111,
        kTabControl = 13146,
    };

    CFindFrameWindow(CFindBaseDlg* frame, QWidget* parent);

    QTabBar* GetTabBar() const { return m_tabs; }
    // Selects the tab without telling the frame, as a selection made by the program is not one
    // the user made.
    void SelectTabQuietly(int index);
    // Inserts the tab of a mode, again without telling the frame.
    void InsertTabQuietly(int position, const QString& text, int mode);

    void reject() override;
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QTabBar> m_tabs;
    CFindBaseDlg* m_frame;
    bool m_quiet = false;
};

namespace Utils {

// Gives the window the caption the property holds, at once and on every change.
class WindowRenameByPropHandler final : public BaseDelegate<QString> {
public:
    WindowRenameByPropHandler(nsProp::CProperty<QString>* caption, QWidget* window);
    bool OnChanging(const QString* oldValue, const QString* newValue) override;

private:
    QPointer<QWidget> m_window;
};

// Selects the tab of the mode; Advanced Find belongs to the Find tab.
class TabSwitcherByModeHandler final : public BaseDelegate<EFindMode> {
public:
    TabSwitcherByModeHandler(nsProp::CProperty<EFindMode>* mode, CFindFrameWindow* window);
    bool OnChanging(const EFindMode* oldValue, const EFindMode* newValue) override;

private:
    QPointer<CFindFrameWindow> m_window;
};

}  // namespace Utils
}  // namespace nsFind
