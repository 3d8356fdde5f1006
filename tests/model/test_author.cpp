/*
 * Checks how a project makes an author entry, how the entry's texts and time are set by property
 * id, and what it writes out. The fixture puts a locale with a fixed clock into the host before it
 * makes the project, so a creation time can be compared exactly. Tests add an author inside an
 * open edit, look it up again by id, and then read it, change it or hand it an action that
 * collects its properties.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "../core/LocaleInfoStub.h"
#include "../core/ProjectFixture.h"
#include "core/CUpdateInfo.h"
#include "model/CAuthor.h"
#include "model/ChartPartFakes.h"

namespace qvtest {
namespace {

class CTodayLocale final : public CObj, public CLocaleInfoStub {
public:
    // The quarter of a day has an exact binary form, so the tests can compare the time with plain
    // equality.
    static constexpr double kToday = 46001.25;
    double GetNow() override { return kToday; }
};

// Collects what an author writes: ids, texts and the time's bytes.
class CAuthorWriter final : public XAction {
public:
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        m_ids.push_back(id);
        m_lengths.push_back(length);
        // The time arrives with a length of 0, so the number of bytes to copy comes from the
        // double itself and not from the length argument.
        if (id == kAuthorPropTime) {
            std::memcpy(&m_time, value, sizeof(m_time));
        } else {
            // The length counts UTF-16 units, not bytes: "Kim" arrives as 3.
            m_texts.push_back(QString::fromUtf16(static_cast<const char16_t*>(value), length));
        }
    }
    std::vector<int32_t> m_ids;
    std::vector<int32_t> m_lengths;
    std::vector<QString> m_texts;
    double m_time = 0;
};

class AuthorTest : public CProjectTest {
protected:
    AuthorTest()
    {
        // The clock is in place before MakeProject runs, so the project is made with the fixed
        // time already in the host.
        m_host->m_locale = XPtr<XLocaleInfo>(new CTodayLocale);
        m_project = MakeProject();
    }
    // The project is released here, while m_real and the members of the base fixture still exist.
    ~AuthorTest() override { m_project.ResetObjectPtr(); }

    // Answers null both for an id the project does not hold and for an object that is no CAuthor.
    // The local XPtr is gone on return, so the pointer is borrowed and is good only while the
    // project keeps the entry.
    CAuthor* Author(int32_t id)
    {
        XPtr<CDataUnknown> found;
        m_project->FindObject(kTypeAuthor, id, &found);
        return dynamic_cast<CAuthor*>(found.Get());
    }
    // Adds an author inside an open edit and answers the project's change flags.
    uint32_t AddAuthor(const QString* name, const QString* email)
    {
        m_project->BeginDoing(0, 0, true);
        m_project->AddAuthor(name, email);
        // The flags are read before EndDoing, while the edit that made the change is still open.
        const uint32_t flags = m_project->GetUpdateInfo().GetTypeWord(kTypeProject);
        m_project->EndDoing(kResultOk, false);
        return flags;
    }

    // Binds the type code to the real creator, which is what lets the cast in Author succeed.
    CCreatorBindings m_real{{kTypeAuthor, &CAuthor::Creator}};
    XPtr<CProject> m_project;
};

TEST_F(AuthorTest, AddingAnAuthorMakesTheNextEntryWithNameAddressAndNow)
{
    const QString name = QStringLiteral("Ann Lee");
    const QString email = QStringLiteral("ann@example.org");
    EXPECT_EQ(AddAuthor(&name, &email) & CProject::kChangedFileInfo, CProject::kChangedFileInfo);
    CAuthor* first = Author(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QString::fromUtf16(first->GetName()), name);
    EXPECT_EQ(QString::fromUtf16(first->GetEmail()), email);
    EXPECT_EQ(QString::fromUtf16(first->GetThirdText()), QString());
    EXPECT_EQ(first->GetTime(), CTodayLocale::kToday);
    QString shown;
    first->GetDisplayName(shown);
    EXPECT_EQ(shown, name);

    // Empty texts change nothing the project shows; the entry is still made, with the next id.
    EXPECT_EQ(AddAuthor(nullptr, nullptr) & CProject::kChangedFileInfo, 0u);
    ASSERT_NE(Author(1), nullptr);
    EXPECT_EQ(QString::fromUtf16(Author(1)->GetName()), QString());
    // Indexing needs a real terminated string, so a null address given to AddAuthor must not come
    // back as a null pointer.
    EXPECT_EQ(Author(1)->GetEmail()[0], u'\0');
}

TEST_F(AuthorTest, TextPropertiesTakeTheirCountOrRunToTheEnd)
{
    AddAuthor(nullptr, nullptr);
    CAuthor* author = Author(0);
    ASSERT_NE(author, nullptr);
    const char16_t text[] = u"Ronald Smith";
    struct SCase {
        int32_t id;
        int32_t extra;
        const char16_t* value;
        QString expected;
    };
    // The cases run in order on one author. A positive count takes that many units, so 5 cuts
    // "Ronald Smith" to "Ronal", while 0 and -1 read up to the terminator. The null case relies on
    // the full name set just before it.
    const SCase cases[] = {
        {kAuthorPropName, 5, text, QStringLiteral("Ronal")},
        {kAuthorPropName, 0, text, QStringLiteral("Ronald Smith")},
        {kAuthorPropName, 0, nullptr, QStringLiteral("Ronald Smith")},  // null keeps the text
        {kAuthorPropEmail, -1, u"r@s.t", QStringLiteral("r@s.t")},
        {kAuthorPropThirdText, 3, u"abcdef", QStringLiteral("abc")},
    };
    for (const SCase& c : cases) {
        // The answer is kAuthorChanged even for the null value that leaves the text as it was.
        EXPECT_EQ(author->SetPropertyById(c.id, c.value, c.extra), kAuthorChanged);
        const QString got = c.id == kAuthorPropName    ? author->Name()
                            : c.id == kAuthorPropEmail ? author->Email()
                                                       : author->ThirdText();
        EXPECT_EQ(got, c.expected) << c.id << " " << c.extra;
    }
}

TEST_F(AuthorTest, WritesEveryTextEvenEmptyAndTheTimeBytes)
{
    AddAuthor(nullptr, nullptr);
    CAuthor* author = Author(0);
    ASSERT_NE(author, nullptr);
    const double when = 40123.75;
    EXPECT_EQ(author->SetPropertyById(kAuthorPropTime, &when, 0), kAuthorChanged);
    author->SetPropertyById(kAuthorPropName, u"Kim", 0);

    CAuthorWriter writer;
    author->WriteProperties(writer);
    EXPECT_EQ(writer.m_ids, (std::vector<int32_t>{kAuthorPropName, kAuthorPropEmail,
                                                  kAuthorPropThirdText, kAuthorPropTime}));
    // One length per written id in the same order: 3 units for "Kim", 0 for each of the two empty
    // texts, and 0 for the time, which is not counted text.
    EXPECT_EQ(writer.m_lengths, (std::vector<int32_t>{3, 0, 0, 0}));
    EXPECT_EQ(writer.m_texts, (std::vector<QString>{QStringLiteral("Kim"), {}, {}}));
    EXPECT_EQ(std::memcmp(&writer.m_time, &when, sizeof(when)), 0);
    // The project's style values read as nothing when the project sets none.
    EXPECT_EQ(author->GetProjectStyleInt1(), 0);
    EXPECT_TRUE(author->GetProjectStyleText3().isEmpty());
}

}  // namespace
}  // namespace qvtest
