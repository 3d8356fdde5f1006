#pragma once

#include <QComboBox>
#include <cstdint>

namespace ywx {

class CDefineConstantTbl;

// The type cell of a row of the constants grid: a drop-down list of the four constant types,
// each item carrying its type word as item data. Choosing an item retypes the row.
class CDefineConstantComboBox : public QComboBox {
public:
    CDefineConstantComboBox(CDefineConstantTbl* grid, int row, QWidget* parent);

    // Selects the first item whose type word is typeWord; false, with no item selected, when
    // none is.
    bool SelectByData(uint32_t typeWord);

    int Row() const { return m_row; }
    void SetRow(int row) { m_row = row; }

private:
    void OnItemSelected(int index);

    CDefineConstantTbl* m_grid;
    int m_row;
};

}  // namespace ywx
