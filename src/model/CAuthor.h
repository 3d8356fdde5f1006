#pragma once

#include <QString>
#include <cstdint>

#include "model/XAuthor.h"
#include "undo/CDataHolded.h"

namespace ywx {

// Property ids of an author. They are stored in files and never change.
enum EAuthorProperty : int32_t {
    kAuthorPropName = 19,
    kAuthorPropEmail = 35,
    kAuthorPropThirdText = 51,
    kAuthorPropTime = 72,
};

// What an author's property setter answers for its own properties.
constexpr int32_t kAuthorChanged = 4;

// An author of a project (type -35): name, e-mail address, a third text and when the entry was
// made. Authors are made by the file readers and the project's add-author operation; their
// changes are never recorded.
class CAuthor final : public XAuthor, public CDataHolded {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    // The time is now, as the project's locale service tells it.
    CAuthor(CDataUnknown* owner, int32_t id);

    // XAuthor
    using CDataHolded::GetName;
    const char16_t* GetName() override { return Chars(m_name); }
    const char16_t* GetEmail() override { return Chars(m_email); }
    double GetTime() override { return m_time; }
    const char16_t* GetThirdText() override { return Chars(m_thirdText); }
    int32_t GetProjectStyleInt2() override;
    int32_t GetProjectStyleInt1() override;
    QString GetProjectStyleText3() override;

    // Object
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = m_name; }

    // Data object
    int32_t GetTypeCode() override { return kTypeAuthor; }
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void WriteProperties(XAction& action) override;

    // The add-author operation stores its texts directly.
    void SetTexts(const QString& name, const QString& email);
    const QString& Name() const { return m_name; }
    const QString& Email() const { return m_email; }
    const QString& ThirdText() const { return m_thirdText; }

private:
    ~CAuthor() override = default;

    static const char16_t* Chars(const QString& text)
    {
        return reinterpret_cast<const char16_t*>(text.utf16());
    }

    QString m_name;
    QString m_email;
    QString m_thirdText;
    double m_time = 0;
};

}  // namespace ywx
