/*
 * Opens protected data in one of two ways: RC4 over a whole file image, or the rotor filter over
 * an object stream. The two functions at the end build a CCryptor for their target, then either
 * try the given password once or hand the cryptor to the prompt, which feeds it through
 * TryPassword. That method takes the buffer or the stream path according to which target was set,
 * and leaves the outcome in the success flag and the failure reason, where the caller picks it up.
 */
#include "storage/filters/Cryptor.h"

#include <algorithm>
#include <cstring>

#include "platform/io/Md5.h"
#include "platform/io/Rc4.h"
#include "platform/io/SecretBytes.h"
#include "storage/FileResult.h"
#include "storage/filters/KeyBlob.h"
#include "storage/filters/StreamFilters.h"

namespace qvxcrypt {

namespace {
constexpr char kProjectSignature[] = "UOCF";
constexpr size_t kProjectSignatureSize = 4;
// A whole protected file is deciphered in chunks of this size; the first one proves the
// password.
constexpr size_t kFirstChunkSize = 1024;
constexpr QChar kEntryEnd = u'\r';
constexpr int kLinesPerEntry = 2;

// The access-list entry that starts at 'from': up to just after the second CR (or to the end).
qsizetype EntryEnd(const QString& list, qsizetype from)
{
    // For the list "a\rb\rc\rd\r" and a start at 0, the CRs are found at 1 and 3, so the result is
    // 4, where the next entry begins.
    qsizetype pos = from;
    for (int line = 0; line < kLinesPerEntry; ++line) {
        const qsizetype cr = list.indexOf(kEntryEnd, pos);
        if (cr < 0) {
            return list.size();
        }
        pos = cr + 1;
    }
    return pos;
}

bool IsAccessListEntry(const QString& list, const QString& offered)
{
    qsizetype from = 0;
    while (from < list.size()) {
        const qsizetype end = EntryEnd(list, from);
        // The offered text has to equal a whole entry, its CRs included. EntryEnd returns a
        // position beyond 'from' here, so the loop moves on and ends.
        if (QStringView(list).mid(from, end - from) == offered) {
            return true;
        }
        from = end;
    }
    return false;
}
}  // namespace

CCryptor::CCryptor(std::vector<uint8_t>* image) : m_image(image) {}

CCryptor::CCryptor(qvplatform::ByteStream* stream, int kind, const QString& accessList)
    : m_stream(stream),
      m_accessList(kind == ywx::kProtectionAccessList ? accessList : QString()),
      m_kind(kind == ywx::kProtectionDefault ? ywx::kProtectionPassword : kind)
{
}

CCryptor::~CCryptor()
{
    WipePassword();
}

void CCryptor::WipePassword()
{
    if (!m_password.isEmpty()) {
        // Text buffers can be shared between copies; detaching first keeps the wipe from blanking
        // a text that someone else still holds. A character takes two bytes.
        m_password.detach();
        qvplatform::WipeMemory(m_password.data(), static_cast<size_t>(m_password.size()) * 2);
        m_password.clear();
    }
}

bool CCryptor::TryPassword(const QString& password)
{
    // Each attempt starts afresh, so the flag and the failure reason speak of the latest password
    // only.
    WipePassword();
    m_password = password;
    m_succeeded = false;
    m_failure = ywx::EDecryptFailure::None;
    if (m_password.isEmpty()) {
        m_failure = ywx::EDecryptFailure::EmptyPassword;
        return false;
    }
    if (m_image) {
        m_succeeded = DecryptBuffer();
    } else if (m_stream) {
        m_succeeded = DecryptStream();
    } else {
        m_failure = ywx::EDecryptFailure::NoTarget;
    }
    return m_succeeded;
}

bool CCryptor::DecryptBuffer()
{
    std::vector<uint8_t>& image = *m_image;
    // A shorter image would make the subtraction for the total wrap round. The magic itself is not
    // compared here; the image must already be known to begin with it.
    if (image.size() < ywx::kProtectedFileMagicSize) {
        m_failure = ywx::EDecryptFailure::NoTarget;
        return false;
    }
    // The hash covers the password's ANSI bytes up to the first NUL.
    QByteArray ansi = ywx::TextToAnsi(m_password);
    const qsizetype nul = ansi.indexOf('\0');
    const size_t hashed = static_cast<size_t>(nul < 0 ? ansi.size() : nul);
    qvplatform::Md5Digest digest = qvplatform::Md5(ansi.constData(), hashed);
    // The password bytes and the digest are wiped as soon as the next step has used them, ahead of
    // the early return for a bad key.
    qvplatform::WipeMemory(ansi.data(), static_cast<size_t>(ansi.size()));
    qvplatform::CRc4 rc4;
    const bool keyed = rc4.SetKey(digest.data(), digest.size());
    qvplatform::WipeMemory(digest.data(), digest.size());
    if (!keyed) {
        m_failure = ywx::EDecryptFailure::BadKey;
        return false;
    }
    // The first chunk is deciphered on its own: a wrong password shows in its signature, and
    // the image stays untouched until the password has proved itself.
    const size_t total = image.size() - ywx::kProtectedFileMagicSize;
    // An image of 2010 bytes has a total of 2000, so the first chunk is 1024 and 976 remain for
    // later; one of 510 bytes fits whole into a first chunk of 500.
    const size_t first = std::min(kFirstChunkSize, total);
    std::vector<uint8_t> head(
        image.begin() + ywx::kProtectedFileMagicSize,
        image.begin() + static_cast<std::ptrdiff_t>(ywx::kProtectedFileMagicSize + first));
    if (!head.empty()) {
        rc4.Crypt(head.data(), head.size());
        // The size is tested first so that the comparison stays inside the chunk.
        if (head.size() < kProjectSignatureSize ||
            std::memcmp(head.data(), kProjectSignature, kProjectSignatureSize) != 0) {
            qvplatform::WipeMemory(head.data(), head.size());
            m_failure = ywx::EDecryptFailure::InvalidPassword;
            return false;
        }
    }
    // The key stream runs on: the rest is deciphered in place behind the first chunk.
    std::memmove(image.data(), image.data() + ywx::kProtectedFileMagicSize, total);
    // The move has put cipher text at the front again. The head is copied over it in plain form,
    // because a second pass would meet a later part of the key stream and garble it.
    if (!head.empty()) {
        std::memcpy(image.data(), head.data(), head.size());
        qvplatform::WipeMemory(head.data(), head.size());
    }
    if (total > first) {
        rc4.Crypt(image.data() + first, total - first);
    }
    // The move leaves ten stale bytes at the end, which are cut off here.
    image.resize(total);
    return true;
}

bool CCryptor::DecryptStream()
{
    qvplatform::CSecretBytes key;
    // With an access list the password only has to match an entry; the key is made from the whole
    // list. For the other kinds the password itself gives the key.
    if (m_kind == ywx::kProtectionAccessList) {
        if (!IsAccessListEntry(m_accessList, m_password)) {
            m_failure = ywx::EDecryptFailure::InvalidPassword;
            return false;
        }
        key = ywx::MakeKeyBlob(m_accessList);
    } else {
        key = ywx::MakeKeyBlob(m_password);
    }
    if (key.Empty()) {
        m_failure = ywx::EDecryptFailure::BadKey;
        return false;
    }
    const int rc = ywx::CryptStream(*m_stream, ywx::kFilterDecode, key.Data(),
                                    static_cast<int32_t>(key.Size()));
    // A filter error of whatever sort is reported as a wrong password.
    if (rc != ywx::kFileOk) {
        m_failure = ywx::EDecryptFailure::InvalidPassword;
        return false;
    }
    return true;
}

}  // namespace qvxcrypt

namespace ywx {

namespace {
// A password given with the request is ANSI text.
QString PasswordText(std::string_view password)
{
    return AnsiToText(QByteArray(password.data(), static_cast<qsizetype>(password.size())));
}
}  // namespace

void DecryptProjectBuffer(XPasswordPrompt* prompt, std::vector<uint8_t>& image,
                          std::string_view password)
{
    // Nothing is returned, so success shows only in the image itself.
    qvxcrypt::CCryptor cryptor(&image);
    if (!password.empty()) {
        QString text = PasswordText(password);
        cryptor.TryPassword(text);
        // The cryptor still shares this text. Detaching gives the local its own buffer to wipe,
        // and the cryptor wipes its copy when it is destroyed.
        text.detach();
        qvplatform::WipeMemory(text.data(), static_cast<size_t>(text.size()) * 2);
    } else if (prompt) {
        prompt->AskPassword(cryptor, false);
    }
}

void DecryptProjectStream(XPasswordPrompt* prompt, qvplatform::ByteStream& stream, int* result,
                          std::string_view password, int kind, const QString& accessList)
{
    // The default kind is mapped before the prompt is called, so that -1 counts as 16 in the flag
    // passed there.
    const int effectiveKind = kind == kProtectionDefault ? kProtectionPassword : kind;
    qvxcrypt::CCryptor cryptor(&stream, effectiveKind, accessList);
    if (!password.empty()) {
        QString text = PasswordText(password);
        cryptor.TryPassword(text);
        text.detach();
        qvplatform::WipeMemory(text.data(), static_cast<size_t>(text.size()) * 2);
    } else if (prompt) {
        prompt->AskPassword(cryptor, effectiveKind != kProtectionPassword);
    }
    // With neither a password nor a prompt no attempt is made, and the result is kFileProtected.
    if (result) {
        *result = cryptor.Succeeded() ? kFileOk : kFileProtected;
    }
}

}  // namespace ywx
