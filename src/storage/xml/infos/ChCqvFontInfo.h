#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

namespace ywx {
class CTextStyle;
}

namespace QV4_WRITE {

// A typeface in a character set, named by the text infos that use it.
class ChCqvFontInfo final : public ChCqv {
public:
    // The face name and character set of the style's font description.
    explicit ChCqvFontInfo(const ywx::CTextStyle& style);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("FontInfo_"); }
    // Face names compare case-sensitively; a charset without a word of its own stays apart.
    bool SameValues(const ChCqvFontInfo& other) const;
    size_t ExactHash() const;

    QString faceName;
    int32_t charset = 0;
};

}  // namespace QV4_WRITE
