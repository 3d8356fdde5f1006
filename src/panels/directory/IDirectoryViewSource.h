#pragma once

#include <memory>
#include <vector>

#include "core/XPtr.h"

namespace ywx {

class CProject;
class CQVView;
class XChPerson;
class XChPosition;
class XChSubChart;
class XChart;
class XIterator;

// What the Directory panel reads of the chart view it follows: the project, the chart and
// sub-chart shown, the selected boxes and the persons of the chart's scenario.
class IDirectoryViewSource {
public:
    virtual ~IDirectoryViewSource() = default;
    virtual CProject* GetProject() = 0;
    virtual XChart* GetChart() = 0;
    virtual XChSubChart* GetSubChart() = 0;
    // Whether the view has a selection to read (it may be empty).
    virtual bool HasSelection() = 0;
    // The positions of the selected boxes in selection order.
    virtual std::vector<XPtr<XChPosition>> GetSelectedPositions() = 0;
    // The persons of the scenario the chart shows.
    virtual void GetPersons(XPtr<XIterator>& out) = 0;
    // Shows the person's box and gives the view the focus; false when it cannot.
    virtual bool NavigateToPerson(XChPerson* person) = 0;
};

// The source over a chart view; null without a view.
std::unique_ptr<IDirectoryViewSource> MakeViewSource(CQVView* view);

}  // namespace ywx
