#pragma once

#include <QString>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XPtr.h"
#include "storage/xml/CShd.h"
#include "storage/xml/CXmlReadContext.h"
#include "styles/CShadowStyle.h"
#include "styles/XPropT.h"

namespace QVML {

// The commands by which the content sections fill the project; without a project they do
// nothing.
inline void PostCommand(CXmlReadContext& context, const ywx::XCommand& command)
{
    if (ywx::CProject* project = context.Project()) {
        project->ExecuteCommand(command);
    }
}

inline void ApplyStyle(CXmlReadContext& context, ywx::XObj* property, ywx::XObj* target)
{
    if (property && target) {
        PostCommand(context, ywx::XCommand::InitKind6WithObject(property, target));
    }
}

inline void SetValue(CXmlReadContext& context, const ywx::XVariant& value, ywx::XObj* target)
{
    if (target) {
        PostCommand(context, ywx::XCommand::InitKind5WithValue(value, target));
    }
}

// A shadow info serves texts, lines and boxes alike; what it shades is the kind of a copy.
template <int Kind>
ywx::XPtr<ywx::CPropT<ywx::CShadowStyle, Kind>> ShadowAs(QV4::CShd* shadow)
{
    if (!shadow) {
        return {};
    }
    ywx::XPtr<ywx::CPropT<ywx::CShadowStyle, Kind>> copy(new ywx::CPropT<ywx::CShadowStyle, Kind>);
    copy->Assign(shadow);
    return copy;
}

// The message shown once after a read that met a field without a name.
inline QString NamelessFieldMessage()
{
    return QStringLiteral("Your data contains a field without a name. All fields must be named.");
}

// Messages of this kind are shown to the user after the read.
inline constexpr int32_t kShownMessage = 16;

}  // namespace QVML
