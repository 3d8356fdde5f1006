#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "storage/xml/CShd.h"
#include "storage/xml/CXml.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A text info: the look of a text, with its shadow. The texts default carries the chart's one
// name format.
class CTxt final : public CXml, public ywx::CPropT<ywx::CTextStyle, ywx::kPropTextStyle> {
public:
    explicit CTxt(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;
    // Reads "@typeFormat" into the name format; for the texts default read from an element.
    void ReadNameFormat(QVML::CXmlReadContext& context);
    // The code page of texts written in this look.
    int CodePage() const;

    ywx::XPtr<CShd> shadow;
    int32_t nameFormat = 0;
    bool showLabel = false;
};

}  // namespace QV4
