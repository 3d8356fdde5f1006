/*
 * Prunes a menu in one forward pass that remembers what kind of entry was kept last, working
 * through submenus by recursion, and then trims the end.
 */
#include "panels/subcharts/PruneContextMenu.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

namespace ywx {

namespace {

enum class ELastKept { kNone, kSeparator, kItem };

bool Keeps(const std::vector<int>& keep, const QAction* action)
{
    // An action without a numeric id fails the conversion, so it is not mistaken for id 0.
    bool ok = false;
    const int id = action->data().toInt(&ok);
    return ok && std::find(keep.begin(), keep.end(), id) != keep.end();
}

}  // namespace

bool PruneContextMenu(QMenu* menu, const std::vector<int>& keep)
{
    if (!menu) {
        return true;
    }
    ELastKept lastKept = ELastKept::kNone;
    bool removedBeforeAnyKept = false;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            // If nothing was removed above it, a separator at the very top stays.
            const bool drop = lastKept == ELastKept::kSeparator ||
                              (lastKept == ELastKept::kNone && removedBeforeAnyKept);
            if (drop) {
                menu->removeAction(action);
            } else {
                lastKept = ELastKept::kSeparator;
            }
            continue;
        }
        bool remove = false;
        if (QMenu* submenu = action->menu()) {
            // A submenu is judged by what is left in it; its own enabled state and id are not
            // looked at.
            remove = !PruneContextMenu(submenu, keep);
        } else {
            remove = !action->isEnabled() && !Keeps(keep, action);
        }
        if (remove) {
            menu->removeAction(action);
            if (lastKept == ELastKept::kNone) {
                removedBeforeAnyKept = true;
            }
        } else {
            lastKept = ELastKept::kItem;
        }
    }
    const QList<QAction*> left = menu->actions();
    // One removal is enough, because the loop leaves no two separators in a row.
    if (!left.isEmpty() && left.back()->isSeparator()) {
        menu->removeAction(left.back());
    }
    return !menu->actions().isEmpty();
}

}  // namespace ywx
