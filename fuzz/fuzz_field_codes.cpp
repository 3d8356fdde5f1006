// Fuzzes the field codes of chart texts: the input, read as UTF-8, is expanded as a plain text
// and as a rich text, and its date codes get a new format word, which must then be the word
// found first.
#include <QGuiApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "text/FieldCodes.h"
#include "text/HFTargets.h"
#include "text/RichTextStartup.h"

namespace {

constexpr size_t kMaxInput = 1 << 14;

void EnsureApp()
{
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_field_codes";
        static char* argv[] = {name, nullptr};
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
    }
    if (!ywx::IsRichTextStarted()) {
        ywx::RichTextStartup(true);
    }
    ywx::StartFieldCodes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    EnsureApp();
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The word comes from the input too, so that every word is tried.
    const uint16_t word = size >= 2 ? static_cast<uint16_t>(data[0] | (data[1] << 8)) : 0x8000;

    QString plain = input;
    ywx::ReplaceFieldCodesInPlainText(plain, nullptr);

    QString rich = input;
    ywx::ExpandFieldCodesInRtfByList(rich, nullptr);
    ywx::ExpandPageIndependentFieldCodes(rich, nullptr);

    QString dated = input;
    if (ywx::SetDateFormatOfFieldCodes(dated, word)) {
        uint16_t found = 0;
        if (!ywx::FindDateFormat(dated, found) || found != word) {
            std::abort();
        }
        // Setting the same word again changes nothing.
        if (ywx::SetDateFormatOfFieldCodes(dated, word)) {
            std::abort();
        }
    }
    return 0;
}
