#pragma once

#include <QString>
#include <cstdint>
#include <map>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "model/XChPerson.h"
#include "storage/xml/CXml.h"

namespace QV4 {

// A person of the people section: the person made in the read's scenario, and what its boxes
// take over from it when the hierarchy is built.
class CPrs final : public CXml, public ywx::CObj {
public:
    explicit CPrs(Node node) : CXml(node) {}

    ywx::XPtr<ywx::XChPerson> person;
    // Values of fields that the box holds rather than the person, by field definition id;
    // the later element of a field wins.
    std::map<int32_t, QString> pendingValues;
    // The "@valueInfoRef" text of each field's value, by field definition id.
    std::map<int32_t, QString> valueStyles;
};

}  // namespace QV4
