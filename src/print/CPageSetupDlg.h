#pragma once

#include <QString>
#include <vector>

#include "print/CMarginsPage.h"
#include "print/CPageSetupPage.h"
#include "print/IPageSetupPagesOwner.h"
#include "text/page/CPrintDataCopy.h"
#include "text/page/PageSettings.h"
#include "ui/dialogs/CQVDialog.h"
#include "ui/dialogs/CQVPropertySheetTabControl.h"

class QPushButton;
class QRadioButton;

namespace ywx {

// The chart's Page Setup: a tab strip over the "Page" and "Margins" tabs, which edit one working
// copy of the page settings and a copy of the printer settings. Besides OK and Cancel it can end
// with Print or Print Preview, so that the caller prints or previews at once.
class CPageSetupDlg : public CQVDialog, public IPageSetupPagesOwner {
public:
    enum EResult : int {
        kResultOk = 1,
        kResultCancel = 2,
        kResultPrint = 10,
        kResultPreview = 11,
    };
    enum EButtonMask : int {
        kButtonOptions = 1,
        kButtonPreview = 2,
        kButtonPrint = 4,
        kAllButtons = 7,
    };
    enum EControl : int {
        kTemplateId = 12633,
        kTabPlaceholder = 12603,
        kPrintButton = 12604,
        kPreviewButton = 12605,
        kOptionsButton = 12606,
        kApplyToLabel = 13151,
        kApplyToLine = 13152,
        kEntireProjectRadio = 13100,
        kCurrentChartRadio = 13064,
        kTabStrip = 32766,
        kOkButton = 1,
        kCancelButton = 2,
    };

    // The tab strip: a page that fails its checks keeps the selection.
    class CInnerTab : public CQVPropertySheetTabControl {
    public:
        explicit CInnerTab(CPageSetupDlg& dialog);

    private:
        void OnSelectionChange(int index);

        CPageSetupDlg& m_dialog;
        bool m_reverting = false;
    };

    CPageSetupDlg(const PageSettings& source, int helpContextId, QWidget* parent = nullptr);
    ~CPageSetupDlg() override;

    void SetButtons(int mask) { m_buttonMask = mask; }
    bool IsEntireProject() const { return m_entireProject; }
    int GetHelpContextId() const override { return m_helpContextId; }

    // IPageSetupPagesOwner
    bool IsPaperOnly() override { return false; }
    bool IsUniformScalingHidden() override { return false; }
    PageSettings& GetPageSettings() override { return m_settings; }
    void RefreshPages() override;
    CPrintDataCopy& GetDevMode() override { return m_printer; }
    const QString* GetDevNames() override;

    int CurrentPageIndex() const { return m_currentPage; }
    CInnerTab* TabStrip() const { return m_tabs; }
    CPageSetupPage& Page() { return m_pagePage; }
    CMarginsPage& Margins() { return m_marginsPage; }
    // Gives the focus to the shown tab.
    void FocusCurrentPage();

    // The tab the next Page Setup opens on, kept for the run of the program.
    static int LastPageIndex();

protected:
    void OnInitDialog() override;
    void done(int result) override;
    // Escape and the window's close button end as Cancel does.
    void reject() override;

private:
    CBasePageSetupPage* CurrentPage() const;
    bool CanLeaveCurrentPage();
    void ShowPage(int index);
    void ApplyButtonMask();
    void OnOptions();
    void OnOk();
    void EndWith(int result);

    int m_helpContextId;
    PageSettings m_settings;
    CPrintDataCopy m_printer;
    int m_currentPage = 0;
    int m_buttonMask = kAllButtons;
    bool m_entireProject = false;
    CPageSetupPage m_pagePage;
    CMarginsPage m_marginsPage;
    std::vector<CBasePageSetupPage*> m_pages;
    CInnerTab* m_tabs = nullptr;
    QWidget* m_placeholder = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_options = nullptr;
    QRadioButton* m_entireProjectRadio = nullptr;
    QRadioButton* m_currentChartRadio = nullptr;
};

}  // namespace ywx
