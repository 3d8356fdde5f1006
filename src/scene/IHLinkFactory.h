#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <memory>

#include "scene/IXHLink.h"

namespace ywx {

class CQVField;

// Makes link records while a page draws, and links again from records read back.
class IHLinkFactory {
public:
    virtual ~IHLinkFactory() = default;

    // The link of a record: an outside or an inner link by the record's kind; null for a record
    // of 8 bytes or less, another magic or kind, a damaged length or a target too long.
    virtual std::unique_ptr<IXHLink> CreateFromData(QByteArrayView record) const = 0;
    // The field's link as an outside link over the area; nothing for a field without one.
    virtual void WriteExternalLink(ChartDrawContext& context, const CQVField& field,
                                   const CDRect& area) const = 0;
    virtual void WriteContentsLink(ChartDrawContext& context, const CDRect& area) const = 0;
    virtual void WriteIndexLink(ChartDrawContext& context, const CDRect& area) const = 0;
    virtual void WriteSubChartLink(ChartDrawContext& context, int64_t id,
                                   const CDRect& area) const = 0;
    virtual void WriteTitleLink(ChartDrawContext& context, const CDRect& area) const = 0;
};

// A factory of its own; it keeps no state.
std::unique_ptr<IHLinkFactory> CreateLinkFactory();

}  // namespace ywx
