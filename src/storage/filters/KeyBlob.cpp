/*
 * Converts text to and from the ANSI code page and turns a password or access list into the bytes
 * that key the stream cipher.
 */
#include "storage/filters/KeyBlob.h"

#include "platform/text/CodePages.h"

#include <vector>

namespace ywx {

namespace {
constexpr uint8_t kUtf16Bom0 = 0xFF;
constexpr uint8_t kUtf16Bom1 = 0xFE;
}  // namespace

QByteArray TextToAnsi(const QString& text, bool* lossless)
{
    return qvplatform::TextToBytes(text, qvplatform::AnsiCodePage(), lossless);
}

QString AnsiToText(const QByteArray& bytes)
{
    return qvplatform::BytesToText(bytes, qvplatform::AnsiCodePage());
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
        // Room for the mark and two bytes per code unit is taken at once, so the vector does not
        // grow and leave pieces of the key in freed memory.
        key.reserve(static_cast<size_t>(text.size()) * 2 + 2);
        key.push_back(kUtf16Bom0);
        key.push_back(kUtf16Bom1);
        for (const QChar ch : text) {
            // The low byte goes first: U+4E2D is stored as 2D 4E.
            key.push_back(static_cast<uint8_t>(ch.unicode() & 0xFF));
            key.push_back(static_cast<uint8_t>(ch.unicode() >> 8));
        }
    }
    qvplatform::WipeMemory(ansi.data(), static_cast<size_t>(ansi.size()));
    return qvplatform::CSecretBytes(std::move(key));
}

}  // namespace ywx
