#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace ywx {

class CAuxRichEdit;
class XChSubChart;

// One field code found in a rich edit's text.
struct CFieldCodeOccurrence {
    static constexpr int32_t kKindStep = 1000;  // kind = (target type + 1) x 1000

    int32_t start = 0;
    int32_t end = 0;  // after the format suffix when one was taken with the code
    int16_t kind = 0;
    uint16_t format = 0;

    int32_t TargetType() const { return kind / kKindStep - 1; }
};

// Field codes of headers, footers and titles as the rich-text operations need them: the
// process-wide list of header and footer targets implements it and registers itself at start-up.
// Every operation works on the edit it is given, which the caller has loaded.
class XFieldCodes {
public:
    virtual ~XFieldCodes() = default;

    // The text that inserts a code of the type: its code text, with the format suffix of its
    // default format word when the target takes a format. False when the type has no target.
    virtual bool GetInsertText(int32_t targetType, QString& text) = 0;
    // Replaces the codes of one type by their values for the context (by nothing with remove).
    // False when the type has no target or the text holds none of its codes.
    virtual bool ExpandFieldCodeOfType(CAuxRichEdit& edit, int32_t targetType, XChSubChart* context,
                                       bool remove) = 0;
    // Replaces the codes of every type; false when the text holds none.
    virtual bool ExpandFieldCodes(CAuxRichEdit& edit, XChSubChart* context) = 0;
    // Appends the codes of every type 0 to 16 that has a target, in type order.
    virtual void CollectAllFieldCodes(CAuxRichEdit& edit,
                                      std::vector<CFieldCodeOccurrence>& occurrences) = 0;
    // The value of a type for a format word and a context.
    virtual QString ExpandFieldCodeValue(int32_t targetType, uint16_t format,
                                         XChSubChart* context) = 0;
};

namespace detail {
inline XFieldCodes*& FieldCodesSlot()
{
    static XFieldCodes* codes = nullptr;
    return codes;
}
}  // namespace detail

// Registered once at start-up (null to unregister); null until then, and the rich-text
// operations then find no field codes.
inline void RegisterFieldCodes(XFieldCodes* codes)
{
    detail::FieldCodesSlot() = codes;
}
inline XFieldCodes* GetFieldCodes()
{
    return detail::FieldCodesSlot();
}

}  // namespace ywx
