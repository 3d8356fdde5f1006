/*
 * Builds the command nodes for the quick access and right-hand areas, and serves the recent
 * documents of the file menu. Each Fill makes a new collection node and hands its ownership to the
 * caller. The gallery handler rebuilds its tree from the frame's list and stores each entry's
 * zero-based index, the same numbering by which a click opens a document.
 */
#include "ui/ribbon/RibbonItems.h"

#include <QFileInfo>
#include <QMenu>
#include <QTreeWidget>

#include "ui/ribbon/RibbonStrings.h"

namespace nmQVUI::Ribbons {

using EKind = CRibbonNode::EKind;

std::unique_ptr<CRibbonNode> MakeCommandNode(int captionStringId, int tipTitleStringId, int command,
                                             char16_t keyLetter, uint32_t flags, int smallImage,
                                             int largeImage, int tipBodyStringId)
{
    auto node = std::make_unique<CRibbonNode>(EKind::kRibbonNode, command);
    node->ModifyFlags(flags);
    node->m_textInMenu = RibbonText(captionStringId);
    if (keyLetter != 0) {
        node->m_keyTip = QString(QChar(keyLetter));
    }
    // Either text is enough for a screen tip; with both ids at -1 the pointer stays null, so
    // readers of the tip must test it.
    if (tipTitleStringId != -1 || tipBodyStringId != -1) {
        node->m_screenTip = std::make_unique<SScreenTip>();
        if (tipTitleStringId != -1) {
            node->m_screenTip->title = RibbonText(tipTitleStringId);
        }
        if (tipBodyStringId != -1) {
            node->m_screenTip->body = RibbonText(tipBodyStringId);
        }
    }
    node->m_smallImage = smallImage;
    node->m_largeImage = largeImage;
    // The tip body also serves as the node's description, so a node without one has neither.
    if (tipBodyStringId != -1) {
        node->m_description = RibbonText(tipBodyStringId);
    }
    return node;
}

std::unique_ptr<CRibbonNode> MakeGroupNode(int command, const QString& caption,
                                           const QString& keyTip, int image)
{
    auto group = std::make_unique<CRibbonNode>(EKind::kGroup, command);
    group->m_keyTip = keyTip;
    group->m_largeImage = image;
    group->m_textInToolbar = caption;
    return group;
}

std::unique_ptr<CRibbonNode> CQuickAccessBtnItem::Fill(CQVCustomizeSite* /*site*/)
{
    auto collection = std::make_unique<CRibbonNode>(EKind::kQuickAccess);
    collection->InsertNode(MakeCommandNode(kStrPrint, kStrPrint, kPrintCommand, 0,
                                           CRibbonNode::kFlagFileEntry, -1, 60117, -1));
    return collection;
}

std::unique_ptr<CRibbonNode> CRbnRightBtnItem::Fill(CQVCustomizeSite* /*site*/)
{
    auto collection = std::make_unique<CRibbonNode>(EKind::kRightButtons);
    std::unique_ptr<CRibbonNode> buttons[] = {
        MakeCommandNode(kStrAbout, kStrAboutTitle, kAboutCommand, 0, 0, -1, 60118, kStrAboutBody),
        MakeCommandNode(kStrHelp, kStrHelp, kHelpCommand, 0, 0, -1, 60314, kStrHelpBody)};
    for (std::unique_ptr<CRibbonNode>& button : buttons) {
        // Fixed small buttons: the picture only, whatever room the tab row has.
        button->Rules().clear();
        // GetLevel reads the first rule, so the order matters: 10 >> 5 is 0, small, which agrees
        // with the fixed level below, while 0x8000 >> 5 is 1024, none of the named levels.
        button->Rules().push_back(kFixedRuleStage);
        button->Rules().push_back(kFixedRuleWide);
        button->m_fixedLevel = CRibbonNode::kLevelSmall;
        collection->InsertNode(std::move(button));
    }
    // Children keep their insertion order, so this node follows About and Help.
    collection->InsertNode(std::make_unique<CRibbonNode>(EKind::kMdiRightButtons));
    return collection;
}

}  // namespace nmQVUI::Ribbons

namespace nmQVUI::ToolBar {

void CGalleryRecentFilesHandleBit::FillGallery(QWidget* galleryWindow, QMenu* popup,
                                               IGalleryButton* /*button*/)
{
    auto* tree = qobject_cast<QTreeWidget*>(galleryWindow);
    // A popup without the property reads as 0 and leaves here, before the clear, so the galleries
    // of other menus keep their contents.
    if (popup == nullptr || tree == nullptr ||
        (popup->property(kTrackFlagsProperty).toInt() & kFileMenuTrackFlag) == 0) {
        return;
    }
    tree->clear();
    auto* group = new QTreeWidgetItem(tree, {Ribbons::RibbonText(Ribbons::kStrRecentDocuments)});
    if (m_frame != nullptr) {
        const int count = m_frame->GetRecentFileCount();
        for (int i = 0; i < count; ++i) {
            // Declared inside the loop so that an entry the frame leaves unset gets an empty path,
            // not the previous one.
            QString path;
            m_frame->GetRecentFilePath(i, path);
            const QString title = QFileInfo(path).fileName();
            // The caption counts from 1 but the stored index from 0: the first entry, report.pdf,
            // shows as "&1 report.pdf" and keeps index 0.
            auto* item =
                new QTreeWidgetItem(group, {QStringLiteral("&%1 %2").arg(i + 1).arg(title)});
            item->setToolTip(0, path);
            item->setData(0, kIndexRole, i);
        }
    }
    group->setExpanded(true);
    tree->setCurrentItem(group);
    tree->update();
}

void CGalleryRecentFilesHandleBit::OnGalleryItemClick(QWidget* /*galleryWindow*/, QMenu* /*popup*/,
                                                      IGalleryButton* /*button*/, int item)
{
    // A negative index means no document and is ignored.
    if (item >= 0 && m_frame != nullptr) {
        m_frame->OpenRecentFile(item);
    }
}

// The frame is held as a plain pointer, not owned, so it must outlive the handler; null gives a
// list with only its heading.
CReaderDataHoldersMap::CReaderDataHoldersMap(DataFilling::IRecentDocServer* frame,
                                             ywx::XChartApp* app)
    : CDataHoldersMap(app), m_recent(std::make_shared<CGalleryRecentFilesHandleBit>(frame))
{
}

}  // namespace nmQVUI::ToolBar
