/*
 * Builds the ribbon's widgets from a tree of command nodes and sends what the user picks to the
 * owner frame. SetCommandTree stores the tree and runs Build, which removes the old widgets, lays
 * out the file button, quick access area, tabs, right area and pages, and fills each from its part
 * of the tree. Clicks on command buttons and menu items go through Send by id, while combo boxes
 * and the recent documents list work through the frame's data holders. Command widgets are also
 * entered in m_commandWidgets, from which RefreshCommandStates brings the buttons up to date.
 */
#include "ui/ribbon/CRibbonBar.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "ui/ribbon/IRibbonFrame.h"
#include "ui/ribbon/RibbonItems.h"
#include "ui/toolbars/CDataHoldersMap.h"

namespace nmQVUI::Ribbons {

using EKind = CRibbonNode::EKind;

namespace {

// The most small controls a group stacks in one column.
constexpr int kRowsPerColumn = 3;

// Gives the recent documents list the button interface that the data holder map expects, without a
// real button behind it.
class CNodeGalleryButton final : public ToolBar::IGalleryButton {
public:
    explicit CNodeGalleryButton(int commandId) : m_commandId(commandId) {}
    int GetEffectiveCommandId() const override { return m_commandId; }

private:
    int m_commandId;
};

// The text a ribbon control shows: its toolbar text, else its menu text without the marker.
QString ShownText(const CRibbonNode& node)
{
    if (!node.m_textInToolbar.isEmpty()) {
        return node.m_textInToolbar;
    }
    QString text = node.m_textInMenu;
    // Just the first marker goes: "&Copy" becomes "Copy".
    const qsizetype marker = text.indexOf(QLatin1Char('&'));
    if (marker >= 0) {
        text.remove(marker, 1);
    }
    return text;
}

}  // namespace

CRibbonBar::CRibbonBar(IRibbonFrame* frame, QWidget* parent) : CQVCustomizeSite(frame, parent)
{
    setObjectName(QString::number(kControlId));
}

CRibbonBar::~CRibbonBar() = default;

// Gives a null pixmap both for a negative id and for an id without a resource, so callers test
// isNull before setting an icon. Id 60101 is read from ":/ribbon/60101.png".
QPixmap CRibbonBar::Picture(int imageId)
{
    if (imageId < 0) {
        return {};
    }
    return QPixmap(QStringLiteral(":/ribbon/%1.png").arg(imageId));
}

QString CRibbonBar::ToolTipOf(const CRibbonNode& node)
{
    if (!node.m_screenTip) {
        return {};
    }
    const SScreenTip& tip = *node.m_screenTip;
    // The tip is rich text, so node texts are escaped to show characters such as < and & as they
    // are.
    QString text = QStringLiteral("<b>%1</b>").arg(tip.title.toHtmlEscaped());
    if (!tip.body.isEmpty()) {
        // Escaping has to come before the newlines are replaced; the other way round the inserted
        // <br> tags would be escaped and shown as text.
        text += QStringLiteral("<br>") +
                tip.body.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    }
    if (tip.hasSecondary && !tip.secondary.isEmpty()) {
        text += QStringLiteral("<hr>") + tip.secondary.toHtmlEscaped();
    }
    return text;
}

void CRibbonBar::Send(int commandId)
{
    // Id 0 marks separators and entries without a command, so it is not passed to the frame.
    if (m_ownerFrame != nullptr && commandId != 0) {
        m_ownerFrame->OnRibbonCommand(commandId);
    }
}

QWidget* CRibbonBar::FindCommandWidget(int commandId) const
{
    // Several widgets can carry the same id, for instance a page button and its quick access twin;
    // the caller gets one of them and should not rely on which.
    const auto found = m_commandWidgets.find(commandId);
    return found != m_commandWidgets.end() ? found->second.data() : nullptr;
}

// Walks the command widgets and applies the state the query reports for their ids. Menu actions
// are not in the map, so their state is not touched here.
void CRibbonBar::RefreshCommandStates(const CommandStateQuery& query)
{
    if (!query) {
        return;
    }
    bool first = true;
    int asked = 0;
    bool known = false;
    bool enabled = true;
    bool checked = false;
    // The map is ordered by id: each command is asked once for all of its buttons.
    for (const auto& [id, widget] : m_commandWidgets) {
        // Boxes and galleries follow their data holders, not a command's state.
        auto* button = qobject_cast<QToolButton*>(widget.data());
        if (button == nullptr) {
            continue;
        }
        // The flag is needed besides the comparison, because asked starts at 0 and an entry with
        // id 0 would otherwise pass for one already asked.
        if (first || id != asked) {
            first = false;
            asked = id;
            // Reset before each query, so a query that leaves an argument alone means enabled and
            // unchecked, not the state of the previous command.
            enabled = true;
            checked = false;
            known = query(id, enabled, checked);
        }
        // A command the query does not know keeps the state its buttons already have.
        if (!known) {
            continue;
        }
        button->setEnabled(enabled);
        // Any button shows a checked command pressed, as the ribbon does for mode commands.
        if (checked) {
            button->setCheckable(true);
        }
        // A button made checkable stays so, which lets a later refresh release it when the command
        // is no longer checked. Qt also toggles a checkable button on a click; the next refresh
        // puts the command's real state back. setChecked does not emit clicked, so a refresh sends
        // no command.
        if (button->isCheckable()) {
            button->setChecked(checked);
        }
    }
}

// Takes ownership of the tree and rebuilds the whole bar, so widget pointers obtained earlier are
// no longer valid afterwards. The old tree can go before the old widgets because their handlers
// captured ids, not nodes. A null root leaves a bar with empty areas.
void CRibbonBar::SetCommandTree(std::unique_ptr<CRibbonNode> root)
{
    m_root = std::move(root);
    Build();
}

void CRibbonBar::Build()
{
    // A widget accepts one layout at a time, so the old one must go before the new one is
    // installed. Deleting it does not delete the widgets it arranged, which is why the loop
    // follows.
    delete layout();
    // Deleting a direct child takes its descendants along; a recursive list would go on to hold
    // pointers to widgets already deleted.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    m_commandWidgets.clear();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    m_fileButton = new QToolButton(this);
    m_fileButton->setObjectName(QStringLiteral("fileButton"));
    m_fileButton->setPopupMode(QToolButton::InstantPopup);
    m_fileButton->setText(QStringLiteral("File"));
    top->addWidget(m_fileButton);
    m_quickAccess = new QWidget(this);
    m_quickAccess->setObjectName(QStringLiteral("quickAccess"));
    new QHBoxLayout(m_quickAccess);
    m_quickAccess->layout()->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_quickAccess);
    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(false);
    top->addWidget(m_tabs);
    top->addStretch(1);
    m_rightArea = new QWidget(this);
    m_rightArea->setObjectName(QStringLiteral("rightButtons"));
    new QHBoxLayout(m_rightArea);
    m_rightArea->layout()->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_rightArea);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);
    // Tab and page are matched by position alone, so each page added to the stack needs exactly
    // one tab, in the same order.
    QObject::connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    if (!m_root) {
        return;
    }
    // The areas already exist here, so the order of the parts in the tree does not affect where
    // they appear.
    for (const auto& part : m_root->Children()) {
        switch (part->GetKind()) {
            case EKind::kFileRoot:
                BuildFileMenu(*part);
                break;
            case EKind::kQuickAccess:
                BuildQuickAccess(*part);
                break;
            case EKind::kRightButtons:
                BuildRightArea(*part);
                break;
            case EKind::kTabPageCollection:
                for (const auto& page : part->Children()) {
                    auto* widget = new QWidget(m_pages);
                    BuildPage(*page, *widget);
                    // The page goes in before its tab: adding the first tab makes it current and
                    // emits currentChanged(0), which needs page 0 to be in the stack.
                    m_pages->addWidget(widget);
                    const int tab = m_tabs->addTab(page->m_textInToolbar);
                    m_tabs->setTabToolTip(tab, page->m_keyTip.isEmpty()
                                                   ? QString()
                                                   : QStringLiteral("(%1)").arg(page->m_keyTip));
                }
                // An index outside the tabs is ignored and the first tab stays current; with three
                // tabs, 0 to 2 are accepted.
                if (part->m_selectedPage >= 0 && part->m_selectedPage < m_tabs->count()) {
                    m_tabs->setCurrentIndex(part->m_selectedPage);
                }
                break;
            default:
                break;
        }
    }
}

void CRibbonBar::BuildPage(const CRibbonNode& page, QWidget& widget)
{
    auto* row = new QHBoxLayout(&widget);
    row->setContentsMargins(2, 2, 2, 2);
    for (const auto& group : page.Children()) {
        if (group->GetKind() == EKind::kGroup) {
            row->addWidget(BuildGroup(*group));
        }
    }
    // The stretch takes up the spare width, so the groups stay packed at the left.
    row->addStretch(1);
}

// Builds the frame of one group, with its controls above and its caption below. The frame has no
// parent yet; it gets one when BuildPage adds it to the page's layout.
QWidget* CRibbonBar::BuildGroup(const CRibbonNode& group)
{
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setObjectName(QStringLiteral("group%1").arg(group.GetEffectiveId()));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(3, 3, 3, 1);
    auto* content = new QHBoxLayout;
    column->addLayout(content, 1);
    auto* caption = new QLabel(group.m_textInToolbar, frame);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    column->addWidget(caption);
    // Large controls take a column each; smaller ones stack up to three in a column.
    QVBoxLayout* stack = nullptr;
    int stacked = 0;
    for (const auto& child : group.Children()) {
        QWidget* item = BuildItem(*child, false);
        if (item == nullptr) {
            continue;
        }
        // Only a ribbon node can be large; a combo, label or tool group is stacked whatever its
        // level.
        const bool large =
            child->GetKind() == EKind::kRibbonNode && child->GetLevel() == CRibbonNode::kLevelLarge;
        if (large) {
            content->addWidget(item);
            // Closes the open column, so that a small control after a large one starts a new
            // column to its right and the order of the tree is kept.
            stack = nullptr;
            continue;
        }
        // Four small controls, a large one and another small one give columns of 3, 1, the large
        // one, and 1. The new column joins the layout before it gets widgets, so these find their
        // parent at once.
        if (stack == nullptr || stacked == kRowsPerColumn) {
            stack = new QVBoxLayout;
            content->addLayout(stack);
            stacked = 0;
        }
        stack->addWidget(item);
        ++stacked;
    }
    return frame;
}

// Makes the widget for one child of a group, or null for a kind that has no place there, which
// callers skip. The result has no parent until the caller adds it to a layout. A tool group
// becomes a row whose children come from this same method with inToolGroup set.
QWidget* CRibbonBar::BuildItem(const CRibbonNode& node, bool inToolGroup)
{
    switch (node.GetKind()) {
        case EKind::kToolGroup: {
            auto* row = new QWidget;
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            for (const auto& child : node.Children()) {
                if (QWidget* item = BuildItem(*child, true)) {
                    layout->addWidget(item);
                }
            }
            return row;
        }
        case EKind::kLabel: {
            auto* label = new QLabel(node.m_textInToolbar);
            m_commandWidgets.emplace(node.GetEffectiveId(), label);
            return label;
        }
        case EKind::kCombo: {
            const int id = node.GetEffectiveId();
            // The box receives a function that looks the holder up by id, not the holder itself,
            // whereas Sink() is evaluated now: a frame without a sink at this moment gives the box
            // a null one.
            auto* combo = new ToolBar::CHolderCombo(
                id, [this, id] { return FindHolder(id); }, Sink(),
                !node.HasFlag(CRibbonNode::kFlagReadOnly));
            combo->setObjectName(QStringLiteral("combo%1").arg(id));
            combo->setMinimumWidth(node.m_textFieldWidth);
            combo->setToolTip(ToolTipOf(node));
            // Registers the box with the site, through which RedrawCommandButtons reaches the
            // boxes of a command.
            m_combos.AddCombo(combo);
            m_commandWidgets.emplace(id, combo);
            return combo;
        }
        case EKind::kRibbonNode: {
            // A node with id 0 is a separator and is drawn as a vertical line.
            if (node.GetEffectiveId() == 0) {
                auto* line = new QFrame;
                line->setFrameShape(QFrame::VLine);
                line->setFrameShadow(QFrame::Sunken);
                return line;
            }
            // Inside a tool group a level above kLevelNormal is lowered to it, so a large button
            // cannot break the row; levels at or below it stay.
            const int level = inToolGroup
                                  ? std::min(node.GetLevel(), int(CRibbonNode::kLevelNormal))
                                  : node.GetLevel();
            return BuildButton(node, level);
        }
        default:
            return nullptr;
    }
}

// Makes a button for a node at the given level, wires it to Send and enters it in
// m_commandWidgets. The level comes from the caller, since quick access and tool groups do not
// simply use the node's own.
QToolButton* CRibbonBar::BuildButton(const CRibbonNode& node, int level)
{
    auto* button = new QToolButton;
    const int id = node.GetEffectiveId();
    button->setObjectName(QStringLiteral("command%1").arg(id));
    button->setText(ShownText(node));
    button->setToolTip(ToolTipOf(node));
    button->setAutoRaise(true);
    // A large button prefers the large image and others the small one, each falling back on the
    // other. With m_largeImage = -1 and m_smallImage = 60031, a large button shows 60031.
    const int image = level == CRibbonNode::kLevelLarge && node.m_largeImage >= 0
                          ? node.m_largeImage
                          : (node.m_smallImage >= 0 ? node.m_smallImage : node.m_largeImage);
    const QPixmap picture = Picture(image);
    if (!picture.isNull()) {
        button->setIcon(QIcon(picture));
    }
    switch (level) {
        case CRibbonNode::kLevelLarge:
            button->setIconSize(QSize(kLargeIcon, kLargeIcon));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            break;
        case CRibbonNode::kLevelSmall:
            button->setIconSize(QSize(kSmallIcon, kSmallIcon));
            // Without a picture an icon-only button would be blank, so the text is shown instead.
            button->setToolButtonStyle(picture.isNull() ? Qt::ToolButtonTextOnly
                                                        : Qt::ToolButtonIconOnly);
            break;
        default:
            button->setIconSize(QSize(kSmallIcon, kSmallIcon));
            button->setToolButtonStyle(picture.isNull() ? Qt::ToolButtonTextOnly
                                                        : Qt::ToolButtonTextBesideIcon);
            break;
    }
    if (!node.Children().empty()) {
        button->setMenu(BuildMenu(node, button));
        // With kFlagMenuOnly a press anywhere opens the menu; otherwise the face of the button
        // sends its own command and the arrow beside it opens the menu.
        button->setPopupMode(node.HasFlag(CRibbonNode::kFlagMenuOnly)
                                 ? QToolButton::InstantPopup
                                 : QToolButton::MenuButtonPopup);
    }
    if (node.HasFlag(CRibbonNode::kFlagCheckBox)) {
        button->setCheckable(true);
    }
    QObject::connect(button, &QToolButton::clicked, this, [this, id] { Send(id); });
    m_commandWidgets.emplace(id, button);
    return button;
}

// Fills a drop-down from the command children of a node, one level deep; other kinds are skipped
// and id 0 becomes a separator. The menu belongs to the parent widget and is deleted with it.
QMenu* CRibbonBar::BuildMenu(const CRibbonNode& node, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const auto& child : node.Children()) {
        if (child->GetKind() != EKind::kCommand) {
            continue;
        }
        const int id = child->GetEffectiveId();
        if (id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(child->m_textInMenu);
        action->setData(id);
        action->setObjectName(QStringLiteral("command%1").arg(id));
        action->setToolTip(ToolTipOf(*child));
        const QPixmap picture = Picture(child->m_smallImage);
        if (!picture.isNull()) {
            action->setIcon(QIcon(picture));
        }
        // The placeholder only keeps its menu from being empty.
        action->setVisible(!child->HasFlag(CRibbonNode::kFlagHidden));
        QObject::connect(action, &QAction::triggered, this, [this, id] { Send(id); });
    }
    // QMenu does not show the tool tips of its actions unless told to.
    menu->setToolTipsVisible(true);
    return menu;
}

void CRibbonBar::BuildFileMenu(const CRibbonNode& file)
{
    m_fileMenu = new QMenu(m_fileButton);
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    // The mark travels with the popup, which OnGalleryFill and OnGalleryItem pass on to the data
    // holder map.
    m_fileMenu->setProperty(ToolBar::CGalleryRecentFilesHandleBit::kTrackFlagsProperty,
                            ToolBar::CGalleryRecentFilesHandleBit::kFileMenuTrackFlag);
    m_fileMenu->setToolTipsVisible(true);
    m_fileButton->setToolTip(ToolTipOf(file));
    for (const auto& item : file.Children()) {
        const int id = item->GetEffectiveId();
        const QPixmap picture = Picture(item->m_largeImage);
        // An item without children is a plain entry that sends its command; one with children
        // opens a sub-menu of them.
        if (item->Children().empty()) {
            QAction* action = m_fileMenu->addAction(item->m_textInMenu);
            action->setObjectName(QStringLiteral("command%1").arg(id));
            action->setData(id);
            action->setToolTip(ToolTipOf(*item));
            if (!picture.isNull()) {
                action->setIcon(QIcon(picture));
            }
            QObject::connect(action, &QAction::triggered, this, [this, id] { Send(id); });
            continue;
        }
        // An entry with a sub-menu: the sub-menu opens under its caption, and the entry itself
        // sends its command too.
        auto* sub = new QMenu(item->m_textInMenu, m_fileMenu);
        sub->setObjectName(QStringLiteral("menu%1").arg(id));
        sub->setToolTipsVisible(true);
        if (!picture.isNull()) {
            sub->setIcon(QIcon(picture));
        }
        if (!item->m_subMenuCaption.isEmpty()) {
            sub->addSection(item->m_subMenuCaption);
        }
        for (const auto& entry : item->Children()) {
            const int entryId = entry->GetEffectiveId();
            QAction* action = sub->addAction(entry->m_textInMenu);
            action->setObjectName(QStringLiteral("command%1").arg(entryId));
            action->setData(entryId);
            action->setToolTip(ToolTipOf(*entry));
            const QPixmap entryPicture = Picture(entry->m_largeImage);
            if (!entryPicture.isNull()) {
                action->setIcon(QIcon(entryPicture));
            }
            QObject::connect(action, &QAction::triggered, this, [this, entryId] { Send(entryId); });
        }
        m_fileMenu->addMenu(sub);
    }
    m_fileMenu->addSeparator();
    m_recent = new QTreeWidget;
    m_recent->setObjectName(QStringLiteral("recentDocuments"));
    m_recent->setHeaderHidden(true);
    m_recent->setRootIsDecorated(false);
    QObject::connect(m_recent, &QTreeWidget::itemActivated, this,
                     [this](QTreeWidgetItem* item) { OnRecentActivated(item); });
    QObject::connect(m_recent, &QTreeWidget::itemClicked, this,
                     [this](QTreeWidgetItem* item) { OnRecentActivated(item); });
    auto* gallery = new QWidgetAction(m_fileMenu);
    // The action takes ownership of the list, and the menu owns the action. Deleting the file
    // button in Build therefore removes the menu, the action and the list together.
    gallery->setDefaultWidget(m_recent);
    m_fileMenu->addAction(gallery);
    // The list has no node in the tree, so it reports command id 0.
    m_fileGalleryButton = std::make_unique<CNodeGalleryButton>(0);
    // The list is filled when the menu opens, not when it is built, so it follows changes to the
    // recent documents.
    QObject::connect(m_fileMenu, &QMenu::aboutToShow, this, [this] { OnFileMenuShow(); });
    m_fileButton->setMenu(m_fileMenu);
}

void CRibbonBar::OnFileMenuShow()
{
    // Emptied first, so that entries from an earlier opening do not remain, even when there is no
    // map to fill the list again.
    m_recent->clear();
    OnGalleryFill(m_recent, m_fileMenu, m_fileGalleryButton.get());
}

void CRibbonBar::OnRecentActivated(QTreeWidgetItem* item)
{
    if (item == nullptr || item->parent() == nullptr) {
        return;  // the heading is no document
    }
    // The index is the one stored on the row, not its position in the list. A row without that
    // data would read as 0, so document rows must carry it.
    const int index = item->data(0, ToolBar::CGalleryRecentFilesHandleBit::kIndexRole).toInt();
    OnGalleryItem(m_recent, m_fileMenu, m_fileGalleryButton.get(), index);
    // A click inside an embedded widget does not close the menu by itself.
    m_fileMenu->close();
}

// Hands the request to the frame's data holder map; without a frame or map the list simply stays
// empty.
void CRibbonBar::OnGalleryFill(QWidget* galleryWindow, QMenu* popup,
                               ToolBar::IGalleryButton* button)
{
    ToolBar::CDataHoldersMap* map =
        m_ownerFrame != nullptr ? m_ownerFrame->GetDataHoldersMap() : nullptr;
    if (map != nullptr) {
        map->FillGallery(galleryWindow, popup, button);
    }
}

void CRibbonBar::OnGalleryItem(QWidget* galleryWindow, QMenu* popup,
                               ToolBar::IGalleryButton* button, int item)
{
    ToolBar::CDataHoldersMap* map =
        m_ownerFrame != nullptr ? m_ownerFrame->GetDataHoldersMap() : nullptr;
    if (map != nullptr) {
        map->OnGalleryItemClick(galleryWindow, popup, button, item);
    }
}

void CRibbonBar::BuildQuickAccess(const CRibbonNode& collection)
{
    for (const auto& node : collection.Children()) {
        // The small level shows just the icon where there is one. The button is entered under the
        // same id as its counterpart on a page, so a refresh updates both.
        QToolButton* button = BuildButton(*node, CRibbonNode::kLevelSmall);
        button->setParent(m_quickAccess);
        m_quickAccess->layout()->addWidget(button);
    }
}

// Fills the right end of the tab row. A kMdiRightButtons node stands for three document window
// buttons; other nodes become ordinary command buttons at their own level.
void CRibbonBar::BuildRightArea(const CRibbonNode& collection)
{
    for (const auto& node : collection.Children()) {
        if (node->GetKind() == EKind::kMdiRightButtons) {
            const std::pair<int, QStyle::StandardPixmap> buttons[] = {
                {IRibbonFrame::kMinimize, QStyle::SP_TitleBarMinButton},
                {IRibbonFrame::kRestore, QStyle::SP_TitleBarNormalButton},
                {IRibbonFrame::kClose, QStyle::SP_TitleBarCloseButton}};
            for (const auto& [which, icon] : buttons) {
                auto* button = new QToolButton(m_rightArea);
                button->setObjectName(QStringLiteral("windowButton%1").arg(which));
                button->setAutoRaise(true);
                button->setIcon(style()->standardIcon(icon));
                // Copied into a plain variable because a C++17 lambda cannot capture a structured
                // binding.
                const int part = which;
                // These clicks go to the frame as window actions, not commands. The buttons are
                // not in m_commandWidgets, so RefreshCommandStates leaves them alone.
                QObject::connect(button, &QToolButton::clicked, this, [this, part] {
                    if (m_ownerFrame != nullptr) {
                        m_ownerFrame->OnDocumentWindowButton(part);
                    }
                });
                m_rightArea->layout()->addWidget(button);
            }
            continue;
        }
        QToolButton* button = BuildButton(*node, node->GetLevel());
        button->setParent(m_rightArea);
        m_rightArea->layout()->addWidget(button);
    }
}

}  // namespace nmQVUI::Ribbons
