/*
 * Packs a drag tag and a person's storage key into one fixed-size record and reads it back, with
 * the byte order spelled out so that it does not depend on the machine.
 */
#include "panels/directory/CPersonDragData.h"

#include <QtEndian>

#include "ui/controls/COleDataSourceEx.h"

namespace ywx {

QString CPersonDragData::FormatName()
{
    return QStringLiteral("CF_Quorvin5.unassgndPerson");
}

QString CPersonDragData::MimeType()
{
    return COleDataSourceEx::MimeTypeOfFormat(FormatName());
}

QByteArray CPersonDragData::Serialize() const
{
    QByteArray bytes(kSize, '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<quint32>(tag, out);
    // The tag takes bytes 0 to 3, so the key fills 4 to 11.
    qToLittleEndian<quint64>(static_cast<quint64>(storageKey), out + 4);
    return bytes;
}

std::optional<CPersonDragData> CPersonDragData::Parse(const QByteArray& bytes)
{
    if (bytes.size() != kSize) {
        return std::nullopt;
    }
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    CPersonDragData data;
    data.tag = qFromLittleEndian<quint32>(in);
    data.storageKey = static_cast<int64_t>(qFromLittleEndian<quint64>(in + 4));
    return data;
}

}  // namespace ywx
