#pragma once

#include "storage/xml/CXml.h"
#include "styles/CPictureStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A photo info: how a picture is placed in a box.
class CPht final : public CXml, public ywx::CPropT<ywx::CPictureStyle, ywx::kPropPictureStyle> {
public:
    explicit CPht(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;
};

}  // namespace QV4
