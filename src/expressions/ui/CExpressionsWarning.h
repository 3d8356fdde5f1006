#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "ui/dialogs/CQVDialog.h"

class QTreeWidget;

namespace ywx {

// Lists the uses of what is about to go and asks whether to go on: OK or Cancel.
class CExpressionsWarning : public CQVDialog {
public:
    // One line of the warning.
    struct CheckResult {
        QString text;
        int32_t flag = 0;  // not read
    };

    // The lines stay the caller's and must outlive the dialog.
    CExpressionsWarning(const std::vector<CheckResult>* lines, QWidget* parent);

    QTreeWidget* ItemList() const { return m_list; }

protected:
    void OnInitDialog() override;

private:
    const std::vector<CheckResult>* m_lines;
    QTreeWidget* m_list;
};

}  // namespace ywx
