#pragma once

#include <QString>

namespace ywx {

class CParamParser;
class CQuorvinReaderApp;

// The command line's print and conversion runs: "-p chart" prints on the stored printer,
// "-pt chart printer" on that printer, "-ppdf chart out.pdf" writes what "-p" would print into a
// PDF file and "-phtml chart out.html" the chart's HTML page. They open no window and report
// every failure.

// Whether the parsed command line asks for one of these runs.
bool IsCommandLinePrint(const CParamParser& line);
// What is wrong with such a command line before anything is opened; empty when nothing is.
QString CheckCommandLinePrint(const CParamParser& line);
// Opens the chart file and prints or converts it; false with the reason in error.
bool RunCommandLinePrint(CQuorvinReaderApp& app, const CParamParser& line, QString& error);

}  // namespace ywx
