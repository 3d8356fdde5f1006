#pragma once

#include "storage/xml/CXml.h"
#include "styles/CShadowStyle.h"
#include "styles/XPropT.h"

namespace QV4 {

// A shadow info: the shadow style that texts, lines and boxes refer to.
class CShd final : public CXml, public ywx::XPropT<ywx::CShadowStyle> {
public:
    explicit CShd(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;
};

}  // namespace QV4
