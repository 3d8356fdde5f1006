#pragma once

#include <QString>

#include "core/XPtr.h"
#include "storage/xml/CBox.h"
#include "storage/xml/CSpc.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/CXml.h"
#include "styles/CSubChartStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A chart info: the page setup of a chart (from the print info it names), its title and the
// box and space infos it uses.
class CSub final : public CXml, public ywx::CPropT<ywx::CSubChartStyle, ywx::kPropSubChartStyle> {
public:
    explicit CSub(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;

    QString title;
    ywx::XPtr<CTxt> titleText;
    ywx::XPtr<CBox> box;
    ywx::XPtr<CSpc> space;
};

}  // namespace QV4
