#pragma once

#include <QByteArray>

#include "core/XPtr.h"
#include "definitions/XChFieldDef.h"
#include "storage/xml/CXml.h"
#include "styles/CFieldDefStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A field definition info: the definition's type and class, the definition it made in the
// project, and the packed formula of a calculated amount field.
class CFld final : public CXml, public ywx::CPropT<ywx::CFieldDefStyle, ywx::kPropFieldDefStyle> {
public:
    explicit CFld(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;

    // Null until read, and for an element whose "@uid" the project did not grant.
    ywx::XPtr<ywx::XChFieldDef> fieldDef;
    QByteArray formula;
};

}  // namespace QV4
