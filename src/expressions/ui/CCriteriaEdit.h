#pragma once

#include <QComboBox>

#include "expressions/ui/CriteriaValue.h"

class QStringListModel;

namespace ywx {

// The contents box of a condition row: an editable combo box whose list offers the values the
// row's field has in the project, smallest first. What the user typed survives a refill of the
// list and a resize, and Ctrl+C and Ctrl+V always copy and paste the box's own text.
class CCriteriaEdit : public QComboBox {
public:
    explicit CCriteriaEdit(QWidget* parent = nullptr);
    ~CCriteriaEdit() override;

    // Empties the values and the list; the typed text stays.
    void ClearValues();
    // Rebuilds the list from the values in one reset; the typed text stays.
    void ShowValues();
    // Takes a copy of the values (one of each equal pair) and shows them.
    void SetValues(const CriteriaValueSet& values);

    const CriteriaValueSet& Values() const { return m_values; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Puts the kept text back without selecting it.
    void RestoreKeptText();

    CriteriaValueSet m_values;
    QString m_keptText;
    QStringListModel* m_listModel;
};

}  // namespace ywx
