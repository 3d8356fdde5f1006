#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "find/FindEnums.h"
#include "find/FindSettings.h"
#include "find/IFindSettingsContainer.h"

class QDialog;

namespace nsFind {

class CFindFrameWindow;
class IFindHolder;
class IFindProcessor;

namespace Utils {
class TabSwitcherByModeHandler;
class WindowRenameByPropHandler;
}  // namespace Utils

// The frame of the find window and the owner of the common, Replace and Advanced Find
// settings, which it hands to the processors and pages. The settings live with the object;
// the window, its tabs, pages and their observers exist only while the find window is shown.
class CFindBaseDlg : public IFindSettingsContainer {
public:
    CFindBaseDlg(IFindHolder* holder, QWidget* parent);
    virtual ~CFindBaseDlg();
    CFindBaseDlg(const CFindBaseDlg&) = delete;
    CFindBaseDlg& operator=(const CFindBaseDlg&) = delete;

    // IFindSettingsContainer
    IFindHolder* GetHolder() override { return m_holder; }
    std::shared_ptr<CommonSettings> GetCommonSettings() override { return m_common; }
    std::shared_ptr<ReplaceSettings> GetReplaceSettings() override { return m_replace; }
    std::shared_ptr<AdvancedSettings> GetAdvancedSettings() override { return m_advanced; }
    // Gives the window the height, in dialog units.
    void SetHeight(int height) override;

    // The parent of a page: the frame's window for the three modes, none for another.
    virtual QWidget* ParentForMode(int mode);
    // Creates the frame's window with the pages of the given modes, in ascending mode order.
    virtual bool CreateWindowWithPages(const std::map<int, std::shared_ptr<IFindProcessor>>& pages);
    // The tab of a mode with a tab (Find, Replace), and a new tab switcher.
    virtual void AddTab(int mode);
    // The processor's page as a child of the window, placed under the tab row (over it for
    // Advanced Find).
    virtual void AddPage(int mode, IFindProcessor* processor);
    // Hides the window; it is destroyed once the events under way are done with it.
    virtual void DestroyWindow();

    // Enter and Escape in the window: the default and Cancel commands of the current page.
    void OnOK();
    void OnCancel();
    // The user chose the tab of the mode.
    void OnTabSelected(int mode);

    QWidget* GetWindow() const;
    QWidget* GetParentWindow() const { return m_parent.data(); }
    // The page of a mode in the window shown; null without one.
    QDialog* GetPage(int mode) const;
    // The last height asked for, in dialog units; 0 before any.
    int GetHeight() const { return m_height; }

private:
    void OnInitDialog();
    void ReleaseWindowObjects();
    void DestroyWindowNow();

    IFindHolder* m_holder;
    QPointer<QWidget> m_parent;
    QPointer<CFindFrameWindow> m_window;
    // Hidden windows whose deletion is still pending; their pages observe the settings.
    std::vector<QPointer<CFindFrameWindow>> m_closing;
    std::map<int, std::shared_ptr<QDialog>> m_pages;
    std::shared_ptr<CommonSettings> m_common;
    std::shared_ptr<ReplaceSettings> m_replace;
    std::shared_ptr<AdvancedSettings> m_advanced;
    std::vector<std::shared_ptr<nsProp::IDelegate<EFindMode>>> m_modeObservers;
    std::shared_ptr<Utils::TabSwitcherByModeHandler> m_tabSwitcher;
    std::shared_ptr<nsProp::IDelegate<bool>> m_collapseHeight;
    std::shared_ptr<nsProp::IDelegate<bool>> m_expandHeight;
    std::shared_ptr<Utils::WindowRenameByPropHandler> m_renamer;
    int m_height = 0;
};

}  // namespace nsFind
