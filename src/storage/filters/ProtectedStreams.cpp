/*
 * Decides which password is tried on an enciphered project stream: the given one, else the stored
 * one, else what the prompt obtains. Each try is a call of DecryptProjectStream on the same
 * stream, which a failed try leaves unchanged, so the next can start from the same bytes. The
 * variant for copies wraps its bytes in a memory stream and follows the same path.
 */
#include "storage/filters/ProtectedStreams.h"

#include <QByteArray>

#include "platform/io/MemoryByteStream.h"
#include "platform/io/SecretBytes.h"
#include "platform/settings/RegistryStore.h"
#include "storage/filters/Cryptor.h"
#include "storage/filters/ProtectionSettings.h"

namespace ywx {

namespace {

// The stored password: a value of the current user's settings, group and name split at the
// last '/' of the key.
QString StoredPassword()
{
    const QString key = QString::fromLatin1(kStoredPasswordSettingKey);
    // "Files/StoredProjectPassword" splits into the group "Files" and the name
    // "StoredProjectPassword".
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    return qvplatform::ReadRegistryText(qvplatform::kRegCurrentUser, key.left(slash),
                                        key.mid(slash + 1));
}

}  // namespace

void OpenProtectedStream(XPasswordPrompt* prompt, qvplatform::ByteStream& stream, int& result,
                         std::string_view password, int keyLength, const QString& name)
{
    const int kind = keyLength == kProtectionDefault ? kProtectionPassword : keyLength;
    // A given password is final: if it is wrong, neither the stored one nor the prompt is tried.
    if (!password.empty()) {
        DecryptProjectStream(prompt, stream, &result, password, kind, name);
        return;
    }
    QString stored = StoredPassword();
    if (stored.isEmpty()) {
        DecryptProjectStream(prompt, stream, &result, {}, kind, name);
        return;
    }
    QByteArray bytes = stored.toLatin1();
    // The stored password is tried once, without asking; a wrong one leaves the prompt.
    DecryptProjectStream(nullptr, stream, &result,
                         std::string_view(bytes.constData(), bytes.size()), kind, name);
    qvplatform::WipeMemory(bytes.data(), static_cast<size_t>(bytes.size()));
    stored.detach();
    qvplatform::WipeMemory(stored.data(), static_cast<size_t>(stored.size()) * 2);
    if (result != 0 && prompt) {
        DecryptProjectStream(prompt, stream, &result, {}, kind, name);
    }
}

int OpenProtectedStreamForCopy(XPasswordPrompt* prompt, std::vector<uint8_t>& data,
                               std::string_view password)
{
    qvplatform::CMemoryByteStream stream(std::move(data));
    int result = 0;
    OpenProtectedStream(prompt, stream, result, password, kProtectionPassword, QString());
    // The bytes were moved into the stream, so they are taken back whether or not it opened.
    data = stream.Take();
    return result;
}

}  // namespace ywx
