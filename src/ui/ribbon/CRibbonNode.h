#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace nmQVUI::Ribbons {

// A screen tip: a title, a body, an optional picture and secondary text.
struct SScreenTip {
    QString title;
    QString body;
    QString secondary;
    int pictureId = -1;
    bool hasSecondary = false;
};

// One node of the ribbon's command tree: the tab pages, groups, buttons, menus, combos and
// labels, the file menu and the quick access and right-hand areas. The bar builds its widgets
// from this tree.
class CRibbonNode {
public:
    enum class EKind {
        kCommand,     // a plain command (a menu item, a menu separator, a placeholder)
        kRibbonNode,  // a button, a group separator, a file-menu entry
        kTabPageCollection,
        kTabPage,
        kGroup,
        kToolGroup,
        kLabel,
        kCombo,
        kLauncher,
        kGallery,
        kFileRoot,
        kQuickAccess,
        kRightButtons,
        kMdiRightButtons,
        kRoot,
    };

    // Node flags.
    static constexpr uint32_t kFlagPictureBeside = 0x3;
    static constexpr uint32_t kFlagCustomPopup = 0x4;
    static constexpr uint32_t kFlagMenuOnly = 0x8;  // the whole button opens its menu
    static constexpr uint32_t kFlagLargeStyle = 0x20;
    static constexpr uint32_t kFlagSplitMenu = 0x40;  // a button with a menu arrow
    static constexpr uint32_t kFlagHidden = 0x400;
    static constexpr uint32_t kFlagReadOnly = 0x800;
    static constexpr uint32_t kFlagResizable = 0x2000;
    static constexpr uint32_t kFlagCheckBox = 0x2000000;
    static constexpr uint32_t kFlagGallerySecond = 0x4000000;
    static constexpr uint32_t kFlagFileEntry = 0x10000000;
    static constexpr uint32_t kFlagFileSubEntry = 0x18000000;
    // Presentation levels of a layout rule.
    static constexpr int kLevelSmall = 0;
    static constexpr int kLevelNormal = 1;
    static constexpr int kLevelLarge = 2;
    static constexpr int kLevelShift = 5;
    static constexpr uint32_t kStageMask = 0x1F;

    explicit CRibbonNode(EKind kind, int commandId = 0) : m_kind(kind) { SetCommandId(commandId); }

    EKind GetKind() const { return m_kind; }
    // Sets the basic and effective id; 0 for one of the two stands for the other.
    void SetCommandIds(int basic, int effective)
    {
        m_basicId = basic != 0 ? basic : effective;
        m_effectiveId = effective != 0 ? effective : basic;
    }
    void SetCommandId(int id) { SetCommandIds(id, id); }
    int GetBasicId() const { return m_basicId; }
    int GetEffectiveId() const { return m_effectiveId; }

    void ModifyFlags(uint32_t add, uint32_t remove = 0) { m_flags = (m_flags & ~remove) | add; }
    uint32_t GetFlags() const { return m_flags; }
    bool HasFlag(uint32_t flag) const { return (m_flags & flag) == flag; }
    void ModifyFlags2(uint32_t add) { m_flags2 |= add; }
    uint32_t GetFlags2() const { return m_flags2; }

    // Appends the child at the end; the node owns it. Answers the child.
    CRibbonNode* InsertNode(std::unique_ptr<CRibbonNode> child);
    const std::vector<std::unique_ptr<CRibbonNode>>& Children() const { return m_children; }
    CRibbonNode* Child(size_t index) const
    {
        return index < m_children.size() ? m_children[index].get() : nullptr;
    }
    // The first node of the subtree (this one included) with the effective id; null for none.
    CRibbonNode* FindCommand(int commandId);

    // The presentation level of the rules: the first rule's, normal without rules.
    int GetLevel() const;
    std::vector<uint32_t>& Rules() { return m_rules; }
    const std::vector<uint32_t>& Rules() const { return m_rules; }
    // Removes the rules of the level.
    void RemoveRulesOfLevel(int level);
    static uint32_t MakeRule(int level, int stage)
    {
        return (uint32_t(level) << kLevelShift) | (uint32_t(stage) & kStageMask);
    }

    QString m_textInToolbar;
    QString m_textInMenu;
    QString m_keyTip;
    QString m_description;
    QString m_subMenuCaption;
    std::unique_ptr<SScreenTip> m_screenTip;
    int m_largeImage = -1;
    int m_smallImage = -1;
    int m_textFieldWidth = 100;
    int m_dropDownWidth = -2;
    int m_dropDownHeight = 250;
    // The command is kept out of the quick access toolbar's customization.
    bool m_excludeFromQuickAccess = false;
    // A tab page collection's selected page; the file node's first two widths.
    int m_selectedPage = -1;
    int m_fileWidths[3] = {350, 350, 350};
    int m_gallerySize = 0;
    // Fixed presentation levels (minimum, current, maximum); -1 follows the rules.
    int m_fixedLevel = -1;

private:
    EKind m_kind;
    int m_basicId = 0;
    int m_effectiveId = 0;
    uint32_t m_flags = 0;
    uint32_t m_flags2 = 0;
    std::vector<uint32_t> m_rules;
    std::vector<std::unique_ptr<CRibbonNode>> m_children;
};

}  // namespace nmQVUI::Ribbons
