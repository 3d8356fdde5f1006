/*
 * Holds an author's three texts and time as a data object whose properties are set and written by
 * id. The property ids handled here go to the fields, and the rest pass to CDataHolded. Style
 * values aren't stored: each getter asks the project afresh. Attaching and unComplete wrap the
 * base call in a structure record.
 */
#include "model/CAuthor.h"

#include <cstring>

#include "core/XProject.h"
#include "model/ModelSupport.h"
#include "platform/locale/SystemLocale.h"
#include "styles/CProjectStyle.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// Reads a text property: a count above 0 takes that many characters, else up to the end mark.
QString ReadText(const void* value, int32_t extra)
{
    const auto* text = static_cast<const char16_t*>(value);
    // WriteProperties passes an empty text with count 0, which lands in the end-mark branch and
    // still reads back empty, because utf16() is zero-terminated.
    return extra > 0 ? QString::fromUtf16(text, extra) : QString::fromUtf16(text);
}

bool ReadProjectStyle(CDataUnknown* author, uint32_t mask, CProjectStyle& style)
{
    XProject* project = ProjectOf(author);
    // The mask works both ways: it names the wanted field going in, and its bit must still be set
    // afterwards for the field to count as present.
    style.mask = mask;
    return project && project->GetProjectStyle(style) && (style.mask & mask) != 0;
}

}  // namespace

bool CAuthor::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CAuthor(owner, id));
    return true;
}

CAuthor::CAuthor(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id)
{
    CDataFactory* factory = GetDataFactory();
    XIFHolder* host = factory ? factory->GetHostInterfaceHolder() : nullptr;
    XLocaleInfo* locale = host ? host->GetLocaleInfoIf() : nullptr;
    // Without a locale service the system clock tells the time.
    m_time = locale ? locale->GetNow() : qvplatform::CurrentOleDate();
}

int32_t CAuthor::GetProjectStyleInt2()
{
    CProjectStyle style(0);
    // A result of 0 can mean a missing project, an absent field or a stored 0.
    return ReadProjectStyle(this, CProjectStyle::kMaskText400, style) ? style.text400.GetInt() : 0;
}

int32_t CAuthor::GetProjectStyleInt1()
{
    CProjectStyle style(0);
    return ReadProjectStyle(this, CProjectStyle::kMaskText200, style) ? style.text200.GetInt() : 0;
}

QString CAuthor::GetProjectStyleText3()
{
    CProjectStyle style(0);
    QString text;
    if (ReadProjectStyle(this, CProjectStyle::kMaskText800, style)) {
        style.text800.GetString(text);
    }
    return text;
}

int32_t CAuthor::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kAuthorPropName:
        case kAuthorPropEmail:
        case kAuthorPropThirdText: {
            if (!value) {
                // A null value leaves the text as it was, yet still reports a change.
                return kAuthorChanged;
            }
            QString& field = propertyId == kAuthorPropName    ? m_name
                             : propertyId == kAuthorPropEmail ? m_email
                                                              : m_thirdText;
            field = ReadText(value, extra);
            return kAuthorChanged;
        }
        case kAuthorPropTime:
            if (value) {
                // Copies the raw bytes, so value must point to a full m_time; extra is ignored.
                std::memcpy(&m_time, value, sizeof(m_time));
            }
            return kAuthorChanged;
        default: {
            const int32_t flags = CDataHolded::SetPropertyById(propertyId, value, extra);
            if (flags != 0) {
                // Base changes are notified here and 0 is returned, whereas the author's own
                // properties return kAuthorChanged and leave notifying to the caller.
                NotifyChanged(this, static_cast<uint32_t>(flags));
            }
            return 0;
        }
    }
}

void CAuthor::SetTexts(const QString& name, const QString& email)
{
    // Sets the fields directly, with no change flag or notification.
    m_name = name;
    m_email = email;
}

bool CAuthor::Attach()
{
    // Declared before record, so it is released only after record's destructor has run, which
    // itself follows the base Attach.
    XPtr<CDataUnknown> pin(this);
    CStructureRecordOnExit record(this);
    return CDataHolded::Attach();
}

void CAuthor::unComplete()
{
    // Constructed before the base call, so it sees the object before unComplete alters it.
    CStructureRecordOnEntry record(this);
    CDataHolded::unComplete();
}

void CAuthor::WriteProperties(XAction& action)
{
    // Lengths count UTF-16 units, not bytes: "Ann" passes 3.
    action.OnProperty(kAuthorPropName, m_name.utf16(), static_cast<int32_t>(m_name.size()));
    action.OnProperty(kAuthorPropEmail, m_email.utf16(), static_cast<int32_t>(m_email.size()));
    action.OnProperty(kAuthorPropThirdText, m_thirdText.utf16(),
                      static_cast<int32_t>(m_thirdText.size()));
    action.OnProperty(kAuthorPropTime, &m_time, 0);
    CDataHolded::WriteProperties(action);
}

}  // namespace ywx
