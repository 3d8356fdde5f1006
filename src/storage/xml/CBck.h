#pragma once

#include "storage/xml/CXml.h"
#include "styles/CBoxStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A background info: the fill of a box; only the background field of the box style is used.
class CBck final : public CXml, public ywx::CPropT<ywx::CBoxStyle, ywx::kPropBoxStyle> {
public:
    explicit CBck(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;
};

}  // namespace QV4
