#include "core/ModelStartup.h"

#include <mutex>

#include "core/DataCreators.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

void StartModel()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterStylePropertyKinds();
        RegisterDataCreators();
    });
}

}  // namespace ywx
