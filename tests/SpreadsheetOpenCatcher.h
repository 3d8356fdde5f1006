#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <vector>

#include "print/export/CExcelApp.h"

namespace qvtest {

// Stands in for the desktop's spreadsheet program while it lives, so that no test opens a
// program: keeps the workbooks the exports hand over, and removes the temporary ones at the end.
class CSpreadsheetOpenCatcher {
public:
    CSpreadsheetOpenCatcher()
    {
        nmExport::SetSpreadsheetOpener([this](const QString& path) {
            m_opened.push_back(path);
            return true;
        });
    }
    ~CSpreadsheetOpenCatcher()
    {
        nmExport::SetSpreadsheetOpener({});
        for (const QString& path : m_opened) {
            if (QFileInfo(path).fileName().startsWith(QStringLiteral("QuorvinExport-"))) {
                QFile::remove(path);
            }
        }
    }
    CSpreadsheetOpenCatcher(const CSpreadsheetOpenCatcher&) = delete;
    CSpreadsheetOpenCatcher& operator=(const CSpreadsheetOpenCatcher&) = delete;

    const std::vector<QString>& Opened() const { return m_opened; }
    // Whether exactly one workbook was handed over and it is a written .xlsx file.
    bool OpenedOneWorkbook() const
    {
        return m_opened.size() == 1 && m_opened[0].endsWith(QStringLiteral(".xlsx")) &&
               QFileInfo(m_opened[0]).size() > 0;
    }

private:
    std::vector<QString> m_opened;
};

}  // namespace qvtest
