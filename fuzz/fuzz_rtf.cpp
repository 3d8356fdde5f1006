// Fuzzes the RTF reader: the input is read as RTF bytes (and, when its size is even, also as
// UTF-16 text), the document is written back as RTF, and that RTF must read back to the same
// text.
#include <QGuiApplication>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;

void EnsureApp()
{
    if (QGuiApplication::instance()) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

QString Characters(const QTextDocument& doc)
{
    QString out;
    for (int i = 0; i < doc.characterCount() - 1; ++i) {
        out += doc.characterAt(i);
    }
    return out;
}

void ReadAndRoundTrip(QStringView input)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    const QTextCharFormat base;
    qvplatform::ReadRtf(input, cursor, base, true);
    // Also into the middle of a text, as pasting does.
    QTextCursor middle(&doc);
    middle.setPosition(doc.characterCount() / 2);
    qvplatform::ReadRtf(input, middle, base, false);

    const QString rtf = qvplatform::WriteRtf(doc);
    QTextDocument again;
    QTextCursor c(&again);
    if (qvplatform::ReadRtf(rtf, c, base, true) != qvplatform::ERtfReadResult::kOk ||
        Characters(again) != Characters(doc)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApp();
    if (size > kMaxInput || (size > 0 && !data)) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    ReadAndRoundTrip(QString::fromLatin1(bytes, static_cast<qsizetype>(size)));
    if (size > 0 && size % 2 == 0) {
        QString wide(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
        std::memcpy(wide.data(), data, size);
        ReadAndRoundTrip(wide);
    }
    return 0;
}
