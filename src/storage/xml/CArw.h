#pragma once

#include "core/XObj.h"
#include "storage/xml/CXml.h"
#include "styles/CLineStyle.h"

namespace QV4 {

// An arrow info: an arrow head that line infos copy into their ends.
class CArw final : public CXml, public ywx::CObj, public ywx::CArrowFormat {
public:
    explicit CArw(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;
};

}  // namespace QV4
