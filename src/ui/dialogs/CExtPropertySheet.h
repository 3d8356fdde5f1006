#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "ui/dialogs/CExtPropertyPage.h"

class QFrame;
class QPushButton;

namespace ywx {

class CQVPropertySheetTabControl;

// A dialog that shows pages under a row of tabs. Each page's controls are made the first time
// its tab is selected; the sheet takes the size of its largest page that can be chosen, puts a
// row of buttons under a separator line and, when resizable and given a key, reopens where it
// was closed (under "ResizableSheets" in the settings). Pages hear the usual property-sheet
// notifications (EPageNotification).
class CExtPropertySheet : public QDialog {
public:
    enum EButtonAlignment : int { kAlignLeft = 0, kAlignRight = 1 };
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    // A button of the row. An empty caption keeps a template button's own text; id 0 gives no
    // button. Ids 1 and 2 are the sheet's OK and Cancel.
    struct ButtonInfo {
        QString caption;
        int id = 0;
        int alignment = kAlignRight;
    };

    CExtPropertySheet(const QString& caption, QWidget* parent = nullptr, int startPage = 0,
                      bool resizable = true, const QString& placementKey = {});
    ~CExtPropertySheet() override;

    // Makes the sheet modeless, without a button row; shows it when asked.
    bool Create(QWidget* parent, bool show);

    // Pages are added before the sheet first shows; the caller keeps them alive.
    void AddPage(CExtPropertyPage* page, bool disabled = false);
    // Take a page out of the list; tabs and windows stay as they are.
    void RemovePage(CExtPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CExtPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CExtPropertyPage* page) const;
    CExtPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_activePage; }
    bool SetActivePage(int index);
    bool SetActivePage(CExtPropertyPage* page);
    // Disabling the shown page first moves to the first other page that can be chosen.
    void SetPageDisabled(int index, bool disabled);
    bool IsPageDisabled(int index) const;

    // The rectangle every page takes: the tab area below the strip.
    QRect GetPageRect() const;
    QWidget* GetTabPlaceholder() const { return m_placeholder; }
    CQVPropertySheetTabControl* TabControl() const;
    QFrame* Separator() const { return m_separator; }
    // A button of the row (or OK and Cancel) by id; null when there is none.
    QPushButton* Button(int id) const;
    int StripHeight() const { return m_stripHeight; }
    bool IsResizable() const { return m_resizable; }

    // With clear set, takes the tabs and the made buttons away; then starts afresh.
    void Reset(bool clear);
    // Keeps the sheet's place under its key when resizable and given a key; restores it now
    // when asked.
    void EnableSavedPlacement(bool restoreNow);

    // Runs the one-time set-up when it has not run yet; showing the sheet does it too.
    void EnsureInitialized();

    void setVisible(bool visible) override;
    void accept() override;
    void reject() override;

protected:
    virtual QWidget* GetSideWindow() const { return nullptr; }
    virtual int GetSideWidthPercent() const { return 0; }
    virtual QWidget* GetBottomWindow() const { return nullptr; }
    virtual int GetBottomHeightPercent() const { return 0; }
    // The row's buttons; by default OK and Cancel on the right.
    virtual void FillButtonInfo(std::vector<ButtonInfo>& buttons) const;
    // A made button was clicked.
    virtual void OnButtonCommand(int /*id*/) {}

    virtual void OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void resizeEvent(QResizeEvent* event) override;

    // Sends a notification to a page and answers the page's answer.
    static int SendNotify(CExtPropertyPage* page, CPageNotify& notify);

private:
    class CInnerTabCtrl;
    friend class CInnerTabCtrl;

    struct PageEntry {
        QPointer<CExtPropertyPage> page;
        bool disabled = false;
    };
    struct InternalButtonInfo {
        QPointer<QPushButton> button;
        int alignment = kAlignRight;
    };
    // Keeps a control's distances to the anchored points of the sheet as it is resized; the
    // points are percentages of the sheet's size, br < 0 moving the control without sizing it.
    struct Anchor {
        QPointer<QWidget> widget;
        QRect base;
        QSize sheetBase;
        QPoint topLeft;
        QPoint bottomRight;
    };

    bool OnTabChanging(int oldIndex, int newIndex);
    void OnTabChanged(int index);
    void LayOutButtons(int heightChange, int widthChange);
    QPushButton* TemplateButton(int id) const;
    void AddAnchor(QWidget* widget, QPoint topLeft, QPoint bottomRight = QPoint(-1, -1));
    void ApplyAnchors();
    QString TabText(int index) const;
    QSize PagePixels(const CExtPropertyPage& page) const;

    CInnerTabCtrl* m_wndTabs;
    QWidget* m_placeholder;
    QFrame* m_separator;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_caption;
    QString m_placementKey;
    std::vector<PageEntry> m_pages;
    std::vector<InternalButtonInfo> m_buttons;
    std::vector<QPointer<QPushButton>> m_createdButtons;
    std::vector<Anchor> m_anchors;
    int m_startPage = 0;
    int m_selectPage = 0;
    int m_activePage = -1;
    int m_stripHeight = 0;
    bool m_resizable = true;
    bool m_deferFocus = true;
    bool m_modeless = false;
    bool m_initialized = false;
    bool m_placementEnabled = false;
};

}  // namespace ywx
