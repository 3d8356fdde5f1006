#pragma once

#include "core/XPtr.h"
#include "storage/copy/CMarker.h"

namespace ywx {

class CDataFactory;
class CProject;

// The overseer of a whole-project save: the project is the root, and the project-level lists are
// marked from the front in a fixed order, so that what they reach is what the save writes.
class CStdMarkedOverseer final : public IMarkedOverseer {
public:
    explicit CStdMarkedOverseer(CDataFactory* factory);
    ~CStdMarkedOverseer() override;

    // Unmarks every object of the project and sets its saving flag; -5 without a project.
    int32_t OnMarkBegin() override;
    int32_t OnMarkEnd() override;
    CDataUnknown* GetRoot() override;
    bool CollectRoots(std::vector<XPtr<CDataUnknown>>& roots) override;
    void FillSaveInfo(XSaveInfo& /*info*/) override {}

private:
    CProject* Project() const;

    XPtr<CDataUnknown> m_factory;
};

}  // namespace ywx
