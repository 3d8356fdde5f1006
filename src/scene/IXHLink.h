#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>

#include "util/CDRect.h"

namespace ywx {

struct ChartDrawContext;

// A clickable area of a drawn page and the link it opens: an outside target (a web or mail
// address, a file) or a place inside the chart book (the title, contents or index page, or a
// sub-chart). Drawings keep these as link records beside what they draw.
class IXHLink {
public:
    // What GetTargetKind answers for an inner link's target.
    enum ETargetKind : int {
        kTargetNone = 0,
        kTargetOutside = 1,
        kTargetTitle = 2,
        kTargetContents = 3,
        kTargetSubChart = 4,
        kTargetIndex = 5,
    };
    // The record kinds.
    enum ELinkKind : int32_t {
        kKindOutside = 0,
        kKindInner = 1,
    };

    virtual ~IXHLink() = default;

    virtual int32_t GetKind() const = 0;
    // The kind of the target; out receives what follows an inner link's prefix (the sub-chart
    // id), and is emptied otherwise.
    virtual int GetTargetKind(QString& out) const = 0;
    // Reads a link record into this link; false (the link unchanged) for a damaged or foreign
    // record.
    virtual bool Load(QByteArrayView record) = 0;
    // Adds the link to the drawing's list of link areas.
    virtual void WriteTo(ChartDrawContext& context) const = 0;
    virtual const QString& GetTarget() const = 0;
    virtual void SetTarget(const QString& target) = 0;
    virtual const CDRect& GetRect() const = 0;
    virtual std::unique_ptr<IXHLink> Clone() const = 0;
};

}  // namespace ywx
