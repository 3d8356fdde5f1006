#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/io/ByteStream.h"
#include "storage/filters/IDecryptor.h"
#include "storage/filters/XPasswordPrompt.h"

namespace ywx {

// Protection kinds of an enciphered object stream.
enum EProtectionKind : int {
    kProtectionNone = 0,
    kProtectionDefault = -1,  // stands for kProtectionPassword
    kProtectionPassword = 16,
    kProtectionUserPassword = 32,
    kProtectionAccessList = 48,
};

// Why an attempt on a whole protected file failed. Kept for debugging, never shown.
enum class EDecryptFailure {
    None,
    EmptyPassword,
    NoTarget,
    BadKey,
    InvalidPassword,  // the plain text does not start with the project signature
};

}  // namespace ywx

namespace qvxcrypt {

// Opens password-protected data: a whole "protected." file image (RC4 keyed with the MD5 of the
// password's ANSI bytes) or an enciphered object stream (the rotor cipher filter keyed with a key
// blob). Lives for one entry call; the password it holds is wiped when it goes.
class CCryptor final : public ywx::IDecryptor {
public:
    // Buffer mode over a whole file image that begins with "protected.".
    explicit CCryptor(std::vector<uint8_t>* image);
    // Stream mode over an enciphered object stream.
    CCryptor(qvplatform::ByteStream* stream, int kind, const QString& accessList);
    ~CCryptor() override;
    CCryptor(const CCryptor&) = delete;
    CCryptor& operator=(const CCryptor&) = delete;

    bool TryPassword(const QString& password) override;

    bool Succeeded() const { return m_succeeded; }
    ywx::EDecryptFailure LastFailure() const { return m_failure; }

private:
    bool DecryptBuffer();
    bool DecryptStream();
    void WipePassword();

    QString m_password;
    std::vector<uint8_t>* m_image = nullptr;
    qvplatform::ByteStream* m_stream = nullptr;
    bool m_succeeded = false;
    QString m_accessList;
    int m_kind = ywx::kProtectionPassword;
    ywx::EDecryptFailure m_failure = ywx::EDecryptFailure::None;
};

}  // namespace qvxcrypt

namespace ywx {

inline constexpr char kProtectedFileMagic[] = "protected.";
inline constexpr size_t kProtectedFileMagicSize = 10;

// Deciphers a whole protected file image in place. A non-empty password is tried once; with an
// empty one the prompt asks the user (no prompt: nothing happens). On success the image holds the
// plain file; otherwise it is left exactly as it was.
void DecryptProjectBuffer(XPasswordPrompt* prompt, std::vector<uint8_t>& image,
                          std::string_view password);

// Deciphers an enciphered object stream in place; result 0 on success, 200 otherwise (the stream
// is then unchanged). kind -1 means 16; accessList is used for kind 48 only.
void DecryptProjectStream(XPasswordPrompt* prompt, qvplatform::ByteStream& stream, int* result,
                          std::string_view password, int kind, const QString& accessList);

}  // namespace ywx
