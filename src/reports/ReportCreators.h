#pragma once

namespace ywx {

// Binds the creators of reports and their items (types -11, -58, -55, -57, -56). Called once
// from the model's start-up.
void BindReportCreators();

}  // namespace ywx
