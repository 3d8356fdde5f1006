#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace ywx {

// One key of a row sort: a field name as offered and its direction.
struct SIdxSortField {
    QString name;
    bool ascending = true;
};

// The Sort dialog the Directory grid runs: offered the field names and up to three keys to
// start from, it answers false on Cancel, else the keys chosen, in order. The data export
// registers it; without one the grid's Sort command is disabled.
class IIdxSortDialog {
public:
    virtual ~IIdxSortDialog() = default;
    virtual bool Run(QWidget* parent, const QStringList& fields,
                     std::vector<SIdxSortField>& keys) = 0;
};

// Not owned; null to remove.
void SetIdxSortDialog(IIdxSortDialog* dialog);
IIdxSortDialog* GetIdxSortDialog();

}  // namespace ywx
