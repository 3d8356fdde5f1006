#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqvFreeObjInfo.h"

namespace QV4_WRITE {

// A free line: its direction word and, when its look can be read, its line info.
class ChCqvFreeObjLineInfo final : public ChCqvFreeObjInfo {
public:
    using ChCqvFreeObjInfo::ChCqvFreeObjInfo;

protected:
    bool WriteKind(QV4::CXmlWriteContext& writer, Element freeObject) override;
};

}  // namespace QV4_WRITE
