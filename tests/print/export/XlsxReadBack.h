/*
 * Opens a written workbook as a zip archive and returns its sheet, style and shared string parts
 * as text for tests to search. ReadZipEntries finds the end record, follows it to the central
 * directory, and from there reaches the data of each entry; ReadWorkbookParts picks the parts out
 * of that map by name. Problems are not reported one by one: an entry that cannot be read is
 * missing from the map, and a missing sheet or style part leaves ok false.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/io/Deflate.h"

namespace qvxlsxtest {

// The entries of a zip file by name, read through its central directory: stored and deflated
// entries only, each bounded, which is all a written workbook holds.
inline std::map<std::string, QByteArray> ReadZipEntries(const QString& path)
{
    constexpr size_t kEntryCap = 64u << 20;
    std::map<std::string, QByteArray> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return out;
    }
    const QByteArray zip = file.readAll();
    const auto* data = reinterpret_cast<const uchar*>(zip.constData());
    const qsizetype size = zip.size();
    // The end-of-central-directory record: signature 06054b50, within the last 64 KiB + 22.
    qsizetype end = -1;
    // The search runs backwards because a comment of up to 65535 bytes may follow the 22-byte
    // record. A file shorter than 22 bytes never enters the loop.
    for (qsizetype at = size - 22; at >= 0 && at >= size - 22 - 65535; --at) {
        if (qFromLittleEndian<quint32>(data + at) == 0x06054b50u) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        return out;
    }
    // Offset 10 holds the total number of entries, offset 16 the position of the central
    // directory.
    const quint16 count = qFromLittleEndian<quint16>(data + end + 10);
    qsizetype at = qFromLittleEndian<quint32>(data + end + 16);
    for (quint16 i = 0; i < count; ++i) {
        // 46 is the fixed part of a central header. A bad header ends the walk, and the entries
        // read so far are kept.
        if (at + 46 > size || qFromLittleEndian<quint32>(data + at) != 0x02014b50u) {
            break;
        }
        const quint16 method = qFromLittleEndian<quint16>(data + at + 10);
        // Sizes come from the central directory because a local header may hold zeros when the
        // sizes follow the data.
        const quint32 packed = qFromLittleEndian<quint32>(data + at + 20);
        const quint32 unpacked = qFromLittleEndian<quint32>(data + at + 24);
        const quint16 nameLength = qFromLittleEndian<quint16>(data + at + 28);
        const quint16 extraLength = qFromLittleEndian<quint16>(data + at + 30);
        const quint16 commentLength = qFromLittleEndian<quint16>(data + at + 32);
        const quint32 local = qFromLittleEndian<quint32>(data + at + 42);
        if (at + 46 + nameLength > size || local + 30 > static_cast<quint64>(size)) {
            break;
        }
        const std::string name(zip.constData() + at + 46, nameLength);
        // The local header has its own extra field, which may differ in length from the central
        // one. With a local header at 0, a 13-byte name and no extra field, the data starts at 30
        // + 13 = 43.
        const quint16 localName = qFromLittleEndian<quint16>(data + local + 26);
        const quint16 localExtra = qFromLittleEndian<quint16>(data + local + 28);
        const qsizetype start = local + 30 + localName + localExtra;
        if (start + static_cast<qsizetype>(packed) <= size && unpacked <= kEntryCap) {
            if (method == 0) {
                out[name] = zip.mid(start, packed);
            } else if (method == 8) {
                std::vector<uint8_t> expanded;
                // Zip data is raw deflate without a zlib header. Any status but FinalBlock drops
                // the entry.
                if (qvplatform::RawInflate(data + start, packed, expanded, kEntryCap) ==
                    qvplatform::InflateStatus::FinalBlock) {
                    out[name] = QByteArray(reinterpret_cast<const char*>(expanded.data()),
                                           static_cast<qsizetype>(expanded.size()));
                }
            }
        }
        at += 46 + nameLength + extraLength + commentLength;
    }
    return out;
}

// The sheet and style parts of a written workbook.
struct SWorkbookParts {
    QString sheet;
    QString styles;
    QString sharedStrings;
    bool ok = false;
};

inline SWorkbookParts ReadWorkbookParts(const QString& path)
{
    const auto entries = ReadZipEntries(path);
    SWorkbookParts parts;
    const auto sheet = entries.find("xl/worksheets/sheet1.xml");
    const auto styles = entries.find("xl/styles.xml");
    // Shared strings are optional, so a workbook without them still gets ok true and an empty
    // sharedStrings.
    if (sheet == entries.end() || styles == entries.end()) {
        return parts;
    }
    parts.sheet = QString::fromUtf8(sheet->second);
    parts.styles = QString::fromUtf8(styles->second);
    const auto strings = entries.find("xl/sharedStrings.xml");
    if (strings != entries.end()) {
        parts.sharedStrings = QString::fromUtf8(strings->second);
    }
    parts.ok = true;
    return parts;
}

}  // namespace qvxlsxtest
