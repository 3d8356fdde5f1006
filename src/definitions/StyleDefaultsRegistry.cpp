/*
 * Keeps a table from property kind to initialiser function: EnterStyleDefaults fills it, and
 * ApplyStyleDefaults picks the entry by the property's own kind id and passes back that
 * initialiser's answer.
 */
#include "definitions/StyleDefaultsRegistry.h"

#include <map>

#include "styles/EXProperty.h"
#include "styles/XProperty.h"

namespace ywx {

namespace {

// Filled at start-up and only read afterwards, all on the user-interface thread.
std::map<int, StyleDefaultsInitialiser>& Registry()
{
    static std::map<int, StyleDefaultsInitialiser> registry;
    return registry;
}

}  // namespace

bool EnterStyleDefaults(int kind, StyleDefaultsInitialiser initialiser)
{
    if (!IsPropertyKind(kind) || !initialiser) {
        return false;
    }
    Registry()[kind] = initialiser;
    return true;
}

bool HasStyleDefaults(int kind)
{
    return Registry().count(kind) != 0;
}

bool ApplyStyleDefaults(XProperty* property, XStyleDefaultsSource* project)
{
    if (!property) {
        return false;
    }
    const auto& registry = Registry();
    // Unlike operator[], find adds no null entry for an unknown kind, which HasStyleDefaults would
    // then report as present.
    const auto found = registry.find(property->GetPropId());
    if (found == registry.end()) {
        return false;
    }
    return found->second(project, *property);
}

}  // namespace ywx
