#include "print/export/CExcelApp.h"

#include "util/StringTable.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

// No spreadsheet writer is built yet: every export answers that the spreadsheet cannot be
// started, so no caller reports a sheet that was never made.
struct CExcelApp::CState {};

CExcelApp::CExcelApp() : m_state(std::make_unique<CState>()) {}
CExcelApp::~CExcelApp() = default;

bool CExcelApp::Start()
{
    return false;
}

bool CExcelApp::PasteIntoActiveSheet(const std::vector<TableCellInfo>*, bool)
{
    return false;
}

bool CExcelApp::SaveActiveSheetAs(const QString&)
{
    return false;
}

bool CExcelApp::Finish(bool)
{
    return false;
}

namespace nmExport {

namespace {
constexpr int kStrCannotOpenExcel = 61241;
}

bool SendTableTextToSpreadsheet(QWidget* parent, const QString& tableText,
                                const std::vector<TableCellInfo>* cells)
{
    CExcelApp excel;
    if (!excel.Start()) {
        QMessageBox::critical(parent, QApplication::applicationDisplayName(),
                              ywx::LoadResString(kStrCannotOpenExcel));
        return false;
    }
    if (tableText.isEmpty()) {
        excel.Finish(false);
        return false;
    }
    QGuiApplication::clipboard()->setText(tableText);
    const bool pasted = excel.PasteIntoActiveSheet(cells, true);
    excel.Finish(pasted);
    return pasted;
}

}  // namespace nmExport
