#pragma once

#include "core/XPtr.h"
#include "storage/xml/CLin.h"
#include "storage/xml/CXml.h"
#include "styles/CBranchLayout.h"
#include "styles/EXProperty.h"
#include "styles/StyleValues.h"
#include "styles/XPropT.h"

namespace QV4 {

// A branch info: how a branch is arranged and which lines join it.
class CBrn final : public CXml, public ywx::CPropT<ywx::CBranchLayout, ywx::kPropBranchStyle> {
public:
    explicit CBrn(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;

    ywx::XPtr<CLin> inConnector;
    ywx::XPtr<CLin> outConnector;
    ywx::XPtr<CLin> pipeConnector;
    ywx::CPairD boxDisplacement;
};

}  // namespace QV4
