// Fuzzes the two readers of saved export settings: the packed settings record and table template
// files. The first byte picks the reader. A record that reads packs again into a form that reads
// back to the same record; a template reads every key the dialog reads without fault.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "print/export/CCopyTableInfo.h"
#include "print/export/TableTemplateFile.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void FuzzPacked(const uint8_t* data, size_t size)
{
    CCopyTableInfo settings(nullptr);
    const size_t read = settings.Unpack(data, size);
    Check(read <= size);
    std::vector<uint8_t> packed(settings.Pack(nullptr, 0));
    Check(settings.Pack(packed.data(), packed.size()) == packed.size());
    CCopyTableInfo again(nullptr);
    Check(again.Unpack(packed.data(), packed.size()) == packed.size());
    Check(again.m_exportedFields == settings.m_exportedFields);
    Check(again.m_relationshipField == settings.m_relationshipField);
    for (int i = 0; i < CSortInfo::kKeyCount; ++i) {
        bool a = true;
        bool b = true;
        Check(again.GetKey(i, &a) == settings.GetKey(i, &b) && a == b);
    }
}

void FuzzTemplate(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.qvt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    TableTemplateFile reader;
    if (!reader.Open(path, TableTemplateFile::kReadMode)) {
        return;
    }
    const QString metadata = QStringLiteral("metadata");
    const int labels =
        std::min(reader.ReadInt(metadata, QStringLiteral("numLabels"), 0), reader.LineCount());
    for (int i = 1; i <= labels; ++i) {
        QString value;
        const int length = reader.ReadValue(QStringLiteral("labels"),
                                            QStringLiteral("label%1").arg(i), QString(), value);
        Check(length >= 0 && length <= 1023);
    }
    QString value;
    reader.ReadValue(QStringLiteral("keyorders"), QStringLiteral("key1"), QString(), value);
    reader.ReadInt(metadata, QStringLiteral("apply"), 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInput) {
        return 0;
    }
    if ((data[0] & 1) == 0) {
        FuzzPacked(data + 1, size - 1);
    } else {
        FuzzTemplate(data + 1, size - 1);
    }
    return 0;
}
