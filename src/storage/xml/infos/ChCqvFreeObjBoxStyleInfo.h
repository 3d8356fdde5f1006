#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqvFreeObjInfo.h"

namespace QV4_WRITE {

// The base of the free objects that have a box look: it names their box info.
class ChCqvFreeObjBoxStyleInfo : public ChCqvFreeObjInfo {
public:
    using ChCqvFreeObjInfo::ChCqvFreeObjInfo;

protected:
    bool WriteKind(QV4::CXmlWriteContext& writer, Element freeObject) final;
    virtual bool WriteBoxKind(QV4::CXmlWriteContext& writer, Element freeObject) = 0;
};

}  // namespace QV4_WRITE
