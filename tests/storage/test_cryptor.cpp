/*
 * Checks that password-protected data opens with the right password and is otherwise left as it
 * was. The ciphertext for whole buffers is built here straight from MD5 and RC4, so
 * DecryptProjectBuffer is measured against a separate construction; streams are enciphered with
 * CryptStream under a key blob and handed to DecryptProjectStream. A password arrives either as an
 * argument or through a scripted prompt, whose counters show whether and how often it was
 * consulted. Decryption works in place, so a test that needs the ciphertext again copies it first.
 */
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <vector>

#include "FilterTestUtil.h"
#include "platform/io/Md5.h"
#include "platform/io/MemoryByteStream.h"
#include "platform/io/Rc4.h"
#include "storage/FileResult.h"
#include "storage/filters/Cryptor.h"
#include "storage/filters/KeyBlob.h"
#include "storage/filters/StreamFilters.h"

using namespace ywx;
using qvplatform::CMemoryByteStream;
using qvtest::ToBytes;

namespace {
// "protected." followed by the RC4 ciphertext (key: MD5 of the password's ANSI bytes).
std::vector<uint8_t> ProtectFile(const std::vector<uint8_t>& plain, const QByteArray& ansiPassword)
{
    const qvplatform::Md5Digest digest =
        qvplatform::Md5(ansiPassword.constData(), ansiPassword.size());
    // RC4 state advances with the bytes it processes, so a newly keyed cipher must meet the body
    // from its first byte; the prefix is added outside the cipher.
    qvplatform::CRc4 rc4;
    rc4.SetKey(digest.data(), digest.size());
    std::vector<uint8_t> out = ToBytes("protected.");
    std::vector<uint8_t> body = plain;
    rc4.Crypt(body.data(), body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Offers its answers in turn until one fits; an empty list is a cancelled prompt.
class CScriptedPrompt : public XPasswordPrompt {
public:
    explicit CScriptedPrompt(std::vector<QString> answers) : m_answers(std::move(answers)) {}
    bool AskPassword(IDecryptor& decryptor, bool userNameForm) override
    {
        // One call is one prompt, however many answers are tried in it. With no answers the loop
        // is skipped and the prompt returns false with m_tries still 0.
        ++m_asked;
        m_userNameForm = userNameForm;
        for (const QString& a : m_answers) {
            ++m_tries;
            if (decryptor.TryPassword(a)) {
                return true;
            }
        }
        return false;
    }
    std::vector<QString> m_answers;
    int m_asked = 0;
    int m_tries = 0;
    bool m_userNameForm = false;
};

// Needs a size of at least 4, because size - 4 is unsigned and would wrap. ProjectBytes(3000) is
// the four signature bytes followed by 2996 others.
std::vector<uint8_t> ProjectBytes(size_t size)
{
    std::vector<uint8_t> plain = ToBytes("UOCF");
    const std::vector<uint8_t> rest = qvtest::RandomBytes(size - 4, 5);
    plain.insert(plain.end(), rest.begin(), rest.end());
    return plain;
}

std::vector<uint8_t> Enciphered(const qvplatform::CSecretBytes& key,
                                const std::vector<uint8_t>& data)
{
    CMemoryByteStream s(data);
    CryptStream(s, kFilterEncode, key.Data(), static_cast<int32_t>(key.Size()));
    return s.Bytes();
}
}  // namespace

TEST(DecryptProjectBufferTest, PasswordGivenOrAsked)
{
    const std::vector<uint8_t> plain = ProjectBytes(3000);  // several 1024-byte chunks
    // The byte E9 here and the character U+00E9 typed at the prompt below must lead to the same
    // MD5 key.
    const std::vector<uint8_t> image = ProtectFile(plain, "Geheim\xE9");
    {
        std::vector<uint8_t> data = image;
        CScriptedPrompt prompt({});
        DecryptProjectBuffer(&prompt, data, "Geheim\xE9");
        EXPECT_EQ(plain, data);
        // The ten bytes of the prefix go along with the encryption: 3010 bytes become 3000.
        EXPECT_EQ(image.size() - 10, data.size());
        EXPECT_EQ(0, prompt.m_asked);
    }
    {
        // A wrong password given with the request fails once, without a prompt.
        std::vector<uint8_t> data = image;
        // The prompt holds the right answer, so consulting it would open the data; the unchanged
        // image and the zero count rule that out.
        CScriptedPrompt prompt({QStringLiteral("Geheim\u00E9")});
        DecryptProjectBuffer(&prompt, data, "wrong");
        EXPECT_EQ(image, data);
        EXPECT_EQ(0, prompt.m_asked);
    }
    {
        std::vector<uint8_t> data = image;
        // Recovering the plaintext at the third answer shows that the wrong and the empty one left
        // the ciphertext intact, all within a single AskPassword call.
        CScriptedPrompt prompt({QStringLiteral("nope"), QString(), QStringLiteral("Geheim\u00E9")});
        DecryptProjectBuffer(&prompt, data, "");
        EXPECT_EQ(plain, data);
        EXPECT_EQ(1, prompt.m_asked);
        EXPECT_EQ(3, prompt.m_tries);
        EXPECT_FALSE(prompt.m_userNameForm);
    }
    {
        std::vector<uint8_t> data = image;
        CScriptedPrompt cancelled({});
        DecryptProjectBuffer(&cancelled, data, "");
        EXPECT_EQ(image, data);
        DecryptProjectBuffer(nullptr, data, "");
        EXPECT_EQ(image, data);
    }
}

TEST(DecryptProjectBufferTest, SignatureCheckOnFirstChunk)
{
    std::vector<uint8_t> notProject = ProjectBytes(2000);
    // Spoiling the signature before enciphering leaves the password right but the plaintext wrong.
    // Success is judged by the decrypted start, so this too is reported as InvalidPassword.
    notProject[0] = 'X';
    const std::vector<uint8_t> image = ProtectFile(notProject, "pw");
    std::vector<uint8_t> data = image;
    qvxcrypt::CCryptor cryptor(&data);
    EXPECT_FALSE(cryptor.TryPassword(QStringLiteral("pw")));
    EXPECT_EQ(EDecryptFailure::InvalidPassword, cryptor.LastFailure());
    EXPECT_EQ(image, data);
    EXPECT_FALSE(cryptor.TryPassword(QString()));
    EXPECT_EQ(EDecryptFailure::EmptyPassword, cryptor.LastFailure());

    // Bodies of 1 to 3 bytes cannot hold the four-byte signature, so buffers of 11 to 13 bytes
    // must come back unchanged, prefix included.
    for (const size_t extra : {size_t{1}, size_t{2}, size_t{3}}) {
        // Made at its full size: growing it trips a false overflow warning at -O3.
        std::vector<uint8_t> tiny(10 + extra, 'U');
        const std::vector<uint8_t> magic = ToBytes("protected.");
        std::copy(magic.begin(), magic.end(), tiny.begin());
        const std::vector<uint8_t> before = tiny;
        DecryptProjectBuffer(nullptr, tiny, "pw");
        EXPECT_EQ(before, tiny) << extra;
    }
    // With no body at all the prefix is still stripped, which leaves an empty buffer.
    std::vector<uint8_t> bare = ToBytes("protected.");
    DecryptProjectBuffer(nullptr, bare, "pw");
    EXPECT_TRUE(bare.empty());
}

TEST(KeyBlobTest, AnsiOrUtf16)
{
    EXPECT_EQ(ToBytes("abc"), MakeKeyBlob(QStringLiteral("abc")).Bytes());
    EXPECT_EQ(std::vector<uint8_t>{0xE9}, MakeKeyBlob(QStringLiteral("\u00E9")).Bytes());
    // One character outside the ANSI range switches the whole text to UTF-16: the mark FF FE, then
    // 61 00 for "a" and 01 01 for U+0101, low byte first.
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFE, 'a', 0, 0x01, 0x01}),
              MakeKeyBlob(QStringLiteral("a\u0101")).Bytes());
    EXPECT_TRUE(MakeKeyBlob(QString()).Empty());
    // Starts true so that the check below proves the call cleared it. The question mark would give
    // this text the same bytes as a real "a?", which the UTF-16 form above avoids.
    bool lossless = true;
    EXPECT_EQ(QByteArray("a?"), TextToAnsi(QStringLiteral("a\u0101"), &lossless));
    EXPECT_FALSE(lossless);
}

TEST(DecryptProjectStreamTest, KindsOfProtection)
{
    const std::vector<uint8_t> data = ToBytes("object stream payload");
    // Names and passwords alternate, each closed by \r, so this holds two entries. The stream is
    // enciphered under the whole text while a user offers one entry, so a match must lead back to
    // the full list as the key.
    const QString list = QStringLiteral("ann\rone\rbob\rtwo\r");
    struct Case {
        const char* name;
        int kind;
        QString keyText;  // what enciphered the stream
        QString offered;
        bool opens;
        bool userNameForm;
    };
    // The last two cases guard the matching: "ann\rtwo\r" joins one entry's name to the other's
    // password, and "ann\r" is a piece of the list that a plain substring search would accept.
    const Case cases[] = {
        {"password", kProtectionPassword, QStringLiteral("pw"), QStringLiteral("pw"), true, false},
        {"default kind", kProtectionDefault, QStringLiteral("pw"), QStringLiteral("pw"), true,
         false},
        {"wrong password", kProtectionPassword, QStringLiteral("pw"), QStringLiteral("pW"), false,
         false},
        {"user and password", kProtectionUserPassword, QStringLiteral("u\rp\r"),
         QStringLiteral("u\rp\r"), true, true},
        {"first entry", kProtectionAccessList, list, QStringLiteral("ann\rone\r"), true, true},
        {"second entry", kProtectionAccessList, list, QStringLiteral("bob\rtwo\r"), true, true},
        {"no entry", kProtectionAccessList, list, QStringLiteral("ann\rtwo\r"), false, true},
        {"part of an entry", kProtectionAccessList, list, QStringLiteral("ann\r"), false, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> enciphered = Enciphered(MakeKeyBlob(c.keyText), data);
        {
            CMemoryByteStream s(enciphered);
            CScriptedPrompt prompt({c.offered});
            // The cases expect both kFileOk and kFileProtected, so a result left at -5 could not
            // pass them all.
            int result = -5;
            DecryptProjectStream(&prompt, s, &result, "", c.kind, list);
            EXPECT_EQ(c.opens ? kFileOk : kFileProtected, result) << c.name;
            EXPECT_EQ(c.opens ? data : enciphered, s.Bytes()) << c.name;
            EXPECT_EQ(c.userNameForm, prompt.m_userNameForm) << c.name;
        }
        {
            // The block above may have decrypted its stream in place, so this one starts again
            // from the ciphertext, with the password as an argument and no prompt to fall back on.
            CMemoryByteStream s(enciphered);
            int result = -5;
            const QByteArray ansi = c.offered.toLatin1();
            DecryptProjectStream(nullptr, s, &result,
                                 std::string_view(ansi.constData(), ansi.size()), c.kind, list);
            EXPECT_EQ(c.opens ? kFileOk : kFileProtected, result) << c.name;
        }
    }
    // The separators belong to the key and no terminator is added: 75 0D 70 0D.
    EXPECT_EQ(4u, MakeKeyBlob(QStringLiteral("u\rp\r")).Size());
}
