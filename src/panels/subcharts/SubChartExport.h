#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/XPtr.h"
#include "print/filedlg/ISaveTypeMgr.h"
#include "scene/ModelObjectLists.h"

class CCopyTableInfo;
struct TableCellInfo;
class QWidget;

namespace ywx {

class CQVSelection;
class XChPosition;
class XChSubChart;
class XChart;
class XProject;

// The "&Encoding:" row of the save dialog: "ANSI" and "Unicode", offered for every file type
// or only for the listed ones (0-based filter indexes).
class TSaveEncodingMgr final : public ISaveTypeMgr {
public:
    enum EEncoding : int { kAnsi = 0, kUnicode = 1 };
    static constexpr int kEncodingMask = 0x3;
    static constexpr int kEncodingCount = 2;
    static constexpr int kLabelStringId = 12186;

    explicit TSaveEncodingMgr(bool allTypes, std::vector<int> filterIndexes = {})
        : m_allTypes(allTypes), m_indexes(std::move(filterIndexes))
    {
    }
    virtual ~TSaveEncodingMgr() = default;

    int DefaultMask(int filterIndex) override { return Offers(filterIndex) ? kEncodingMask : 0; }
    bool HasChoices(int filterIndex) override { return Offers(filterIndex); }
    int ItemCount() override { return kEncodingCount; }
    int ItemData(int index) override { return index; }
    // Other indexes leave the text as it is.
    void ItemText(int index, QString& text) override;
    void LabelText(QString& text) override;
    bool HasSettings() override { return false; }
    bool SettingsEnabled(int /*filterIndex*/) override { return false; }
    void ShowSettings(int /*filterIndex*/, QWidget* /*dialog*/) override {}
    bool GetTemplateFilters(std::vector<int>& /*filters*/) override { return false; }

private:
    bool Offers(int filterIndex) const;

    bool m_allTypes;
    std::vector<int> m_indexes;
};

// ---- Rows ----

// The rows of an export, in the order the boxes were added, with the records already shown so
// that a record met again is found at once.
struct SExportRows {
    CXPositionList positions;
    std::unordered_set<const XObj*> records;
};

// Adds one box of a walk: boxes of link kind 1 are skipped; a box that continues its branch on a
// sub-chart or is a linked box (flag 4) is skipped when a box of the same record is already a
// row. Every other box becomes a row.
void AddExportPosition(XChPosition* box, SExportRows& rows);
// The boxes of the sub-charts, in list order, each sub-chart's boxes in shown order.
void CollectExportRows(const std::vector<XChSubChart*>& subCharts, SExportRows& rows);

// ---- Fields the spreadsheet gets ----

// The boxes whose designs decide the fields of a spreadsheet export: the selected boxes when
// the view's selection holds boxes, else the boxes of level 1 of the sub-chart shown.
std::vector<XChPosition*> CollectRelevantBoxes(CQVSelection* selection, XChSubChart* shown);
// Keeps only the names of fields that a design of one of the boxes shows; a picture field
// counts only for boxes that show pictures (no flag 0x400). Names compare exactly; a field
// without a name matches nothing.
void LimitFieldsToDesigns(QStringList& names, const std::vector<XChPosition*>& boxes);
// Whether the project shows hidden fields (project style mask 32): the designs then limit
// nothing.
bool ReadProjectStyle(XProject* project);

// ---- File types ----

// One entry of a "Name (*.ext)|*.ext|...||" filter list.
struct SFilterEntry {
    QString name;
    QString pattern;
};
std::vector<SFilterEntry> ParseFilterList(const QString& filters);
// The entries as the file dialog takes them: "Name (*.ext);;Name (*.ext)".
QString ToDialogFilter(const std::vector<SFilterEntry>& entries);

// What the save dialog is asked, and what it answered.
struct SSaveRequest {
    QString title;
    std::vector<SFilterEntry> filters;
    QString defaultExtension;
    ISaveTypeMgr* saveTypes = nullptr;  // the row of choices; null for none
};
struct SSaveAnswer {
    QString path;
    int filterIndex = 0;  // 0-based
    int choice = 0;
};

// The file types of the data export's save dialog, in filter order, with the export type of
// each; the spreadsheet entry only with a spreadsheet program.
struct SExportFileTypes {
    std::vector<SFilterEntry> filters;
    std::vector<int> kinds;
    QString defaultExtension;
    std::vector<int> textIndexes;  // where the encoding choice is offered
};
SExportFileTypes ExportFileTypes(int spreadsheetVersion);

// The separator of comma-separated files: the first character of the user's list separator,
// else ",".
QChar CommaSeparator();

// ---- The export ----

// What the export needs of the window that runs it; the panel answers with its dialogs.
class ISubChartExportUi {
public:
    virtual QWidget* ExportOwner() = 0;
    // The Select Fields dialog over the settings; 1 on OK.
    virtual int RunFieldDialog(CCopyTableInfo& settings) = 0;
    virtual bool AskSavePath(const SSaveRequest& request, SSaveAnswer& answer) = 0;
    virtual void ShowMessage(const QString& text, QMessageBox::Icon icon) = 0;
    // Puts the text on the clipboard; false when it could not.
    virtual bool PutOnClipboard(const QString& text) = 0;
    // Hands the table to the spreadsheet program: shown to the user, and saved first when a
    // path is given. False when nothing was made.
    virtual bool SendToSpreadsheet(const QString& text, const std::vector<TableCellInfo>& cells,
                                   const QString& path) = 0;

protected:
    ~ISubChartExportUi() = default;
};

// The state the export reads from the view for the spreadsheet's fields.
struct SExportViewState {
    XChSubChart* shownSubChart = nullptr;
    CQVSelection* selection = nullptr;
};

// Exports the boxes of the sub-charts: the Select Fields dialog (none for the spreadsheet),
// the rows, the table text and its destination. False when nothing was exported.
bool ExportSubCharts(ISubChartExportUi& ui, XProject* project, XChart* chart,
                     const std::vector<XChSubChart*>& subCharts, bool toSpreadsheet,
                     const SExportViewState& view);

// Writes a text file in one go: UTF-16 LE after FF FE with kUnicode, else the locale's
// encoding without a mark. A failure leaves any old file as it was; false then.
bool WriteExportTextFile(const QString& path, const QString& text, int encoding, bool textMode);
// "File creating error:\r\n<path>".
QString FileCreatingErrorText(const QString& path);

}  // namespace ywx
