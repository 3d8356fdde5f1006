#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "ui/ribbon/CQVCustomizeSite.h"
#include "ui/ribbon/CRibbonNode.h"
#include "ui/toolbars/IGalleryBehaviors.h"

class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QBoxLayout;

namespace nmQVUI::Ribbons {

// The reader's ribbon: a file button with its menu and recent documents, the quick access
// buttons, a tab row over the tab pages of groups, and About, Help and the document-window
// buttons at the right. It is built from a command tree; a click sends the node's command to
// the frame.
class CRibbonBar : public CQVCustomizeSite {
public:
    // Picture sizes of the presentation levels.
    static constexpr int kLargeIcon = 32;
    static constexpr int kSmallIcon = 16;
    static constexpr int kFileButtonPicture = 61217;
    static constexpr int kControlId = 59397;

    explicit CRibbonBar(IRibbonFrame* frame, QWidget* parent = nullptr);
    ~CRibbonBar() override;

    // Takes the tree and builds the bar's widgets from it.
    void SetCommandTree(std::unique_ptr<CRibbonNode> root);
    CRibbonNode* GetCommandTree() const { return m_root.get(); }

    // The gallery callbacks, forwarded to the frame's holders map.
    void OnGalleryFill(QWidget* galleryWindow, QMenu* popup, ToolBar::IGalleryButton* button);
    void OnGalleryItem(QWidget* galleryWindow, QMenu* popup, ToolBar::IGalleryButton* button,
                       int item);

    QTabBar* GetTabBar() const { return m_tabs; }
    QStackedWidget* GetPages() const { return m_pages; }
    QToolButton* GetFileButton() const { return m_fileButton; }
    QMenu* GetFileMenu() const { return m_fileMenu; }
    QTreeWidget* GetRecentGallery() const { return m_recent; }
    QWidget* GetQuickAccessArea() const { return m_quickAccess; }
    QWidget* GetRightArea() const { return m_rightArea; }
    // Asks the state of each command that has a widget and shows it: enabled, and checked for
    // check buttons. A command the query does not know keeps its widgets as they are.
    using CommandStateQuery = std::function<bool(int commandId, bool& enabled, bool& checked)>;
    void RefreshCommandStates(const CommandStateQuery& query);
    // The widget made for the command's node; null for none.
    QWidget* FindCommandWidget(int commandId) const;
    // The picture of the id from the program's resources; null when there is none.
    static QPixmap Picture(int imageId);

private:
    void Build();
    void BuildPage(const CRibbonNode& page, QWidget& widget);
    QWidget* BuildGroup(const CRibbonNode& group);
    QWidget* BuildItem(const CRibbonNode& node, bool inToolGroup);
    QToolButton* BuildButton(const CRibbonNode& node, int level);
    QMenu* BuildMenu(const CRibbonNode& node, QWidget* parent);
    void BuildFileMenu(const CRibbonNode& file);
    void BuildQuickAccess(const CRibbonNode& collection);
    void BuildRightArea(const CRibbonNode& collection);
    void OnFileMenuShow();
    void OnRecentActivated(QTreeWidgetItem* item);
    void Send(int commandId);
    static QString ToolTipOf(const CRibbonNode& node);

    std::unique_ptr<CRibbonNode> m_root;
    QToolButton* m_fileButton = nullptr;
    QMenu* m_fileMenu = nullptr;
    QTreeWidget* m_recent = nullptr;
    QWidget* m_quickAccess = nullptr;
    QWidget* m_rightArea = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::multimap<int, QPointer<QWidget>> m_commandWidgets;
    std::unique_ptr<ToolBar::IGalleryButton> m_fileGalleryButton;
};

}  // namespace nmQVUI::Ribbons
