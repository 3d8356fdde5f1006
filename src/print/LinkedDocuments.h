#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace ywx {

class XChart;
class XChPosition;
class XProject;

// One printed chart: the chart, and the box its printout starts at (null for the whole chart).
struct SPrintedChart {
    XChart* chart = nullptr;
    XChPosition* root = nullptr;
};

// What printing the linked documents came to.
struct SLinkedPrintOutcome {
    bool selectionShown = false;
    bool progressShown = false;
    int printed = 0;
    // "path: reason" for each chosen document that did not print.
    QStringList failures;
};

// Whether the print dialog offers to print linked documents: the project has a link field (its
// values are not looked at) or a drawing of any chart whose link may name a document.
bool HasPrintableLinks(XProject* project);

// The documents the printed charts link to: the link values of their boxes and the links of
// their drawings that may name a document, each once, in the order first met. A link that names
// a local file is given as its full path (a relative one taken from the base folder, the
// chart's); any other is given as it is, and fails when printed.
QStringList GatherLinkedDocuments(const std::vector<SPrintedChart>& charts,
                                  const QString& baseFolder);

// The full path of a link target that names a local file: no URL scheme (in any case) and no
// network path; a relative target is taken from the base folder. False for anything else.
bool ResolveLinkedDocument(const QString& target, const QString& baseFolder, QString& path);
// Whether the file may go to the print system: an existing regular file whose content is a
// PDF, PostScript, plain text, PNG or JPEG document, which the print system prints without
// running a program of the document's choice. False with the reason otherwise.
bool CheckPrintableDocument(const QString& path, QString& reason);

// After the charts printed: gathers their linked documents, lets the user choose among them and
// sends the chosen ones to the printer (the default printer for an empty name) with a progress
// dialog that can stop before the next document. Documents that did not print are listed at the
// end.
SLinkedPrintOutcome PrintLinkedDocuments(const std::vector<SPrintedChart>& charts,
                                         const QString& baseFolder, const QString& printer,
                                         QWidget* parent);

}  // namespace ywx
