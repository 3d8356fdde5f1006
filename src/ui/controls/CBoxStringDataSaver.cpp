/*
 * Keeps one code-page key per entry of a box, so that each entry can be drawn in a font that suits
 * its script. The box reports its changes through OnItemAdded and OnItemDeleted, or FollowModel
 * connects both to a Qt model's signals. Drawing goes from index to key to font through
 * GetItemFont. The keys are matched to entries by position alone, so a missed insertion or removal
 * would give the later entries their neighbours' fonts.
 */
#include "ui/controls/CBoxStringDataSaver.h"

#include <QAbstractItemModel>

namespace nmQVUI {

QFont* CBoxStringDataSaver::GetFontForCodePage(uint32_t codePages)
{
    const auto it = m_fonts.find(codePages);
    return it == m_fonts.end() ? nullptr : it->second.get();
}

bool CBoxStringDataSaver::OnItemAdded(int index, const QString& text)
{
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > GetKeyCount()) {
        return false;
    }
    const int32_t key = CodePageKeyOfText(text, m_fonts, m_catalogue);
    m_itemCodePages.insert(m_itemCodePages.begin() + index, key);
    return key != kNoCodePageKey;
}

void CBoxStringDataSaver::OnItemDeleted(int index)
{
    if (index < 0 || index >= GetKeyCount()) {
        return;
    }
    m_itemCodePages.erase(m_itemCodePages.begin() + index);
}

int32_t CBoxStringDataSaver::GetItemKey(int index) const
{
    if (index < 0 || index >= GetKeyCount()) {
        return kNoCodePageKey;
    }
    return m_itemCodePages[size_t(index)];
}

QFont* CBoxStringDataSaver::GetItemFont(int index)
{
    const int32_t key = GetItemKey(index);
    // The marker for no font has to be tested before the cast, since as an unsigned number it
    // would look like a code-page set.
    return key == kNoCodePageKey ? nullptr : GetFontForCodePage(uint32_t(key));
}

// Only later changes are followed: rows already in the model get no keys here, so the keys must
// match the rows at the time of the call. The connections hold this object and end with the
// context, so the context must not outlive it.
void CBoxStringDataSaver::FollowModel(QObject* context, QAbstractItemModel* model)
{
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context,
                     [this, model](const QModelIndex& parent, int first, int last) {
                         if (parent.isValid()) {
                             return;
                         }
                         // Ascending order keeps each index within the count: with 2 keys and new
                         // rows 2 to 4, the insertions go to 2, 3 and 4, each at the end.
                         for (int row = first; row <= last; ++row) {
                             OnItemAdded(row, model->index(row, 0).data().toString());
                         }
                     });
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, context,
                     [this](const QModelIndex& parent, int first, int last) {
                         if (parent.isValid()) {
                             return;
                         }
                         // Descending order keeps the remaining indexes right. Removing rows 1 and
                         // 2 of four erases 2, then 1; the other way round, the second step would
                         // erase the original row 3.
                         for (int row = last; row >= first; --row) {
                             OnItemDeleted(row);
                         }
                     });
    // A changed text may need another font.
    QObject::connect(model, &QAbstractItemModel::dataChanged, context,
                     [this, model](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         if (topLeft.parent().isValid()) {
                             return;
                         }
                         for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                             if (row < GetKeyCount()) {
                                 // Removing and adding at the same index works the key out again
                                 // and leaves the other keys in place.
                                 OnItemDeleted(row);
                                 OnItemAdded(row, model->index(row, 0).data().toString());
                             }
                         }
                     });
    QObject::connect(model, &QAbstractItemModel::modelReset, context, [this, model] {
        // After a reset no old position means anything, so the keys are rebuilt from the model;
        // the fonts in m_fonts stay.
        m_itemCodePages.clear();
        for (int row = 0; row < model->rowCount(); ++row) {
            OnItemAdded(row, model->index(row, 0).data().toString());
        }
    });
}

}  // namespace nmQVUI
