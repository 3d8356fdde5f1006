#pragma once

#include <QString>
#include <cstdint>
#include <limits>

#include "core/XCommand.h"
#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "storage/xml/CShd.h"
#include "storage/xml/CXmlReadContext.h"
#include "styles/CShadowStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {
class CProject;
class XChScenario;
class XProperty;
}  // namespace ywx

namespace QVML {

// What the content sections share: commands to the read's project and the read's scenario.

// Any command to the read's project; nothing without a project. A command given as a
// temporary is handed on as it is: a copy of a text value copies the text.
void PostCommand(CXmlReadContext& context, const ywx::XCommand& command);
void PostCommand(CXmlReadContext& context, ywx::XCommand&& command);

// A value (kind 5) or a style property (kind 6) for the target; nothing without a target.
void PostValue(CXmlReadContext& context, ywx::XObj* target, const ywx::XVariant& value);
void PostValue(CXmlReadContext& context, ywx::XObj* target, ywx::XVariant&& value);
void PostStyle(CXmlReadContext& context, ywx::XObj* target, ywx::XProperty* property);
// The same, where the caller holds the target and the value or style until the post returns
// (the objects it has just made, the infos of the read): nothing is counted per post.
void PostHeldValue(CXmlReadContext& context, ywx::XObj* target, const ywx::XVariant& value);
void PostHeldStyle(CXmlReadContext& context, ywx::XObj* target, ywx::XProperty* property);

// A shadow info serves texts, lines and boxes alike: it is applied as the shadow of the given
// kind (box, line or text shadow).
template <int Kind>
void PostShadow(CXmlReadContext& context, ywx::XObj* target, const QV4::CShd* shadow)
{
    if (!shadow) {
        return;
    }
    ywx::XPropAuto<ywx::CPropT<ywx::CShadowStyle, Kind>> property(0);
    static_cast<ywx::CShadowStyle&>(property) = static_cast<const ywx::CShadowStyle&>(*shadow);
    PostStyle(context, target, &property);
}

// The scenario the read fills: the read's own, else the one of its main chart.
ywx::XPtr<ywx::XChScenario> ReadScenario(CXmlReadContext& context);

// Money as currency: ten-thousandths rounded half to even; a value whose currency does not fit
// 64 bits (or is no number) becomes the smallest 64-bit value, the currency's "no value".
inline constexpr int64_t kCurrencyOutOfRange = std::numeric_limits<int64_t>::min();
int64_t MoneyToCurrency(double amount);

// The text before the first ": " of a link field's value, and the address after it with the
// white space after the colon skipped; the address is empty when there is no ": ".
struct SLinkText {
    QString shown;
    QString address;
};
SLinkText SplitLinkText(const QString& text);

// Messages of this kind are shown to the user after the read.
inline constexpr int32_t kShownMessage = 16;

// The message shown once after a read that met a field without a name.
inline QString NamelessFieldMessage()
{
    return QStringLiteral("Your data contains a field without a name. All fields must be named.");
}

// The message for an object of the chart that the project refused with the code; what names
// the object as the user knows it ("The field definition \"Salary\"").
QString RefusedObjectMessage(const QString& what, int32_t code);

// Sets the project's mode for a part of the read and back at its end, also when the read stops.
class CModeScope {
public:
    CModeScope(ywx::CProject* project, int32_t mode, int32_t restore);
    ~CModeScope();
    CModeScope(const CModeScope&) = delete;
    CModeScope& operator=(const CModeScope&) = delete;

private:
    ywx::CProject* m_project;
    int32_t m_restore;
};

}  // namespace QVML
