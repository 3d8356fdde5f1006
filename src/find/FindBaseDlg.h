#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "find/FindEnums.h"
#include "find/FindSettings.h"
#include "find/IFindSettingsContainer.h"

namespace nsFind {

class IFindHolder;
class IFindProcessor;

// The frame of the find window and the owner of the common, Replace and Advanced Find
// settings, which it hands to the processors and pages. The settings live with the object;
// the window exists only while the find window is shown.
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
    void SetHeight(int height) override { m_height = height; }

    // The parent of a page: the frame's window for the three modes, none for another.
    virtual QWidget* ParentForMode(int mode);
    // Creates the frame's window with the pages of the available modes; false when it has
    // none to create, which is so until the find window's pages are there.
    virtual bool CreateWindowWithPages(const std::map<int, std::shared_ptr<IFindProcessor>>& pages);
    // Hides and destroys the window; the settings stay.
    virtual void DestroyWindow();
    QWidget* GetWindow() const { return m_window.data(); }
    QWidget* GetParentWindow() const { return m_parent.data(); }
    // The last height asked for, in dialog units; 0 before any.
    int GetHeight() const { return m_height; }

private:
    IFindHolder* m_holder;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_window;
    std::shared_ptr<CommonSettings> m_common;
    std::shared_ptr<ReplaceSettings> m_replace;
    std::shared_ptr<AdvancedSettings> m_advanced;
    int m_height = 0;
};

}  // namespace nsFind
