#pragma once

#include "storage/xml/CXml.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A font info: face name and character set, which text infos take over.
class CFnt final : public CXml, public ywx::CPropT<ywx::CTextStyle, ywx::kPropTextStyle> {
public:
    explicit CFnt(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;
};

}  // namespace QV4
