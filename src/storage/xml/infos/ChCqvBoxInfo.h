#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

namespace ywx {
class CBoxStyle;
}

namespace QV4_WRITE {

// One box appearance: outline shape and frame, with the ids of its background and shadow.
class ChCqvBoxInfo final : public ChCqv {
public:
    ChCqvBoxInfo(const ywx::CBoxStyle& style, const QString& backgroundRef,
                 const QString& shadowRef);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("BoxInfo_"); }
    bool SameValues(const ChCqvBoxInfo& other) const;
    size_t ExactHash() const;

    int32_t shape = 0;
    int32_t frameKind = 0;
    int32_t framePen = 0;
    uint32_t frameColour = 0;
    QString backgroundRef;
    QString shadowRef;
};

}  // namespace QV4_WRITE
