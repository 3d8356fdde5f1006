#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CCopyStorage;
class CProject;
class XIterator;
class XSaveChoice;

// The rectangle a copied drawing object gets.
struct SDrawingRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// A selection of boxes, lines and objects of one chart, as a copy of it sees it.
class XSelection : public virtual XObj {
public:
    // The sub-chart the selection belongs to (the one the view shows).
    virtual XObj* GetRootSubChart() = 0;
    // The selected objects, in order.
    virtual void GetSelectedObjects(XPtr<XIterator>& out) = 0;
    // The display flags and the rectangle that a copied drawing object gets.
    virtual int32_t GetDrawingFlags(XObj* object, bool isLabel) = 0;
    virtual void GetDrawingRect(SDrawingRect& out, XObj* object, bool isLabel) = 0;
    // Asked for selected objects that the copy does not take itself; false fails the copy.
    virtual bool CanCopy(XObj* object) = 0;

protected:
    ~XSelection() override = default;
};

// The copying and design services that saves use; the code that provides them installs them at
// start-up. A save that needs a missing service has nothing to write.
struct SSaveCopyServices {
    // A full copy of the project, with its format, path name and version data.
    int32_t (*copyProject)(XPtr<CProject>& out, CProject& source) = nullptr;
    XPtr<CCopyStorage> (*makeChartCopy)(CProject& source) = nullptr;
    XPtr<CCopyStorage> (*makeSelectionCopy)(CProject& source, XSelection& selection) = nullptr;
    // The members, drawings and auxiliary lines of the sub-chart that the choice saves.
    XPtr<XSelection> (*makeSubChartSelection)(XSaveChoice& choice) = nullptr;
    // Applies a chart's level designs anew to its sub-chart.
    void (*applyDesignToSelection)(XObj* subChart) = nullptr;
};

SSaveCopyServices& SaveCopyServicesSlot();
// Answers the services installed before.
SSaveCopyServices SetSaveCopyServices(const SSaveCopyServices& services);

}  // namespace ywx
