/*
 * Locks a rich field editor by giving it the validator that swallows input.
 */
#include "view/CSmartEditor.h"

#include "view/CSmartEditValidator.h"

namespace ywx {

CSmartEditor::CSmartEditor(CQVView* view, CQVLabel& element) : CQVFieldRichEditor(view, element)
{
    SetValidator(std::make_unique<CSmartEditValidator>());
}

}  // namespace ywx
