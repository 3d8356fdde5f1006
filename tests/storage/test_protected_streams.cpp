/*
 * Checks how a protected stream is opened: a password that is given comes first, then the stored
 * one, then the prompt. Each test enciphers a known payload in memory and compares the bytes after
 * the call. The fixture points the settings at a file in a temporary folder, which keeps the
 * stored password apart from the user's own settings.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

#include "FilterTestUtil.h"
#include "platform/io/MemoryByteStream.h"
#include "platform/settings/RegistryStore.h"
#include "storage/FileResult.h"
#include "storage/filters/Cryptor.h"
#include "storage/filters/KeyBlob.h"
#include "storage/filters/ProtectedStreams.h"
#include "storage/filters/StreamFilters.h"

using namespace ywx;
using qvplatform::CMemoryByteStream;

namespace {

// Records how it was asked; offers nothing.
class CCountingPrompt : public XPasswordPrompt {
public:
    bool AskPassword(IDecryptor&, bool userNameForm) override
    {
        ++m_asked;
        m_userNameForm = userNameForm;
        // False means that no password was offered, so opening ends as protected.
        return false;
    }
    int m_asked = 0;
    // Starts as true, so a false seen later was set by a call.
    bool m_userNameForm = true;
};

class ProtectedStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The former path is kept first, since TearDown puts it back.
        m_oldPath = qvplatform::SettingsFilePath();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
    }
    void TearDown() override { qvplatform::SetSettingsFilePath(m_oldPath); }

    std::vector<uint8_t> Enciphered(const QString& password)
    {
        CMemoryByteStream s(m_plain);
        const qvplatform::CSecretBytes key = MakeKeyBlob(password);
        // Works in place on a copy, so m_plain stays as the text to compare with.
        CryptStream(s, kFilterEncode, key.Data(), static_cast<int32_t>(key.Size()));
        return s.Bytes();
    }

    QTemporaryDir m_dir;
    QString m_oldPath;
    std::vector<uint8_t> m_plain = qvtest::ToBytes("object stream payload");
};

TEST_F(ProtectedStreamTest, WithoutAPasswordTheStoredOneIsTriedBeforeAsking)
{
    const std::vector<uint8_t> enciphered = Enciphered(QStringLiteral("pw"));
    {
        // Nothing stored: the prompt asks, in the password form for the default kind.
        CMemoryByteStream s(enciphered);
        CCountingPrompt prompt;
        // A start value of its own shows that the call sets the result.
        int result = -5;
        OpenProtectedStream(&prompt, s, result, "", -1, QString());
        EXPECT_EQ(result, kFileProtected);
        EXPECT_EQ(prompt.m_asked, 1);
        EXPECT_FALSE(prompt.m_userNameForm);
        // A refused stream keeps its enciphered bytes.
        EXPECT_EQ(s.Bytes(), enciphered);
    }
    ASSERT_TRUE(qvplatform::WriteRegistryString(
        qvplatform::kRegCurrentUser, QStringLiteral("Files"),
        QStringLiteral("StoredProjectPassword"), QStringLiteral("pw")));
    {
        CMemoryByteStream s(enciphered);
        CCountingPrompt prompt;
        int result = -5;
        OpenProtectedStream(&prompt, s, result, "", -1, QString());
        EXPECT_EQ(result, kFileOk);
        EXPECT_EQ(prompt.m_asked, 0);
        EXPECT_EQ(s.Bytes(), m_plain);
    }
    {
        // A password given wins over the stored one.
        CMemoryByteStream s(enciphered);
        int result = -5;
        // The stored password would fit, but a wrong one that is given is not replaced by it.
        OpenProtectedStream(nullptr, s, result, "other", kProtectionPassword, QString());
        EXPECT_EQ(result, kFileProtected);
    }
}

TEST_F(ProtectedStreamTest, ACopyOpensInPlaceAsAPasswordProtectedStream)
{
    const std::vector<uint8_t> enciphered = Enciphered(QStringLiteral("pw"));
    std::vector<uint8_t> data = enciphered;
    EXPECT_EQ(OpenProtectedStreamForCopy(nullptr, data, "wrong"), kFileProtected);
    // Unchanged after a failure, the same data can serve for the next attempt.
    EXPECT_EQ(data, enciphered);

    CCountingPrompt prompt;
    EXPECT_EQ(OpenProtectedStreamForCopy(&prompt, data, ""), kFileProtected);
    EXPECT_EQ(prompt.m_asked, 1);
    EXPECT_FALSE(prompt.m_userNameForm);
    EXPECT_EQ(data, enciphered);

    EXPECT_EQ(OpenProtectedStreamForCopy(nullptr, data, "pw"), kFileOk);
    EXPECT_EQ(data, m_plain);
}

}  // namespace
