/*
 * Checks which entries ywx::PruneContextMenu leaves in a menu and what it returns. The cases
 * describe menus as nested SPruneEntry values; FillPruneMenu turns them into a real QMenu, the
 * call under test prunes that menu in place, and PrunedShape flattens the remainder into ids for
 * comparison. The QMenu is built afresh for each case, so no case sees another's removals.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <memory>
#include <vector>

#include "WidgetTestApp.h"
#include "panels/subcharts/PruneContextMenu.h"

namespace {

// One menu entry: a command id (enabled or not), a separator (id 0) or a submenu.
struct SPruneEntry {
    SPruneEntry(int id, bool enabled = true, std::vector<SPruneEntry> submenu = {})
        : id(id), enabled(enabled), submenu(std::move(submenu))
    {
    }
    int id;
    bool enabled;
    std::vector<SPruneEntry> submenu;
};

void FillPruneMenu(QMenu& menu, const std::vector<SPruneEntry>& entries)
{
    for (const SPruneEntry& entry : entries) {
        // Submenus are recognised before separators because the cases give them id 0 too: {0,
        // true, {{5, false}}} is a submenu holding a disabled 5, not a separator.
        if (!entry.submenu.empty()) {
            QMenu* sub = menu.addMenu(QStringLiteral("sub"));
            FillPruneMenu(*sub, entry.submenu);
        } else if (entry.id == 0) {
            menu.addSeparator();
        } else {
            QAction* action = menu.addAction(QString::number(entry.id));
            action->setData(entry.id);
            action->setEnabled(entry.enabled);
        }
    }
}

// The menu as ids, 0 for a separator and -1 for a submenu.
std::vector<int> PrunedShape(const QMenu& menu)
{
    std::vector<int> shape;
    for (QAction* action : menu.actions()) {
        // Reads the top level only, so a submenu shows as -1 whatever it still holds.
        shape.push_back(action->isSeparator() ? 0 : (action->menu() ? -1 : action->data().toInt()));
    }
    return shape;
}

TEST(PruneContextMenuTest, SeparatorsAndDisabledCommands)
{
    qvtest::EnsureWidgetTestApp();
    struct SCase {
        const char* name;
        std::vector<SPruneEntry> entries;
        std::vector<int> keep;
        std::vector<int> shape;
        bool remains;
    };
    // In the second case the disabled 1 goes, which would leave its separator in front, so that
    // goes too and only 2 remains; a separator that was first from the start stays.
    const SCase cases[] = {
        {"separator after a kept separator", {{1}, {0}, {0}, {2}}, {}, {1, 0, 2}, true},
        {"separator after a removed first command",
         {{1, false}, {0}, {2}},
         {},
         {2},
         true},
        {"a leading separator stays", {{0}, {2}}, {}, {0, 2}, true},
        {"trailing separator", {{1}, {0}, {2, false}}, {}, {1}, true},
        {"disabled but kept", {{1, false}, {0}, {2}}, {1}, {1, 0, 2}, true},
        {"everything disabled", {{1, false}, {0}, {2, false}}, {}, {}, false},
        {"empty submenu goes", {{1}, {0, true, {{5, false}}}, {2}}, {}, {1, 2}, true},
        {"submenu pruned with the list", {{0, true, {{5, false}, {6}}}}, {5}, {-1}, true},
    };
    for (const SCase& c : cases) {
        QMenu menu;
        FillPruneMenu(menu, c.entries);
        EXPECT_EQ(ywx::PruneContextMenu(&menu, c.keep), c.remains) << c.name;
        EXPECT_EQ(PrunedShape(menu), c.shape) << c.name;
    }
    // A missing menu counts as not empty.
    EXPECT_TRUE(ywx::PruneContextMenu(nullptr));
}

}  // namespace
