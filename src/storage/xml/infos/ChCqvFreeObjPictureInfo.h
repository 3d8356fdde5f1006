#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqvFreeObjBoxStyleInfo.h"

namespace QV4_WRITE {

// A free picture: its photo info and file info, or an empty "freePhoto" without a picture.
class ChCqvFreeObjPictureInfo final : public ChCqvFreeObjBoxStyleInfo {
public:
    using ChCqvFreeObjBoxStyleInfo::ChCqvFreeObjBoxStyleInfo;

protected:
    bool WriteBoxKind(QV4::CXmlWriteContext& writer, Element freeObject) override;
};

}  // namespace QV4_WRITE
