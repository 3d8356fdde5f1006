#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/XPtr.h"
#include "ui/dialogs/CQVDialog.h"

class QComboBox;
class QTableWidget;

namespace ywx {

class XProject;

// "Identify Fields": a grid of the standard fields, each with a drop-down list of the project's
// fields that suit it, showing the current identification. A field chosen in one row is greyed
// out in the others. After OK the result is the list of (standard index, field id) pairs.
class CIdentifyFieldsDlg : public CQVDialog {
public:
    CIdentifyFieldsDlg(XProject* project, QWidget* parent = nullptr);

    QTableWidget* Grid() const { return m_grid; }
    // The drop-down list of a row of the grid.
    QComboBox* ChoiceAt(int row) const;
    // After OK; (0, -1) alone when no row gave a pair.
    const std::vector<std::pair<int32_t, int32_t>>& GetIdentifiedFields() const { return m_result; }

    void accept() override;

protected:
    void OnInitControls() override;

private:
    void FillIdentifyFieldsGrid();
    void RefreshIdentifyChoices();
    void ReadIdentifiedFields();

    XPtr<XProject> m_project;
    QTableWidget* m_grid;
    QHash<QString, int32_t> m_idOfName;
    std::vector<std::pair<int32_t, int32_t>> m_result;
};

}  // namespace ywx
