#include "storage/filters/KeyBlob.h"

#include <unicode/ucnv.h>

#include <vector>

namespace ywx {

namespace {
// Linux has no ANSI code page; chart files come from Western systems.
constexpr char kAnsiConverterName[] = "windows-1252";
constexpr uint8_t kUtf16Bom0 = 0xFF;
constexpr uint8_t kUtf16Bom1 = 0xFE;

struct CConverter {
    UConverter* conv = nullptr;
    CConverter()
    {
        UErrorCode status = U_ZERO_ERROR;
        conv = ucnv_open(kAnsiConverterName, &status);
        if (U_FAILURE(status)) {
            conv = nullptr;
        }
    }
    ~CConverter()
    {
        if (conv) {
            ucnv_close(conv);
        }
    }
};
}  // namespace

QByteArray TextToAnsi(const QString& text, bool* lossless)
{
    if (lossless) {
        *lossless = true;
    }
    if (text.isEmpty()) {
        return {};
    }
    CConverter c;
    if (!c.conv) {
        if (lossless) {
            *lossless = false;
        }
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(c.conv, "?", 1, &status);
    status = U_ZERO_ERROR;
    // A single-byte code page needs at most one byte per UTF-16 unit.
    std::vector<char> out(static_cast<size_t>(text.size()) + 1);
    const int32_t n = ucnv_fromUChars(c.conv, out.data(), static_cast<int32_t>(out.size()),
                                      reinterpret_cast<const UChar*>(text.utf16()),
                                      static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        if (lossless) {
            *lossless = false;
        }
        return {};
    }
    QByteArray bytes(out.data(), n);
    // The text may be a password.
    qvplatform::WipeMemory(out.data(), out.size());
    if (lossless) {
        *lossless = AnsiToText(bytes) == text;
    }
    return bytes;
}

QString AnsiToText(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return {};
    }
    CConverter c;
    if (!c.conv) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    std::vector<UChar> out(static_cast<size_t>(bytes.size()) * 2 + 1);
    const int32_t n = ucnv_toUChars(c.conv, out.data(), static_cast<int32_t>(out.size()),
                                    bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        qvplatform::WipeMemory(out.data(), out.size() * sizeof(UChar));
        return {};
    }
    QString text(reinterpret_cast<const QChar*>(out.data()), n);
    qvplatform::WipeMemory(out.data(), out.size() * sizeof(UChar));
    return text;
}

qvplatform::CSecretBytes MakeKeyBlob(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    bool lossless = false;
    QByteArray ansi = TextToAnsi(text, &lossless);
    std::vector<uint8_t> key;
    if (lossless) {
        key.assign(ansi.begin(), ansi.end());
    } else {
        key.reserve(static_cast<size_t>(text.size()) * 2 + 2);
        key.push_back(kUtf16Bom0);
        key.push_back(kUtf16Bom1);
        for (const QChar ch : text) {
            key.push_back(static_cast<uint8_t>(ch.unicode() & 0xFF));
            key.push_back(static_cast<uint8_t>(ch.unicode() >> 8));
        }
    }
    qvplatform::WipeMemory(ansi.data(), static_cast<size_t>(ansi.size()));
    return qvplatform::CSecretBytes(std::move(key));
}

}  // namespace ywx
