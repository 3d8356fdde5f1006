/*
 * Supplies two trees that choose a font for each item, both through the ItemFont hook. The first
 * derives a code-page set from the item's text and remembers it under a number stored in the item;
 * model signals remove records when items go or change, and the next paint works them out again.
 * The second keeps no such records: it stores a key in each item and asks a font provider with
 * that key and its own.
 */
#include "ui/controls/CCustomUnicodeTreeCtrl.h"

#include <QAbstractItemModel>
#include <vector>

namespace nmQVUI {

namespace {
// Qt::UserRole itself holds the parameter passed to the hooks, so these keys are kept in roles
// well away from it.
constexpr int kRecordKeyRole = Qt::UserRole + 0x100;
constexpr int kProviderKeyRole = Qt::UserRole + 0x101;
}  // namespace

CCustomUnicodeTreeCtrl::CCustomUnicodeTreeCtrl(QWidget* parent) : CCustomDrawTreeCtrl(parent)
{
    // Every way of removing items goes through the model, so the records follow them all.
    QObject::connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
                     [this](const QModelIndex& parentIndex, int first, int last) {
                         // Top-level rows come with an invalid parent index and have to be looked
                         // up on the tree itself.
                         QTreeWidgetItem* parentItem =
                             parentIndex.isValid() ? itemFromIndex(parentIndex) : nullptr;
                         // The range includes its last row. The signal comes before the removal,
                         // so the items can still be reached here.
                         for (int row = first; row <= last; ++row) {
                             ForgetItem(parentItem ? parentItem->child(row) : topLevelItem(row));
                         }
                     });
    // A reset does not announce its rows one by one, so the whole map is emptied.
    QObject::connect(model(), &QAbstractItemModel::modelAboutToBeReset, this,
                     [this] { m_itemCodePages.clear(); });
    // A new text may need another font.
    QObject::connect(model(), &QAbstractItemModel::dataChanged, this,
                     [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         if (topLeft.parent() != bottomRight.parent()) {
                             return;
                         }
                         for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                             // Column 0 holds both the text that decides the font and the record
                             // key, whichever column changed.
                             QTreeWidgetItem* item = itemFromIndex(topLeft.sibling(row, 0));
                             if (item) {
                                 m_itemCodePages.remove(RecordKeyOf(item, false));
                             }
                         }
                     });
}

CCustomUnicodeTreeCtrl::~CCustomUnicodeTreeCtrl()
{
    // The model goes with the tree's children, after the records: it must not reach them.
    QObject::disconnect(model(), nullptr, this, nullptr);
}

// Returns the item's number, where 0 means it has none yet, and gives out a new one if make is
// set. A number from a counter, unlike the item's address, cannot turn up again when memory is
// reused for a later item.
quint64 CCustomUnicodeTreeCtrl::RecordKeyOf(QTreeWidgetItem* item, bool make)
{
    quint64 key = item->data(0, kRecordKeyRole).toULongLong();
    if (key == 0 && make) {
        key = m_nextKey++;
        // ItemFont gets here during painting. Unblocked, the write would emit dataChanged, which
        // reports a change to listeners and asks for another repaint.
        const QSignalBlocker blocker(model());
        item->setData(0, kRecordKeyRole, key);
    }
    return key;
}

// The removal signal names just the top of a removed subtree, so its descendants are walked here.
// A list of pending items replaces recursion, which keeps deep trees off the call stack. A null
// item does nothing.
void CCustomUnicodeTreeCtrl::ForgetItem(QTreeWidgetItem* item)
{
    std::vector<QTreeWidgetItem*> pending;
    if (item) {
        pending.push_back(item);
    }
    while (!pending.empty()) {
        QTreeWidgetItem* next = pending.back();
        pending.pop_back();
        m_itemCodePages.remove(RecordKeyOf(next, false));
        for (int i = 0; i < next->childCount(); ++i) {
            pending.push_back(next->child(i));
        }
    }
}

const QFont* CCustomUnicodeTreeCtrl::ItemFont(QTreeWidgetItem* item, uint32_t /*state*/,
                                              uint32_t /*param*/)
{
    if (!item) {
        return nullptr;
    }
    const quint64 key = RecordKeyOf(item, true);
    const auto it = m_itemCodePages.constFind(key);
    if (it != m_itemCodePages.constEnd()) {
        return FontOfKey(m_fonts, it.value());
    }
    const int32_t set = CodePageKeyOfText(item->text(0), m_fonts, m_catalogue);
    // The result is stored even when it is kNoCodePageKey, so plain texts are not examined again
    // at each paint.
    m_itemCodePages.insert(key, set);
    return FontOfKey(m_fonts, set);
}

CCPHolderCustomTreeCtrl::CCPHolderCustomTreeCtrl(ITreeFontProvider* provider, int providerKey,
                                                 QWidget* parent)
    : CCustomDrawTreeCtrl(parent), m_provider(provider), m_providerKey(providerKey)
{
}

QTreeWidgetItem* CCPHolderCustomTreeCtrl::InsertItem(const QString& text, QTreeWidgetItem* parent,
                                                     QTreeWidgetItem* after, int itemKey)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    // Stored before the item joins the tree, so the first paint finds it. A negative key stores
    // nothing, and the item keeps the tree's own font.
    if (itemKey >= 0) {
        item->setData(0, kProviderKeyRole, itemKey);
    }
    if (parent) {
        // Without a sibling to follow, the item goes first. After a sibling at place 2 it gets
        // place 3; if that sibling belongs elsewhere, indexOfChild gives -1 and the item goes
        // first too.
        const int index = after ? parent->indexOfChild(after) + 1 : 0;
        parent->insertChild(std::max(index, 0), item);
    } else {
        const int index = after ? indexOfTopLevelItem(after) + 1 : 0;
        insertTopLevelItem(std::max(index, 0), item);
    }
    return item;
}

const QFont* CCPHolderCustomTreeCtrl::ItemFont(QTreeWidgetItem* item, uint32_t state,
                                               uint32_t param)
{
    if (const QFont* base = CCustomDrawTreeCtrl::ItemFont(item, state, param)) {
        return base;
    }
    if (!item || !m_provider || m_providerKey < 0) {
        return nullptr;
    }
    const QVariant key = item->data(0, kProviderKeyRole);
    // Validity is tested rather than the value, because 0 is a usable key.
    if (!key.isValid()) {
        return nullptr;
    }
    const QFont* font = nullptr;
    // Any result other than 0 counts as failure, and whatever was put in font is then ignored.
    if (m_provider->GetFont(m_providerKey, key.toInt(), font) != 0) {
        return nullptr;
    }
    return font;
}

}  // namespace nmQVUI
