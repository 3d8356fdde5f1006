#pragma once

namespace ywx {
class CProject;
class IChartLinkOpener;
}  // namespace ywx

class QString;

namespace nsFind {

// Registers the find machinery with the reader: each reader view's find callback registers
// with its application's find holder, and a document hands the parameters of its chart links
// to the link parameter search.
void StartFind();

// The document's link-parameter route: the box the parameters name, given to the opener.
bool ApplyChartLinkParameters(ywx::CProject& project, const QString& parameters,
                              ywx::IChartLinkOpener* opener);

}  // namespace nsFind
