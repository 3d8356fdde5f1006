/*
 * Completes the writing of a free box: Write and WriteKind are final in the bases, so WriteBoxKind
 * is the one step supplied here.
 */
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqvFreeObjBoxStyleInfo.h"

namespace QV4_WRITE {

// A free box without text.
class ChCqvFreeObjBoxInfo final : public ChCqvFreeObjBoxStyleInfo {
public:
    using ChCqvFreeObjBoxStyleInfo::ChCqvFreeObjBoxStyleInfo;

protected:
    bool WriteBoxKind(QV4::CXmlWriteContext& writer, Element freeObject) override;
};

}  // namespace QV4_WRITE
