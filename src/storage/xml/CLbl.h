#pragma once

#include "storage/xml/CXml.h"
#include "styles/CL6PosStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A box layout info: the box content layout it made, as the position style that positions
// using this layout get.
class CLbl final : public CXml, public ywx::CPropT<ywx::CL6PosStyle, ywx::kPropL6PositionStyle> {
public:
    explicit CLbl(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;
};

}  // namespace QV4
