#pragma once

#include <QStyledItemDelegate>

namespace nmQVUI {

class CBoxStringDataSaver;

// Draws an entry of a script-aware box: the text on one line, 2 pixels from the left, in the
// font kept for the entry's key, highlighted when selected, with a focus rectangle on the
// selected entry (a combo box) or on the focused one (a list box).
class CScriptItemDelegate : public QStyledItemDelegate {
public:
    CScriptItemDelegate(CBoxStringDataSaver* saver, bool focusOnSelected, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CBoxStringDataSaver* m_saver;
    bool m_focusOnSelected;
};

}  // namespace nmQVUI
