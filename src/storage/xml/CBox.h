#pragma once

#include "core/XPtr.h"
#include "storage/xml/CShd.h"
#include "storage/xml/CXml.h"
#include "styles/CBoxStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A box info: shape, frame and fill of a box, with its shadow.
class CBox final : public CXml, public ywx::CPropT<ywx::CBoxStyle, ywx::kPropBoxStyle> {
public:
    explicit CBox(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;

    ywx::XPtr<CShd> shadow;
};

}  // namespace QV4
