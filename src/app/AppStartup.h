#pragma once

#include "util/SharedUtils.h"

namespace ywx {

// The one start-up call of the program, made before any project or window: every layer's
// registries (the picture service among them), printing, the field codes of page texts, the views'
// zoom limits, the screen resolution and the sink that shows the texts of number entry (null
// keeps the one set). Later calls only change the sink.
void StartApplication(MessageSink messageSink);

}  // namespace ywx
