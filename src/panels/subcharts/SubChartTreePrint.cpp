#include "panels/subcharts/SubChartTreePrint.h"

#include <QWidget>

#include "print/CSimpleTextPrinter.h"

namespace ywx {

namespace {

// The sub-chart tree as the text printer sees it: one text, printed through the print dialog.
class CSubChartTreePrinter final : public CSimpleTextPrinter {
public:
    CSubChartTreePrinter(QWidget* parent, const QString& text) : m_parent(parent), m_text(text) {}

    bool PrintText(const QString& documentName) override
    {
        return PrintTextWithDialog(m_text, documentName, m_parent);
    }

private:
    QWidget* m_parent;
    const QString& m_text;
};

}  // namespace

bool PrintSubChartTreeText(QWidget* parent, const QString& text, const QString& documentName)
{
    CSubChartTreePrinter printer(parent, text);
    return printer.PrintText(documentName);
}

}  // namespace ywx
