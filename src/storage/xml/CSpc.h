#pragma once

#include "storage/xml/CXml.h"
#include "styles/CSpacingStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A space info: the distances in a branch and the smallest box size.
class CSpc final : public CXml, public ywx::CPropT<ywx::CSpacingStyle, ywx::kPropBranchSpacing> {
public:
    static constexpr double kDefaultMinWidth = 0.625;
    static constexpr double kDefaultMinHeight = 0.125;

    explicit CSpc(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;

    double boxMinWidth = kDefaultMinWidth;
    double boxMinHeight = kDefaultMinHeight;
};

}  // namespace QV4
