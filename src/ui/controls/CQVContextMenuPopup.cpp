/*
 * Builds a menu from a table of entries and hands the chosen command to a handler. Each command's
 * id is stored as a property on its action, and lookup, removal and marking find items by that id
 * or by position. A choice is posted to the owner's event queue, so the handler runs after the
 * popup's own code has returned.
 */
#include "ui/controls/CQVContextMenuPopup.h"

#include <QActionGroup>
#include <QCoreApplication>

namespace nmQVUI {

namespace {

// Texts of menu descriptions are translated in this context.
constexpr char kMenuContext[] = "ContextMenu";
// Where an item keeps its command id.
constexpr char kCommandProperty[] = "qvCommandId";

}  // namespace

CQVContextMenuPopup::CQVContextMenuPopup(QWidget* parent) : QMenu(parent) {}

bool CQVContextMenuPopup::LoadForWindow(QWidget* owner, std::span<const SQVMenuEntry> entries)
{
    if (owner == nullptr) {
        return false;
    }
    m_owner = owner;
    clear();
    for (const SQVMenuEntry& entry : entries) {
        // A missing text also makes a separator, whatever the command id.
        if (entry.commandId == kSeparatorCommand || entry.text == nullptr) {
            addSeparator();
            continue;
        }
        QAction* action = addAction(QCoreApplication::translate(kMenuContext, entry.text));
        const int id = entry.commandId;
        action->setObjectName(QStringLiteral("id%1").arg(id));
        action->setProperty(kCommandProperty, id);
        connect(action, &QAction::triggered, this, [this, id] {
            // Read when the item is chosen, so the handler may be set after loading.
            if (!m_onCommand) {
                return;
            }
            // Queued, so that the popup has closed before the command runs.
            auto handler = m_onCommand;
            // The handler is captured by copy because the popup may be gone by then; if the
            // receiver is destroyed first, Qt drops the call.
            QMetaObject::invokeMethod(
                m_owner ? m_owner.data() : static_cast<QObject*>(this),
                [handler, id] { handler(id); }, Qt::QueuedConnection);
        });
    }
    return true;
}

int CQVContextMenuPopup::CommandOf(const QAction* action)
{
    if (action == nullptr || action->isSeparator()) {
        return kSeparatorCommand;
    }
    bool ok = false;
    const int id = action->property(kCommandProperty).toInt(&ok);
    return ok ? id : kSeparatorCommand;
}

// Separators count as positions: with command 10, a separator and command 20, command 20 is at 2.
int CQVContextMenuPopup::FindCommandPosition(int commandId) const
{
    const QList<QAction*> items = actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i]->isSeparator() && CommandOf(items[i]) == commandId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QAction* CQVContextMenuPopup::FindCommand(int commandId) const
{
    const int position = FindCommandPosition(commandId);
    return position < 0 ? nullptr : actions().at(position);
}

QAction* CQVContextMenuPopup::ItemAt(int idOrPosition, bool byCommand) const
{
    if (byCommand) {
        return FindCommand(idOrPosition);
    }
    const QList<QAction*> items = actions();
    if (idOrPosition < 0 || idOrPosition >= items.size()) {
        return nullptr;
    }
    return items.at(idOrPosition);
}

bool CQVContextMenuPopup::RemoveItem(int idOrPosition, bool byCommand)
{
    QAction* action = ItemAt(idOrPosition, byCommand);
    if (action == nullptr) {
        return false;
    }
    removeAction(action);
    // removeAction only takes the item out of the menu; just the actions the menu owns are
    // deleted.
    if (action->parent() == this) {
        delete action;
    }
    return true;
}

void CQVContextMenuPopup::SetItemMark(int idOrPosition, bool on, bool radio, bool byCommand)
{
    QAction* action = ItemAt(idOrPosition, byCommand);
    if (action == nullptr || action->isSeparator()) {
        return;
    }
    action->setCheckable(true);
    if (radio) {
        // A radio mark is the exclusive kind of check: drawn as a dot by the style.
        auto* group = action->actionGroup();
        if (group == nullptr) {
            // The new group holds this item alone, so marking it does not clear the marks of other
            // items; an existing group is kept.
            group = new QActionGroup(this);
            group->setExclusive(true);
            group->addAction(action);
        }
    }
    action->setChecked(on);
}

}  // namespace nmQVUI
