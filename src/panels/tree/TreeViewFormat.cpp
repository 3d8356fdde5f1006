/*
 * Packs position ids into bytes for a drag, writing numbers by shifts so that the result does not
 * depend on the machine's byte order.
 */
#include "panels/tree/TreeViewFormat.h"

namespace ywx {

namespace {

constexpr uint32_t kWideCountMark = 0xFFFF;

void AppendLittleEndian(QByteArray& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

}  // namespace

QString RegisterTreeViewFormat()
{
    static const QString mimeType = QStringLiteral("application/x-quorvin-cxorgtreeview");
    return mimeType;
}

QByteArray EncodeTreeViewFormat(const std::vector<int32_t>& positionIds)
{
    QByteArray bytes;
    const auto count = static_cast<uint32_t>(positionIds.size());
    bytes.reserve(static_cast<qsizetype>(6 + 4 * static_cast<size_t>(count)));
    // 65534 ids still fit the word; a count of 65535 would read as the mark itself, so from there
    // on the long form is used.
    if (count < kWideCountMark) {
        AppendLittleEndian(bytes, count, 2);
    } else {
        AppendLittleEndian(bytes, kWideCountMark, 2);
        AppendLittleEndian(bytes, count, 4);
    }
    for (const int32_t id : positionIds) {
        AppendLittleEndian(bytes, static_cast<uint32_t>(id), 4);
    }
    return bytes;
}

}  // namespace ywx
