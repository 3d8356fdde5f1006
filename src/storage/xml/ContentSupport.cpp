/*
 * Carries what the content readers produce into the read's project and converts a few of their
 * values. Each post function fetches the project from the read context when called and does
 * nothing without one, so a section can post without testing first. Commands go through the
 * project's command execution, while values and styles go to it by direct calls. The remaining
 * functions find the scenario, word a refusal, and turn money and link texts into the forms the
 * project keeps.
 */
#include "storage/xml/ContentSupport.h"

#include <cfenv>
#include <cmath>
#include <utility>

#include "core/CProject.h"
#include "core/ResultCodes.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "styles/XProperty.h"

namespace QVML {

// The mode to go back to is given by the caller, not asked of the project, so nested scopes each
// restore what they were told. The project must outlive the scope.
CModeScope::CModeScope(ywx::CProject* project, int32_t mode, int32_t restore)
    : m_project(project), m_restore(restore)
{
    if (m_project) {
        m_project->SetMode(mode);
    }
}

CModeScope::~CModeScope()
{
    if (m_project) {
        m_project->SetMode(m_restore);
    }
}

namespace {

constexpr double kCurrencyScale = 10000.0;
// 2^63: the first value beyond the 64-bit range, exact as a double.
constexpr double kCurrencyLimit = 9223372036854775808.0;

}  // namespace

void PostCommand(CXmlReadContext& context, const ywx::XCommand& command)
{
    if (ywx::CProject* project = context.Project()) {
        project->ExecuteCommand(command);
    }
}

void PostCommand(CXmlReadContext& context, ywx::XCommand&& command)
{
    if (ywx::CProject* project = context.Project()) {
        project->ExecuteCommand(std::move(command));
    }
}

void PostValue(CXmlReadContext& context, ywx::XObj* target, const ywx::XVariant& value)
{
    if (!target) {
        return;
    }
    // The project takes the value as it stands: no command and no copy of the value.
    if (ywx::CProject* project = context.Project()) {
        project->SetNameOf(target, value);
    }
}

void PostValue(CXmlReadContext& context, ywx::XObj* target, ywx::XVariant&& value)
{
    // The cast names the const overload, so a temporary takes the same path and is not moved from.
    PostValue(context, target, static_cast<const ywx::XVariant&>(value));
}

void PostStyle(CXmlReadContext& context, ywx::XObj* target, ywx::XProperty* property)
{
    if (!target || !property) {
        return;
    }
    if (ywx::CProject* project = context.Project()) {
        project->ApplyStyleTo(target, property);
    }
}

void PostHeldValue(CXmlReadContext& context, ywx::XObj* target, const ywx::XVariant& value)
{
    if (!target) {
        return;
    }
    if (ywx::CProject* project = context.Project()) {
        project->SetHeldName(target, value);
    }
}

void PostHeldStyle(CXmlReadContext& context, ywx::XObj* target, ywx::XProperty* property)
{
    if (!target || !property) {
        return;
    }
    if (ywx::CProject* project = context.Project()) {
        project->ApplyHeldStyle(target, property);
    }
}

ywx::XPtr<ywx::XChScenario> ReadScenario(CXmlReadContext& context)
{
    ywx::XPtr<ywx::XChScenario> scenario(context.Scenario());
    if (scenario) {
        return scenario;
    }
    // Reached only when the context has no scenario of its own; without a main chart either, the
    // result is null and callers must test it.
    if (ywx::XChSubChart* root = context.RootSubChart()) {
        root->GetScenario(scenario);
    }
    return scenario;
}

QString RefusedObjectMessage(const QString& what, int32_t code)
{
    if (code == ywx::kErrIdTaken) {
        return QStringLiteral("%1 was left out: its id is already used by another one.").arg(what);
    }
    return QStringLiteral("%1 could not be read and was left out (error %2).").arg(what).arg(code);
}

int64_t MoneyToCurrency(double amount)
{
    const double scaled = amount * kCurrencyScale;
    // Both tests are negated so that NaN, which fails every comparison, is refused too. The upper
    // limit is excluded because 2^63 itself does not fit.
    if (!(scaled >= -kCurrencyLimit) || !(scaled < kCurrencyLimit)) {
        return kCurrencyOutOfRange;
    }
    // Half to even, whatever rounding mode the process runs in.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // An amount of 0.03125 scales to 312.5 and gives 312, while 0.09375 scales to 937.5 and gives
    // 938.
    const double rounded = std::nearbyint(scaled);
    std::fesetround(saved);
    return static_cast<int64_t>(rounded);
}

SLinkText SplitLinkText(const QString& text)
{
    SLinkText result;
    const qsizetype at = text.indexOf(QStringLiteral(": "));
    if (at < 0) {
        result.shown = text;
        return result;
    }
    result.shown = text.left(at);
    // Starts on the space found with the colon, so the loop skips at least that one. "Home: page:
    // 2" splits at the first match into "Home" and "page: 2"; "a:b" has no space after its colon
    // and stays whole.
    qsizetype start = at + 1;
    while (start < text.size() && text.at(start).isSpace()) {
        ++start;
    }
    result.address = text.mid(start);
    return result;
}

}  // namespace QVML
