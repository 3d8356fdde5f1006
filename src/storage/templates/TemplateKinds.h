#pragma once

#include <cstdint>

namespace ywx {

// The kinds of template a project can be, as its format word and file header name them, and the
// kinds of template folder a template is meant for.
enum ETemplateKind : int32_t {
    // A copy of a sub-chart without persons, its level designs taken from its boxes.
    kTemplateKindDesign = 0,
    // One box design with its field definitions and layout.
    kTemplateKindBoxDesign = 1,
    // The line, shadow, branch and spacing styles of each level of a branch.
    kTemplateKindBranch = 2,
    // A design template that also carries the box design of the box it was made from; stored
    // as the project's template-kind override, its format word saying kTemplateKindDesign.
    kTemplateKindDesignWithBox = 3,
};

// Results of the template builders beside the file result codes.
constexpr int32_t kTemplateNoBox = -2;
constexpr int32_t kTemplateNoTarget = -3;
constexpr int32_t kTemplateNoRepresentative = -5;

// The project option of a branch template that keeps five values of the source's chart style,
// at indexes 0 to 4.
constexpr int32_t kBranchChartOption = 1216;
constexpr int32_t kBranchChartOptionCount = 5;

// The deepest level a branch template keeps, and the level of a branch's top.
constexpr int32_t kBranchDeepestLevel = 15;
constexpr int32_t kBranchTopLevel = -1;
// The level that stands for the assistants (boxes of kind code 3), and the first level of
// boxes below a branch's top.
constexpr int32_t kBranchAssistantLevel = 0;
constexpr int32_t kBranchFirstLevel = 1;

// The side of a template's preview picture when none is asked.
constexpr int32_t kTemplatePreviewSide = 176;
// The kind of a preview picture that is an 8-bit bitmap file; 0 is no picture.
constexpr int kTemplatePictureBitmap = 1;

// The id of the easy design of a branch template that keeps one level's style of a kind.
constexpr int32_t BranchDesignId(int32_t propertyKind, int32_t level)
{
    return static_cast<int32_t>((static_cast<uint32_t>(propertyKind) << 16) |
                                (static_cast<uint32_t>(level) & 0xFFFFu));
}

}  // namespace ywx
