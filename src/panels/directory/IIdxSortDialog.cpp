/*
 * Holds one program-wide Sort dialog pointer, null until set; a later registration replaces the
 * earlier one.
 */
#include "panels/directory/IIdxSortDialog.h"

namespace ywx {

namespace {

IIdxSortDialog*& SortDialog()
{
    static IIdxSortDialog* dialog = nullptr;
    return dialog;
}

}  // namespace

void SetIdxSortDialog(IIdxSortDialog* dialog)
{
    SortDialog() = dialog;
}

IIdxSortDialog* GetIdxSortDialog()
{
    return SortDialog();
}

}  // namespace ywx
