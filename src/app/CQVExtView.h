#pragma once

#include "view/CQVView.h"

namespace ywx {

// The chart view with printing and print preview. Printing fills it; until then it adds
// nothing to the chart view.
class CQVExtView : public CQVView {
public:
    using CQVView::CQVView;
};

}  // namespace ywx
