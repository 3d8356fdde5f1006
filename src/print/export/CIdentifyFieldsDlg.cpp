/*
 * Lets the user match the standard fields to the project's own fields in a two-column grid, with
 * one combo box per standard field. FillIdentifyFieldsGrid builds the rows and preselects what
 * nmIdentify::IdentifyFields finds. Each change of a choice runs RefreshIdentifyChoices, which
 * keeps a project field from being picked in two rows. On OK, accept turns the chosen names back
 * into ids through m_idOfName and leaves the pairs in m_result.
 */
#include "print/export/CIdentifyFieldsDlg.h"

#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/FormulaChecks.h"
#include "definitions/XChFieldDef.h"
#include "print/export/FieldIdentification.h"
#include "util/StringTable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace ywx {

namespace {

constexpr int kStrQuorvinField = 12474;
constexpr int kStrUserField = 12475;
constexpr int kStrUnmapped = 12476;
constexpr int kColumnMargin = 20;

// The entry that names no field.
QString NoFieldText()
{
    // A blank rather than an empty string, because a combo box with nothing selected also reports
    // an empty text and ReadIdentifiedFields skips such rows.
    return QStringLiteral(" ");
}

}  // namespace

CIdentifyFieldsDlg::CIdentifyFieldsDlg(XProject* project, QWidget* parent)
    : CQVDialog(parent), m_project(project), m_grid(new QTableWidget(this))
{
    setWindowTitle(QStringLiteral("Identify Fields"));
    auto* layout = new QVBoxLayout(this);
    auto* text =
        new QLabel(QStringLiteral("You can map fields to Quorvin predefined fields for use "
                                  "in Track Changes, View Templates and Predefined "
                                  "Reports."),
                   this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(m_grid, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(480, 520);
}

QComboBox* CIdentifyFieldsDlg::ChoiceAt(int row) const
{
    return qobject_cast<QComboBox*>(m_grid->cellWidget(row, 1));
}

void CIdentifyFieldsDlg::OnInitControls()
{
    FillIdentifyFieldsGrid();
    if (m_grid->rowCount() > 0) {
        m_grid->setCurrentCell(0, 0);
    }
    m_grid->setFocus();
}

void CIdentifyFieldsDlg::FillIdentifyFieldsGrid()
{
    nmIdentify::CIdentification identified;
    nmIdentify::IdentifyFields(m_project.Get(), identified);

    struct SField {
        XPtr<XChFieldDef> definition;
        QString name;
    };
    std::vector<SField> fields;
    QHash<int32_t, QString> nameOfId;
    m_idOfName.clear();
    XPtr<XIterator> it;
    if (m_project) {
        m_project->GetFieldDefs(&it);
    }
    XPtr<XObj> next;
    // Without a project the iterator stays null, and the combo boxes offer just the two fixed
    // entries.
    while (it && it->Next(next)) {
        auto definition = XPtr<XChFieldDef>::Cast(next.Get());
        // Released before the formula test can skip ahead, so Next is handed an empty pointer on
        // every pass.
        next.ResetObjectPtr();
        if (!definition || (definition->GetFlags() & static_cast<uint32_t>(kFormulaFieldBit))) {
            continue;
        }
        SField field{definition, QString()};
        definition->GetDisplayName(field.name);
        nameOfId.insert(definition->GetId(), field.name);
        m_idOfName.insert(field.name, definition->GetId());
        fields.push_back(std::move(field));
    }
    const QString unmapped = LoadResString(kStrUnmapped);
    nameOfId.insert(nmIdentify::kNoField, NoFieldText());
    nameOfId.insert(nmIdentify::kUnmappedField, unmapped);
    // Inserted after the project's fields, so the fixed entries keep their meaning even if a field
    // has the same name.
    m_idOfName.insert(NoFieldText(), nmIdentify::kNoField);
    m_idOfName.insert(unmapped, nmIdentify::kUnmappedField);

    m_grid->clear();
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels(
        {LoadResString(kStrQuorvinField), LoadResString(kStrUserField)});
    m_grid->verticalHeader()->hide();
    const int columnWidth = std::max(0, m_grid->viewport()->width() / 2 - kColumnMargin);
    m_grid->setColumnWidth(0, columnWidth);
    m_grid->setColumnWidth(1, columnWidth);

    // The rows in the order of their standard names.
    std::vector<std::pair<QString, int32_t>> standards;
    // Indexes start at 1, and one without a name gets no row. After the sort a row number says
    // nothing about the index.
    for (int32_t index = 1; index <= nmIdentify::kStandardFieldCount; ++index) {
        const QString name = nmIdentify::GetStandardFieldName(index);
        if (!name.isEmpty()) {
            standards.emplace_back(name, index);
        }
    }
    std::stable_sort(standards.begin(), standards.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_grid->setRowCount(static_cast<int>(standards.size()));
    int row = 0;
    for (const auto& [name, index] : standards) {
        auto* item = new QTableWidgetItem(name);
        // Not editable, because ReadIdentifiedFields finds the standard field again by this text.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grid->setItem(row, 0, item);
        auto* combo = new QComboBox(m_grid);
        combo->addItem(NoFieldText());
        combo->addItem(unmapped);
        for (const SField& field : fields) {
            if (nmIdentify::IsStandardFieldTypeCompatible(index, field.definition.Get())) {
                combo->addItem(field.name);
            }
        }
        const auto found = identified.find(index);
        // The explicit -1 matters: a combo box selects its first entry when that is added, so an
        // unidentified field would otherwise show as "no field". findText also gives -1 when the
        // identified field is not among the entries offered.
        combo->setCurrentIndex(
            found != identified.end() ? combo->findText(nameOfId.value(found->second)) : -1);
        // Connected after the preselection, so filling does not refresh a half-built grid. One
        // refresh follows the loop.
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { RefreshIdentifyChoices(); });
        m_grid->setCellWidget(row, 1, combo);
        ++row;
    }
    RefreshIdentifyChoices();
}

void CIdentifyFieldsDlg::RefreshIdentifyChoices()
{
    const QString unmapped = LoadResString(kStrUnmapped);
    QHash<QString, int> chosen;
    const int rows = m_grid->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QComboBox* combo = ChoiceAt(row);
        const QString text = combo ? combo->currentText() : QString();
        if (!text.isEmpty() && text != NoFieldText() && text != unmapped) {
            ++chosen[text];
        }
    }
    for (int row = 0; row < rows; ++row) {
        QComboBox* combo = ChoiceAt(row);
        auto* model = combo ? qobject_cast<QStandardItemModel*>(combo->model()) : nullptr;
        if (!model) {
            continue;
        }
        const QString own = combo->currentText();
        for (int i = 0; i < model->rowCount(); ++i) {
            QStandardItem* entry = model->item(i);
            // Counts the other rows that chose this entry. If only row A has "Title", A gets 1 - 1
            // = 0 and keeps it enabled, while other rows get 1 and have it disabled. The two fixed
            // entries are not counted, so they come out at 0 or -1 and stay available in every
            // row.
            const int elsewhere = chosen.value(entry->text()) - (entry->text() == own ? 1 : 0);
            entry->setEnabled(elsewhere <= 0);
        }
    }
}

void CIdentifyFieldsDlg::ReadIdentifiedFields()
{
    m_result.clear();
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const QComboBox* combo = ChoiceAt(row);
        const QTableWidgetItem* item = m_grid->item(row, 0);
        if (!combo || !item) {
            continue;
        }
        const QString choice = combo->currentText();
        const auto id = m_idOfName.constFind(choice);
        // A row with nothing selected is left out of the result, while a row set to the blank
        // entry is reported with kNoField.
        if (choice.isEmpty() || id == m_idOfName.constEnd()) {
            continue;
        }
        m_result.emplace_back(nmIdentify::FindStandardField(item->text(), false), *id);
    }
    // The result is never empty. Index 0 belongs to no row, so this pair can't be mistaken for a
    // choice.
    if (m_result.empty()) {
        m_result.emplace_back(0, nmIdentify::kNoField);
    }
}

void CIdentifyFieldsDlg::accept()
{
    // Read before the base class closes the dialog, so m_result is ready when the dialog ends.
    // Cancel goes to reject and leaves m_result as it was.
    ReadIdentifiedFields();
    CQVDialog::accept();
}

}  // namespace ywx
