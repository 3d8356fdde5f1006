#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqvFreeObjBoxStyleInfo.h"

namespace QV4_WRITE {

// A free text: its text info and its plain text in the code page of the text info's charset,
// which is detected from the text.
class ChCqvFreeObjTextInfo final : public ChCqvFreeObjBoxStyleInfo {
public:
    using ChCqvFreeObjBoxStyleInfo::ChCqvFreeObjBoxStyleInfo;

protected:
    bool WriteBoxKind(QV4::CXmlWriteContext& writer, Element freeObject) override;
};

}  // namespace QV4_WRITE
