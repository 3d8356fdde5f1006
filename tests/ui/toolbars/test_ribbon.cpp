/*
 * Checks the ribbon in two layers. The fillers turn a UTF-16 XML description and lookup tables
 * into a tree of CRibbonNode, and those tests look only at the tree: ids, captions, key tips,
 * flags and pictures. The fixture then builds a real bar through the provider and drives it with
 * mouse and keys, while the test frame records the commands, combo values and opened documents
 * that come back. Combos and the recent documents take their content from the frame's data holders
 * map. Nothing here creates a QApplication, so one must exist before the widget tests run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/ribbon/CHandlerKeeper.h"
#include "ui/ribbon/CQRRibbonProvider.h"
#include "ui/ribbon/CRBRibbonFiller.h"
#include "ui/ribbon/CRibbonBar.h"
#include "ui/ribbon/RibbonItems.h"
#include "ui/toolbars/CHolderCombo.h"
#include "ui/toolbars/CScaleHolderEx.h"

namespace qvtest {
namespace {

using nmQVUI::Ribbons::CRibbonNode;
using EKind = CRibbonNode::EKind;

// All nodes of a tree in document order.
void Flatten(CRibbonNode& node, std::vector<CRibbonNode*>& out)
{
    // The parent goes in before its children, which makes this document order. The check on
    // consecutive ids depends on it.
    out.push_back(&node);
    for (const auto& child : node.Children()) {
        Flatten(*child, out);
    }
}

std::vector<CRibbonNode*> NodesOf(CRibbonNode& root, EKind kind)
{
    // The pointers returned belong to the tree, so they are valid only as long as its root lives.
    std::vector<CRibbonNode*> all;
    Flatten(root, all);
    std::vector<CRibbonNode*> found;
    for (CRibbonNode* node : all) {
        if (node->GetKind() == kind) {
            found.push_back(node);
        }
    }
    return found;
}

// The reader's tables over a description given by the test.
class CTextRibbonFiller final : public nmQVUI::Ribbons::CRBRibbonFiller {
public:
    // The two leading bytes mark little-endian UTF-16, which suits the code units utf16() gives on
    // a little-endian machine. Passing false for bom leaves the same text without the mark.
    explicit CTextRibbonFiller(QString text, bool bom = true)
        : m_bytes(bom ? QByteArray("\xFF\xFE", 2) : QByteArray())
    {
        // The length is in bytes, two for each code unit. QByteArray copies them, so the text may
        // go afterwards.
        m_bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }

protected:
    // Reports success even for empty bytes, so a null tree from Fill() comes from its handling of
    // the content and not from a failed load.
    bool LoadResource(QByteArray& bytes) const override
    {
        bytes = m_bytes;
        return true;
    }

private:
    QByteArray m_bytes;
};

class CRibbonTestFrame final : public nmQVUI::IRibbonFrame,
                               public nmQVUI::ToolBar::IToolbarSink,
                               public nmQVUI::DataFilling::IRecentDocServer {
public:
    CRibbonTestFrame() : m_map(this, nullptr) {}
    nmQVUI::ToolBar::CDataHoldersMap* GetDataHoldersMap() override { return &m_map; }
    nmQVUI::ToolBar::IToolbarSink* GetToolbarSink() override { return this; }
    nmQVUI::DataFilling::IRecentDocServer* GetRecentDocServer() override { return this; }
    void OnRibbonCommand(int commandId) override { m_commands.push_back(commandId); }
    // The value comes first in the recorded pair and the command second, so {-2, 32782} means
    // value -2 sent by combo 32782.
    void OnToolbarComboCommand(int value, int commandId) override
    {
        m_combo.emplace_back(value, commandId);
    }
    int GetRecentFileCount() override { return int(m_recent.size()); }
    // An index out of range leaves the text as the caller passed it.
    void GetRecentFilePath(int index, QString& text) override
    {
        if (index >= 0 && index < int(m_recent.size())) {
            text = m_recent[size_t(index)];
        }
    }
    // Every call is recorded, even one with a bad index, which would add an empty path. The size
    // of m_opened therefore shows whether the map called at all.
    void OpenRecentFile(int index) override
    {
        QString path;
        GetRecentFilePath(index, path);
        m_opened.push_back(path);
    }

    // Declared first, so it is given the frame's address before the vectors below are constructed.
    // Its constructor must not ask the frame for recent files.
    nmQVUI::ToolBar::CReaderDataHoldersMap m_map;
    std::vector<int> m_commands;
    std::vector<std::pair<int, int>> m_combo;
    std::vector<QString> m_recent;
    std::vector<QString> m_opened;
};

TEST(RibbonFillers, TheTabPagesGiveTheirGroupsToolGroupsAndLabelsFreshIdsInDocumentOrder)
{
    nmQVUI::Ribbons::CRBRibbonFiller filler;
    std::unique_ptr<CRibbonNode> root = filler.Fill(nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetKind(), EKind::kTabPageCollection);
    EXPECT_EQ(root->m_selectedPage, 0);
    ASSERT_EQ(root->Children().size(), 2u);
    EXPECT_EQ(root->Child(0)->m_textInToolbar, QStringLiteral("Home"));
    EXPECT_EQ(root->Child(0)->m_keyTip, QStringLiteral("H"));
    EXPECT_EQ(root->Child(1)->m_textInToolbar, QStringLiteral("View"));

    std::vector<CRibbonNode*> all;
    Flatten(*root, all);
    std::vector<int> fresh;
    std::vector<EKind> kinds;
    for (CRibbonNode* node : all) {
        // These three kinds have no command of their own and get generated ids, so they are
        // collected apart from the buttons.
        if (node->GetKind() == EKind::kGroup || node->GetKind() == EKind::kToolGroup ||
            node->GetKind() == EKind::kLabel) {
            fresh.push_back(node->GetEffectiveId());
            kinds.push_back(node->GetKind());
        }
    }
    // The 8 groups, 2 tool groups and 3 labels counted below make up the 13.
    ASSERT_EQ(fresh.size(), 13u);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), EKind::kGroup), 8);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), EKind::kToolGroup), 2);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), EKind::kLabel), 3);
    for (size_t i = 1; i < fresh.size(); ++i) {
        // One counter serves all three kinds in document order, so the ids run on without a gap.
        EXPECT_EQ(fresh[i], fresh[0] + int(i));
    }
    EXPECT_GT(fresh[0], 62000);
    const std::unique_ptr<CRibbonNode> again = filler.Fill(nullptr);
    std::vector<CRibbonNode*> second;
    Flatten(*again, second);
    // A second Fill() on the same filler continues the counter instead of starting over: its first
    // group gets the id after the last one of the first tree.
    EXPECT_EQ(NodesOf(*again, EKind::kGroup).front()->GetEffectiveId(), fresh.back() + 1);

    nmQVUI::Ribbons::SRibbonGroupRecord group;
    EXPECT_TRUE(filler.LookupGroup(QStringLiteral("group3"), group));
    EXPECT_EQ(group.imageId, 60102);
    nmQVUI::Ribbons::RibbonButtonRecord button{7, 7, 7};
    // The lookup is case-sensitive, and on a miss it leaves the record as the caller filled it.
    EXPECT_FALSE(filler.LookupButton(QStringLiteral("Copy1"), button));
    EXPECT_EQ(button.commandId, 7);  // unchanged
    int command = 0;
    // Buttons and check boxes are looked up apart: copy1 is the id of a button and is not found
    // here.
    EXPECT_FALSE(filler.LookupCheckBox(QStringLiteral("copy1"), command));
}

TEST(RibbonFillers, MenuItemsTakeTheirKeyFromTheMarkerAndOnlyThePlaceholderIsHidden)
{
    nmQVUI::Ribbons::CRBRibbonFiller filler;
    std::unique_ptr<CRibbonNode> root = filler.Fill(nullptr);
    ASSERT_NE(root, nullptr);
    struct SCase {
        int command;
        const char* text;
        const char* key;
    };
    // The second case takes its key from a marker inside the word, "Copy Con&tents" giving t. The
    // third has no marker and falls back to its first letter.
    const SCase cases[] = {
        {32874, "All", "A"}, {32871, "Copy Contents", "t"}, {32996, "Switch window", "S"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.command);
        CRibbonNode* item = root->FindCommand(c.command);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetKind(), EKind::kCommand);
        EXPECT_EQ(item->m_textInToolbar, QString::fromUtf8(c.text));
        EXPECT_EQ(item->m_keyTip, QString::fromUtf8(c.key));
    }
    std::vector<CRibbonNode*> all;
    Flatten(*root, all);
    int hidden = 0;
    for (CRibbonNode* node : all) {
        if (node->HasFlag(CRibbonNode::kFlagHidden)) {
            ++hidden;
            // Only the placeholder for the window list may carry the hidden flag. Checking the id
            // inside the loop names the wrong node if another one has it.
            EXPECT_EQ(node->GetEffectiveId(), 32996);
        }
    }
    EXPECT_EQ(hidden, 1);

    // A marker counts only when a character other than a space follows it. In "Trail&" and "Gap&
    // x" the ampersand therefore stays in the text and the first letter is the key. A caption that
    // begins with a space and has no marker gets no key.
    const std::pair<const char*, std::pair<const char*, const char*>> splits[] = {
        {"&All", {"All", "A"}},
        {"Copy Con&tents", {"Copy Contents", "t"}},
        {"Switch window", {"Switch window", "S"}},
        {" Lead", {" Lead", ""}},
        {"Trail&", {"Trail&", "T"}},
        {"Gap& x", {"Gap& x", "G"}},
    };
    for (const auto& [caption, expected] : splits) {
        QString text;
        QString key;
        nmQVUI::Ribbons::XMLRibbonFiller::SplitMnemonic(QString::fromUtf8(caption), text, key);
        EXPECT_EQ(text, QString::fromUtf8(expected.first)) << caption;
        EXPECT_EQ(key, QString::fromUtf8(expected.second)) << caption;
    }
}

TEST(RibbonFillers, ButtonStylesCombosAndTheCopyMenuFollowTheTables)
{
    nmQVUI::Ribbons::CRBRibbonFiller filler;
    std::unique_ptr<CRibbonNode> root = filler.Fill(nullptr);
    ASSERT_NE(root, nullptr);
    struct SCase {
        int command;
        int level;
        int large;
        int small;
        uint32_t flags;
    };
    // A button at level 2 has its picture in the large slot and one at level 1 in the small slot;
    // -1 means no picture. 353 has neither.
    const SCase cases[] = {
        // copy1, style 5: its menu, and a menu item with a picture gives it 0x3
        {57634, 2, 60101, -1, CRibbonNode::kFlagSplitMenu | 0x3},
        {32778, 1, -1, 60111, 0x3},                                // zoomin, style 6
        {353, 1, -1, -1, CRibbonNode::kFlagSplitMenu},             // chdspftrs, style 4
        {32995, 2, 1078, -1, 0x20 | CRibbonNode::kFlagSplitMenu},  // WindowsSwitch, 21
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.command);
        CRibbonNode* button = root->FindCommand(c.command);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetLevel(), c.level);
        // The single rule packs the level above the low five bits: level 1 gives 32 | 10 = 42 and
        // level 2 gives 64 | 10 = 74.
        EXPECT_EQ(button->Rules(), std::vector<uint32_t>{uint32_t(c.level << 5 | 10)});
        EXPECT_EQ(button->m_largeImage, c.large);
        EXPECT_EQ(button->m_smallImage, c.small);
        EXPECT_EQ(button->GetFlags(), c.flags);
    }
    // Only the text field width differs between the combos; the drop-down width is 143 for all
    // three. The classic bars use other widths for the same commands.
    const std::tuple<int, int> combos[] = {{32785, 60}, {32782, 60}, {32800, 75}};
    for (const auto& [command, width] : combos) {
        CRibbonNode* combo = root->FindCommand(command);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetKind(), EKind::kCombo);
        EXPECT_TRUE(combo->HasFlag(CRibbonNode::kFlagReadOnly | CRibbonNode::kFlagResizable));
        EXPECT_EQ(combo->m_textFieldWidth, width);
        EXPECT_EQ(combo->m_dropDownWidth, 143);
        EXPECT_TRUE(combo->m_excludeFromQuickAccess);
    }
    CRibbonNode* copy = root->FindCommand(57634);
    ASSERT_EQ(copy->Children().size(), 2u);
    EXPECT_EQ(copy->Child(0)->m_smallImage, 60022);
    // The trailing space is part of the title and must survive reading.
    EXPECT_EQ(copy->Child(0)->m_screenTip->title, QStringLiteral("Copy "));
    EXPECT_EQ(copy->m_keyTip, QStringLiteral("CM"));
    // The caption is padded with three no-break spaces on either side, which must not be trimmed
    // like ordinary blanks.
    EXPECT_EQ(copy->m_textInToolbar, QStringLiteral("\u00A0\u00A0\u00A0Copy\u00A0\u00A0\u00A0"));
}

TEST(RibbonFillers, TheGrammarSkipsWhatItDoesNotKnowAndRefusesDamagedResources)
{
    // Of this group only the separator and find1 may become nodes. "Button" fails on its capital
    // letter, "nosuch" is in no table and takes its menu with it, the check box id is unknown, and
    // an unknown element such as custom is skipped with everything inside it.
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
        "<ribbons><ribbon><caption>P</caption><group id=\"group1\"><caption>G</caption>"
        "<separator/>"
        "<Button id=\"zoomin\"><caption>Skipped</caption></Button>"
        "<button id=\"nosuch\"><menu><menuitem id=\"copy\"/></menu></button>"
        "<button id=\"find1\"><caption>Find</caption>"
        "<tooltip><caption>T</caption></tooltip>"
        "<menu><menuitem id=\"find.next\"><caption>&amp;Next</caption></menuitem>"
        "<separator/></menu></button>"
        "<checkbox id=\"x\"><caption>c</caption></checkbox>"
        "<custom><button id=\"zoomout\"/></custom>"
        "</group></ribbon></ribbons>");
    CTextRibbonFiller filler(text);
    std::unique_ptr<CRibbonNode> root = filler.Fill(nullptr);
    ASSERT_NE(root, nullptr);
    CRibbonNode* group = root->Child(0)->Child(0);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Children().size(), 2u);  // the separator and Find
    EXPECT_EQ(group->Child(0)->GetKind(), EKind::kRibbonNode);
    // A separator has id 0 in both places, but its kind differs: a plain ribbon node in a group, a
    // command in a menu.
    EXPECT_EQ(group->Child(0)->GetEffectiveId(), 0);
    CRibbonNode* find = group->Child(1);
    EXPECT_EQ(find->GetEffectiveId(), 32787);
    ASSERT_EQ(find->Children().size(), 2u);
    EXPECT_EQ(find->Child(1)->GetKind(), EKind::kCommand);  // the menu's separator
    EXPECT_EQ(find->Child(1)->GetEffectiveId(), 0);
    ASSERT_NE(find->m_screenTip, nullptr);
    EXPECT_EQ(find->m_screenTip->title, QStringLiteral("T"));
    // A tooltip with nothing but a caption still makes a screen tip; the caption becomes the title
    // and the rest stays empty.
    EXPECT_TRUE(find->m_screenTip->body.isEmpty());
    EXPECT_FALSE(find->m_screenTip->hasSecondary);
    // None of the skipped buttons may turn up elsewhere in the tree, nor may the copy item from
    // the menu of the unknown button.
    EXPECT_EQ(root->FindCommand(32778), nullptr);
    EXPECT_EQ(root->FindCommand(57634), nullptr);
    EXPECT_EQ(root->FindCommand(32779), nullptr);

    // All three must give no tree at all rather than the part read so far.
    for (const auto& bad : {CTextRibbonFiller(QStringLiteral("<ribbons><ribbon>")),  // truncated
                            CTextRibbonFiller(text, false),  // no byte-order mark
                            CTextRibbonFiller(QString())}) {
        EXPECT_EQ(const_cast<CTextRibbonFiller&>(bad).Fill(nullptr), nullptr);
    }
    // Nesting deeper than any description is cut off, not followed.
    QString deep = QStringLiteral("<ribbons>");
    // Together with the one above this makes 10001 open elements and not one closing tag.
    for (int i = 0; i < 10000; ++i) {
        deep += QStringLiteral("<ribbons>");
    }
    CTextRibbonFiller deepFiller(deep);
    EXPECT_EQ(deepFiller.Fill(nullptr), nullptr);  // unbalanced: refused by the parser
}

TEST(RibbonFillers, TheFileMenuSendsItsCommandsWithTheirFlagsAndCaptions)
{
    nmQVUI::Ribbons::CFileMenuBtnItem filler;
    std::unique_ptr<CRibbonNode> root = filler.Fill(nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetKind(), EKind::kFileRoot);
    EXPECT_EQ(root->m_fileWidths[0], 250);
    EXPECT_EQ(root->m_keyTip, QStringLiteral("M"));
    ASSERT_EQ(root->Children().size(), 5u);
    CRibbonNode* saveAs = root->Child(1);
    CRibbonNode* print = root->Child(2);
    // The entry and the last item of its submenu share one command id, and print does the same
    // with its first item. The test therefore reaches them by position, as an id would not tell
    // them apart.
    EXPECT_EQ(saveAs->GetEffectiveId(), 57604);
    EXPECT_EQ(saveAs->Children().back()->GetEffectiveId(), 57604);  // saveas.all
    EXPECT_EQ(print->GetEffectiveId(), 57607);
    EXPECT_EQ(print->Child(0)->GetEffectiveId(), 57607);  // print.now
    EXPECT_EQ(saveAs->GetFlags(), 0x10000000u);
    // The submenu item has the flag of its parent plus one more bit, 0x08000000.
    EXPECT_EQ(saveAs->Child(0)->GetFlags(), 0x18000000u);
    EXPECT_EQ(saveAs->m_subMenuCaption, QStringLiteral("Save a copy of the document"));
    EXPECT_EQ(print->m_subMenuCaption, QStringLiteral("Preview and print the document"));
    // The menu text keeps its ampersand for Qt to turn into a mnemonic, unlike m_textInToolbar of
    // the ribbon's menu items, where it is split off.
    EXPECT_EQ(root->Child(0)->m_textInMenu, QStringLiteral("&Open"));
    EXPECT_EQ(root->Child(0)->m_largeImage, 60301);
}

TEST(RibbonFillers, TheOwnAreasHoldPrintAndAboutHelpAndTheWindowButtons)
{
    nmQVUI::Ribbons::CQuickAccessBtnItem quick;
    const std::unique_ptr<CRibbonNode> access = quick.Fill(nullptr);
    ASSERT_EQ(access->Children().size(), 1u);
    EXPECT_EQ(access->Child(0)->GetEffectiveId(), 57607);
    EXPECT_EQ(access->Child(0)->m_textInMenu, QStringLiteral("Print"));
    EXPECT_EQ(access->Child(0)->m_largeImage, 60117);

    nmQVUI::Ribbons::CRbnRightBtnItem right;
    const std::unique_ptr<CRibbonNode> area = right.Fill(nullptr);
    ASSERT_EQ(area->Children().size(), 3u);
    EXPECT_EQ(area->Child(0)->GetEffectiveId(), 57664);
    EXPECT_EQ(area->Child(0)->m_screenTip->title, QStringLiteral("About Quorvin Reader"));
    EXPECT_EQ(area->Child(1)->GetEffectiveId(), 32806);
    EXPECT_EQ(area->Child(1)->m_description, QStringLiteral("Get help using Quorvin Reader."));
    // About and Help have the same rules and are fixed at the small level. The third child holds
    // the window buttons and is checked by its kind instead.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(area->Child(size_t(i))->Rules(), (std::vector<uint32_t>{10, 0x8000}));
        EXPECT_EQ(area->Child(size_t(i))->GetLevel(), CRibbonNode::kLevelSmall);
    }
    EXPECT_EQ(area->Child(2)->GetKind(), EKind::kMdiRightButtons);
}

TEST(RibbonFillers, TheRecentDocumentsListTheFrameEntriesOnlyInTheFileMenu)
{
    CRibbonTestFrame frame;
    frame.m_recent = {"/a/one.qvx", "/d/two.qvxt", "/srv/share/three.qvml"};
    nmQVUI::ToolBar::IGalleryRibbonHandleBit* recent = frame.m_map.GetDefaultGalleryHandler();
    ASSERT_NE(recent, nullptr);
    QTreeWidget gallery;
    QMenu fileMenu;
    // This property tells the map that the gallery sits in the file menu. The popup at the end of
    // the test lacks it and gets no recent documents.
    fileMenu.setProperty("qvTrackFlags", 0x200000);
    frame.m_map.FillGallery(&gallery, &fileMenu, nullptr);
    ASSERT_EQ(gallery.topLevelItemCount(), 1);
    QTreeWidgetItem* group = gallery.topLevelItem(0);
    EXPECT_EQ(group->text(0), QStringLiteral("Recent Documents"));
    ASSERT_EQ(group->childCount(), 3);
    // A label is the position counted from 1, as a mnemonic, followed by the file name. The full
    // path goes into the tooltip.
    const char* labels[] = {"&1 one.qvx", "&2 two.qvxt", "&3 three.qvml"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group->child(i)->text(0), QString::fromUtf8(labels[i]));
        EXPECT_EQ(group->child(i)->toolTip(0), frame.m_recent[size_t(i)]);
    }
    // Role 0x0100 is Qt::UserRole, where the item keeps its index in the frame's list. The second
    // child gives 1, which opens "/d/two.qvxt".
    frame.m_map.OnGalleryItemClick(&gallery, &fileMenu, nullptr,
                                   group->child(1)->data(0, 0x0100).toInt());
    EXPECT_EQ(frame.m_opened, std::vector<QString>{"/d/two.qvxt"});
    // A negative index must be dropped before it reaches the frame, as OpenRecentFile() would
    // record even that call.
    frame.m_map.OnGalleryItemClick(&gallery, &fileMenu, nullptr, -1);
    EXPECT_EQ(frame.m_opened.size(), 1u);

    frame.m_recent.clear();
    frame.m_map.FillGallery(&gallery, &fileMenu, nullptr);
    // Filling again replaces the old content, so there is still one group. It stays when the list
    // is empty, just without children.
    ASSERT_EQ(gallery.topLevelItemCount(), 1);
    EXPECT_EQ(gallery.topLevelItem(0)->childCount(), 0);
    QTreeWidget other;
    QMenu popup;
    frame.m_map.FillGallery(&other, &popup, nullptr);
    EXPECT_EQ(other.topLevelItemCount(), 0);
}

// ---- The bar ----

class RibbonBarTest : public ::testing::Test {
protected:
    // The bar is finished before it is shown: first the excluded commands, then the holders for
    // the two zoom combos. No holder is made for 32800, which the combo test relies on.
    RibbonBarTest() : m_provider(&m_frame)
    {
        m_bar = nmQVUI::Ribbons::BuildRibbonBar(m_provider, 0, nullptr);
        for (const int id : {32923, 32928, 32929, 32837}) {
            m_bar->AddExcludedCommand(id);
        }
        m_frame.m_map.CreateHolder(m_bar.get(), 2, 32782);
        m_frame.m_map.CreateHolder(m_bar.get(), 3, 32785);
        m_bar->resize(1200, 160);
        m_bar->show();
        // Has to be an expectation, because the fatal assertions of googletest cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_bar.get()));
    }

    // The order of these members matters: the provider takes the frame's address, and the bar
    // built from them comes last so that it is destroyed first.
    CRibbonTestFrame m_frame;
    nmQVUI::Ribbons::CQRRibbonProvider m_provider;
    std::unique_ptr<nmQVUI::Ribbons::CRibbonBar> m_bar;
};

TEST_F(RibbonBarTest, TheBarShowsHomeFirstAndAClickSendsTheButtonsCommand)
{
    ASSERT_EQ(m_bar->GetTabBar()->count(), 2);
    EXPECT_EQ(m_bar->GetTabBar()->currentIndex(), 0);
    EXPECT_EQ(m_bar->GetTabBar()->tabText(0), QStringLiteral("Home"));
    // The zoom buttons are on the View page, and pending events are handled so that they are
    // visible before the click.
    m_bar->GetTabBar()->setCurrentIndex(1);
    QApplication::processEvents();
    auto* zoomIn = qobject_cast<QToolButton*>(m_bar->FindCommandWidget(32778));
    ASSERT_NE(zoomIn, nullptr);
    ASSERT_TRUE(zoomIn->isVisible());
    // The style follows the level in the tree: 32778 is small and has its text beside the icon,
    // while 32862 is large, with the text under a 32 by 32 picture.
    EXPECT_EQ(zoomIn->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_FALSE(zoomIn->icon().isNull());
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_EQ(m_frame.m_commands, std::vector<int>{32778});
    auto* zoom100 = qobject_cast<QToolButton*>(m_bar->FindCommandWidget(32862));
    ASSERT_NE(zoom100, nullptr);
    EXPECT_EQ(zoom100->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(zoom100->iconSize(), QSize(32, 32));

    // The quick access and right-hand areas, in their order.
    const auto quick = m_bar->GetQuickAccessArea()->findChildren<QToolButton*>();
    ASSERT_EQ(quick.size(), 1);
    EXPECT_EQ(quick[0]->objectName(), QStringLiteral("command57607"));
    const auto right = m_bar->GetRightArea()->findChildren<QToolButton*>();
    // Five buttons come from three nodes: About and Help take one each, which leaves three for the
    // window buttons.
    ASSERT_EQ(right.size(), 5);
    EXPECT_EQ(right[0]->objectName(), QStringLiteral("command57664"));
    EXPECT_EQ(right[1]->objectName(), QStringLiteral("command32806"));
    EXPECT_EQ(right[0]->toolButtonStyle(), Qt::ToolButtonIconOnly);

    for (const int id : {32923, 32928, 32929, 32837}) {
        // These are the ids the fixture excluded; a command that was not excluded is still
        // accepted.
        EXPECT_FALSE(m_bar->AcceptsCommandId(id));
    }
    EXPECT_TRUE(m_bar->AcceptsCommandId(32778));
    nmHandler::CHandlerKeeper keeper(nullptr);
    // Without a handler the keeper answers false to both calls, so the caller learns that nobody
    // took the command.
    EXPECT_FALSE(keeper.UpdateCommand(32778, nullptr));
    EXPECT_FALSE(keeper.ExecuteCommand(32778));
}

TEST_F(RibbonBarTest, TheCombosAskTheirHoldersAndAComboWithoutHolderAnswersNothing)
{
    m_bar->GetTabBar()->setCurrentIndex(1);
    auto* zoom = dynamic_cast<nmQVUI::ToolBar::CHolderCombo*>(m_bar->FindCommandWidget(32782));
    ASSERT_NE(zoom, nullptr);
    // The ribbon's zoom combo is read-only, whereas the classic bar's combo for the same command
    // can be edited.
    EXPECT_FALSE(zoom->isEditable());
    auto holder =
        std::dynamic_pointer_cast<nmQVUI::ToolBar::CScaleHolderEx>(m_frame.m_map.FindHolder(32782));
    ASSERT_NE(holder, nullptr);
    // The last argument is the current scale, and 0.5 is shown as "50 %". The combo shows it
    // without its list having been opened.
    holder->UpdateScales(0.1, 4.0, 0.5);
    EXPECT_EQ(zoom->ShownText(), QStringLiteral("50 %"));
    zoom->setFocus();
    // Alt+Down opens the drop-down list, which must then hold its eleven entries.
    QTest::keyClick(zoom, Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(zoom->count(), 11);
    QTest::keyClick(zoom->view(), Qt::Key_End);
    QTest::keyClick(zoom->view(), Qt::Key_Up);
    QTest::keyClick(zoom->view(), Qt::Key_Up);
    QTest::keyClick(zoom->view(), Qt::Key_Return);  // "Fit to Width"
    // "Fit to Width" is no scale, so it goes to the frame as the value -2. Moving through the list
    // sends nothing; only Return does.
    EXPECT_EQ(m_frame.m_combo, (std::vector<std::pair<int, int>>{{-2, 32782}}));

    CRibbonNode groups(EKind::kCombo, 32800);  // no holder made for it here
    QComboBox list;
    EXPECT_FALSE(m_bar->FillComboList(groups, list));
    EXPECT_EQ(m_bar->GetComboListSize(list, groups), QSize(0, 0));
    // The marker shows that GetComboText() leaves the caller's text alone when no holder answers.
    QString text = QStringLiteral("kept");
    m_bar->GetComboText(groups, text);
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_FALSE(m_bar->OnComboTextEntered(groups, QStringLiteral("5")));
}

TEST_F(RibbonBarTest, TheFileMenuListsItsEntriesAndTheRecentDocumentsEachTimeItOpens)
{
    QMenu* menu = m_bar->GetFileMenu();
    ASSERT_NE(menu, nullptr);
    m_frame.m_recent = {"/a/one.qvx"};
    // popup() returns at once, where exec() would block the test until the menu was closed.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(menu->isVisible());
    QTreeWidget* recent = m_bar->GetRecentGallery();
    ASSERT_EQ(recent->topLevelItemCount(), 1);
    EXPECT_EQ(recent->topLevelItem(0)->childCount(), 1);
    menu->close();
    m_frame.m_recent.push_back("/b/two.qvx");
    menu->popup(QPoint(0, 0));
    // The second opening reads the frame's list again and fills the same gallery widget, so the
    // pointer taken earlier is still good.
    EXPECT_EQ(recent->topLevelItem(0)->childCount(), 2);
    QTreeWidgetItem* second = recent->topLevelItem(0)->child(1);
    // Item views take mouse events on their viewport, and visualItemRect() is in the viewport's
    // coordinates too.
    QTest::mouseClick(recent->viewport(), Qt::LeftButton, {},
                      recent->visualItemRect(second).center());
    EXPECT_EQ(m_frame.m_opened, std::vector<QString>{"/b/two.qvx"});

    // Entries are found by object name, which is "command" and the id, or "menu" and the id for a
    // submenu.
    QAction* open = menu->findChild<QAction*>(QStringLiteral("command57601"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("&Open"));
    open->trigger();
    EXPECT_EQ(m_frame.m_commands.back(), 57601);
    QMenu* saveAs = menu->findChild<QMenu*>(QStringLiteral("menu57604"));
    ASSERT_NE(saveAs, nullptr);
    // The caption of a submenu is its first action, ahead of the real entries, so positions in the
    // menu are one higher than in the node tree.
    EXPECT_EQ(saveAs->actions().front()->text(), QStringLiteral("Save a copy of the document"));
}

}  // namespace
}  // namespace qvtest
