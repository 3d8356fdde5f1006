#pragma once

#include "view/CQVFreeTextEditor.h"

namespace ywx {

class CQVComment;

// The editor of a comment: rich text with field codes that grows to the left; committing
// makes the current user its author.
class CQVCommentEditor final : public CQVFreeTextEditor {
public:
    CQVCommentEditor(CQVView* view, CQVComment& element);

    bool Commit() override;
    bool OnKey(uint32_t code) override { return CQVRichEditor::OnKey(code); }

protected:
    bool IsEditedClass() const override;
};

}  // namespace ywx
