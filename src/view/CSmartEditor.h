#pragma once

#include "view/CQVFieldRichEditor.h"

namespace ywx {

// The field editor of fields whose definitions mark them as smart: it shows the value locked,
// for copying only.
class CSmartEditor final : public CQVFieldRichEditor {
public:
    CSmartEditor(CQVView* view, CQVLabel& element);
};

}  // namespace ywx
