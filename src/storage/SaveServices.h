#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CProject;
class XIterator;
class XSaveChoice;

// A selection that a partial save copies from.
class XSelection : public virtual XObj {
public:
    // The object the selection belongs to (a sub-chart or a chart).
    virtual XObj* GetOwner() = 0;
    virtual void GetItems(XPtr<XIterator>& out) = 0;

protected:
    ~XSelection() override = default;
};

// What copies a chart or a selection into a new project for a partial save.
class CCopyStorage : public virtual XObj {
public:
    virtual void SetCopyMode(int32_t mode) = 0;
    // Set by saves that turn formula fields into stored ones.
    virtual void SetMarkerFlag(bool on) = 0;
    // Objects that are missing are skipped.
    virtual void AddObject(XObj* object) = 0;
    // Copies everything added into a new project; a file result code.
    virtual int32_t CopyInto(XPtr<CProject>& out) = 0;

protected:
    ~CCopyStorage() override = default;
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
