#pragma once

#include <QMessageBox>
#include <QString>
#include <vector>

#include "scene/ModelObjectLists.h"

class CCopyTableInfo;
class QWidget;
struct TableCellInfo;

namespace ywx {

class CQVSelection;
class CQVView;
class XChPosition;
class XChSubChart;
class XChart;
class XProject;
struct FileDialogRequest;

// Adds to the list the exportable positions of the subtree under the position, each before
// its children: positions of link kind 1, 5 or 6 and linked boxes (state bit 4) are passed
// over, their subtrees not. With followLinks a position whose branch goes on on a sub-chart
// gives that sub-chart's root in its place, and, when the root's layout flags carry bit 22,
// the root's children; each sub-chart is followed once. The walk keeps its own stack, so no
// depth of tree exhausts the call stack.
void CollectSubtree(XChPosition* position, CXPositionList& list, bool followLinks);

// The chart view's data export: a table of chosen fields of the chart's positions to the
// clipboard, to a file (a workbook, comma- or tab-separated text) or to the spreadsheet program.
// The dialogs and messages are virtual so that tests can answer them.
class CDataExport {
public:
    // Where ExportData sends the table.
    enum EDestination : int {
        kChosenInDialog = -1,
        kToClipboard = 0,
        kToFile = 1,
        kToSpreadsheet = 2,
        kToWordProcessor = 3,
    };
    // What ExportText writes.
    enum ETextKind : int {
        kSpreadsheetFile = 2,
        kWordProcessorFile = 3,
        kCommaSeparated = 4,
        kTabSeparated = 5,
    };

    // What the export reads of the view.
    struct SSource {
        QWidget* owner = nullptr;
        XProject* project = nullptr;
        XChart* chart = nullptr;
        XChSubChart* entry = nullptr;  // the sub-chart the view shows
        CQVSelection* selection = nullptr;
    };

    explicit CDataExport(const SSource& source) : m_source(source) {}
    virtual ~CDataExport() = default;
    CDataExport(const CDataExport&) = delete;
    CDataExport& operator=(const CDataExport&) = delete;

    // Exports the scope (the selected boxes, else the sub-chart shown when the chart has
    // sub-charts, else the chart's tree) after the field dialog; quick takes every field without
    // asking. False when nothing was exported.
    bool ExportData(int destination, bool quick);
    // Writes the table text (cells still marked for quoting) as the kind asks; unicode writes
    // UTF-16 with a byte-order mark, else the locale's encoding; show opens a written workbook.
    bool ExportText(int kind, const QString& path, QString text, bool unicode, bool show,
                    const std::vector<TableCellInfo>* cells = nullptr);

    // The positions of the scope, in table order before sorting.
    bool CollectScope(int scope, CXPositionList& positions) const;
    // The scope offered first: the selection when it holds boxes, else the shown sub-chart when
    // the chart has more than one, else the chart.
    int InitialScope() const;

protected:
    // The field dialog over the settings; 1 on OK.
    virtual int RunFieldDialog(CCopyTableInfo& settings);
    // The save dialog; true with the request's outputs filled when the user confirmed.
    virtual bool RunSaveDialog(FileDialogRequest& request);
    virtual void ShowMessage(const QString& text, QMessageBox::Icon icon);

private:
    bool ExportToFile(const QString& text, const std::vector<TableCellInfo>& cells);
    std::vector<XChPosition*> SelectedBoxes() const;

    SSource m_source;
};

// The view's Export Data (destination -1, not quick) and Send to Excel (2, quick) commands.
bool ExportViewData(CQVView& view, int destination, bool quick);

}  // namespace ywx
