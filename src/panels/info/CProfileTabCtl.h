#pragma once

#include <QTabWidget>
#include <vector>

#include "core/XPtr.h"
#include "panels/info/ICellControl.h"
#include "panels/info/IProfileControl.h"

namespace ywx {

class XChartApp;
class XChProfile;
class XChProject;
class XObj;

namespace ProfilePanel {
class CStandardProfileControl;
}

// The second list of a composite profile's sub-profiles as a row of tabs, one profile grid per
// page. Only the composite view makes it, for the bottom row of its cells.
class CProfileTabCtl : public QTabWidget, public ICellControl, public IProfileControl {
public:
    // Height of the tab row that SetProfile and SetItem add to the tallest page.
    static constexpr int kTabRowHeightOnProfile = 22;
    static constexpr int kTabRowHeightOnItem = 20;

    explicit CProfileTabCtl(QWidget* parent);
    ~CProfileTabCtl() override;

    // IProfileControl
    XChProfile* GetProfile() override { return m_profile.Get(); }
    void SetProfile(XChProfile* profile) override;
    XObj* GetItem() override { return m_item.Get(); }
    void SetItem(XObj* item) override;
    XChProject* GetContext() override { return m_context.Get(); }
    void SetContext(XChProject* context) override;
    XChartApp* GetApp() override { return m_app; }
    void SetApp(XChartApp* app) override;
    void OnBeforeProfileEdit() override;
    void OnBeforeProfileChange() override;
    void ClearSelection() override {}
    bool CanExecuteAction(int) override { return false; }
    bool ExecuteAction(int) override { return false; }
    void Redraw() override {}
    QWidget* GetWindow() override { return this; }
    int GetKind() override { return kViewTabs; }

    // ICellControl
    void Draw(QPainter& painter, const QRect& cell) override;
    int GetPreferredHeight() override { return m_preferredHeight; }
    int GetPreferredWidth() override { return m_preferredWidth; }
    IProfileControl* GetProfileControl() override { return this; }
    void SetBoxStyle(const CBoxStyle* style) override { m_boxStyle = style; }
    const CBoxStyle* GetBoxStyle() override { return m_boxStyle; }
    void SetTextStyle(const CTextStyle* style) override { m_textStyle = style; }
    const CTextStyle* GetTextStyle() override { return m_textStyle; }

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    ProfilePanel::CStandardProfileControl* Page(int index) const;

private:
    void GrowPreferredSize(int tabRowHeight);

    XPtr<XChProfile> m_profile;
    XPtr<XObj> m_item;
    XPtr<XChProject> m_context;
    XChartApp* m_app = nullptr;
    std::vector<ProfilePanel::CStandardProfileControl*> m_pages;
    int m_preferredHeight = 0;
    int m_preferredWidth = 0;
    const CBoxStyle* m_boxStyle = nullptr;
    const CTextStyle* m_textStyle = nullptr;
};

}  // namespace ywx
