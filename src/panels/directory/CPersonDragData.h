#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace ywx {

// What a row dragged out of the Directory panel carries: the tag of the panel that started the
// drag and the storage key of the person. Twelve bytes, little-endian.
struct CPersonDragData {
    static constexpr int kSize = 12;
    // The registered format name and the MIME type it is offered under.
    static QString FormatName();
    static QString MimeType();

    uint32_t tag = 0;
    int64_t storageKey = 0;

    QByteArray Serialize() const;
    // Empty unless the bytes are exactly one record.
    static std::optional<CPersonDragData> Parse(const QByteArray& bytes);
};

}  // namespace ywx
