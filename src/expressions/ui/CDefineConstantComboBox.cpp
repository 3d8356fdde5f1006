/*
 * Fills a drop-down with the four constant types and passes the user's choice to the grid, with
 * the type word travelling as item data. Setting the selection from code does not emit activated,
 * so a grid refill that calls SelectByData does not come back as a retyping.
 */
#include "expressions/ui/CDefineConstantComboBox.h"

#include "expressions/ui/CDefineConstantTbl.h"
#include "styles/StyleKindNames.h"

namespace ywx {

namespace {

// The field types whose names the items show, and the constant type word of each.
struct STypeItem {
    uint32_t fieldType;
    bool shortName;
    uint32_t typeWord;
};

// The order here is the order of the list; SelectByData matches the word, not the position.
constexpr STypeItem kTypeItems[] = {
    {0x101, true, CDefineConstantTbl::kTypeText},
    {0x806, false, CDefineConstantTbl::kTypeDate},
    {0x904, false, CDefineConstantTbl::kTypeNumber},
    {0x20B03, false, CDefineConstantTbl::kTypePercentage},
};

}  // namespace

CDefineConstantComboBox::CDefineConstantComboBox(CDefineConstantTbl* grid, int row, QWidget* parent)
    : QComboBox(parent), m_grid(grid), m_row(row)
{
    for (const STypeItem& item : kTypeItems) {
        addItem(GetFieldTypeName(item.fieldType, item.shortName), QVariant(item.typeWord));
    }
    connect(this, &QComboBox::activated, this, &CDefineConstantComboBox::OnItemSelected);
}

bool CDefineConstantComboBox::SelectByData(uint32_t typeWord)
{
    const int index = findData(QVariant(typeWord));
    setCurrentIndex(index);
    return index >= 0;
}

void CDefineConstantComboBox::OnItemSelected(int index)
{
    if (m_grid == nullptr || index < 0) {
        return;
    }
    m_grid->OnTypeChanged(m_row, itemData(index).toUInt());
}

}  // namespace ywx
