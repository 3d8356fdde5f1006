#pragma once

#include "core/XPtr.h"
#include "storage/xml/CShd.h"
#include "storage/xml/CXml.h"
#include "styles/CLineStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A line info: the look of a connecting line, with its shadow.
class CLin final : public CXml, public ywx::CPropT<ywx::CLineStyle, ywx::kPropLineStyle> {
public:
    // The value this reader gives the style's line mode.
    static constexpr int32_t kReadLineMode = 2;

    explicit CLin(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;

    ywx::XPtr<CShd> shadow;
};

}  // namespace QV4
