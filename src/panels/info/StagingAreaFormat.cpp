/*
 * Packs node keys into a byte block for dragging and unpacks them again. Both directions go
 * through the same pair of little-endian helpers, so the layout does not depend on the machine's
 * byte order.
 */
#include "panels/info/StagingAreaFormat.h"

namespace ywx {

namespace {

constexpr uint32_t kWideCountMark = 0xFFFF;
constexpr qsizetype kKeySize = 4;

void AppendLittleEndian(QByteArray& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Does no bounds check: the caller must have made sure that size bytes exist from at.
uint32_t ReadLittleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        // The cast through uint8_t stops a byte such as 0xFF from being sign-extended over the
        // higher bits.
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    }
    return value;
}

}  // namespace

QString RegisterStagingAreaFormat()
{
    static const QString mimeType = QStringLiteral("application/x-quorvin-cxstagingarea");
    return mimeType;
}

QByteArray EncodeStagingAreaKeys(const std::vector<int32_t>& keys)
{
    QByteArray bytes;
    const auto count = static_cast<uint32_t>(keys.size());
    bytes.reserve(static_cast<qsizetype>(6 + 4 * static_cast<size_t>(count)));
    // Exactly 65535 keys already take the wide form, since that count would read back as the mark.
    if (count < kWideCountMark) {
        AppendLittleEndian(bytes, count, 2);
    } else {
        AppendLittleEndian(bytes, kWideCountMark, 2);
        AppendLittleEndian(bytes, count, 4);
    }
    for (const int32_t key : keys) {
        AppendLittleEndian(bytes, static_cast<uint32_t>(key), 4);
    }
    return bytes;
}

bool DecodeStagingAreaKeys(const QByteArray& bytes, std::vector<int32_t>& keys)
{
    // Cleared first, so every failure leaves the caller with no old keys.
    keys.clear();
    if (bytes.size() < 2) {
        return false;
    }
    qsizetype at = 2;
    uint64_t count = ReadLittleEndian(bytes, 0, 2);
    if (count == kWideCountMark) {
        if (bytes.size() < 6) {
            return false;
        }
        count = ReadLittleEndian(bytes, 2, 4);
        at = 6;
    }
    // The count must fit in what the block holds: a damaged block asks for no memory.
    if (count > static_cast<uint64_t>((bytes.size() - at) / kKeySize)) {
        // A 9-byte block claiming 2 keys fails here: (9 - 2) / 4 leaves room for 1.
        return false;
    }
    keys.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i, at += kKeySize) {
        keys.push_back(static_cast<int32_t>(ReadLittleEndian(bytes, at, 4)));
    }
    return true;
}

}  // namespace ywx
