#include "panels/subcharts/SubChartTreePrint.h"

namespace ywx {

bool PrintSubChartTreeText(QWidget* /*parent*/, const QString& /*text*/,
                           const QString& /*documentName*/)
{
    // Printing text needs the program's text printer; nothing prints without it.
    return false;
}

}  // namespace ywx
