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

// A text style as chart documents store it, with the ids of its font and shadow infos.
class ChCqvTextInfo final : public ChCqv {
public:
    enum EEmphasis : int32_t {
        kBold = 1,
        kItalic = 2,
        kUnderline = 4,
        kStrikeOut = 8,
    };
    ChCqvTextInfo(const ywx::CTextStyle& style, const QString& fontRef, const QString& shadowRef,
                  int32_t charset, bool showLabel);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("TextInfo_"); }
    bool SameValues(const ChCqvTextInfo& other) const;
    size_t ExactHash() const;
    // The code page the texts written under this info are encoded in.
    int GetCodePage() const;

    int32_t emphasis = 0;
    QString fontRef;
    QString shadowRef;
    int32_t size = 0;
    uint32_t colour = 0;
    bool wordWrap = false;
    int32_t alignment = 0;
    bool showLabel = false;
    int32_t charset = 0;
};

}  // namespace QV4_WRITE
