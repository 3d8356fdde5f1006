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
    // Reads the field definition; true when it is the chart's name field, the first field of
    // type name (nameFieldTaken: one was met before).
    bool Read(QVML::CXmlReadContext& context, bool nameFieldTaken);

    // Null until read, and for an element whose "@uid" the project did not grant.
    ywx::XPtr<ywx::XChFieldDef> fieldDef;
    QByteArray formula;
};

}  // namespace QV4
