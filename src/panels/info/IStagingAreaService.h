#pragma once

#include <Qt>
#include <vector>

#include "core/XPtr.h"

class QMimeData;

namespace ywx {

class XChPerson;
class XChPosition;
class XChart;

namespace SAWrap {
class ItemBase;
}

// The editing service through which every change the staging view asks for runs. The
// application of this reader supplies none: without one the view takes no drop and offers no
// edit. An implementation may route the calls to the editing operations of the view's
// HierarchyHolder, whose meanings they match.
class IStagingAreaService {
public:
    virtual ~IStagingAreaService() = default;

    // Whether the chart's structure may be changed through the service.
    virtual bool CanEditStructure(XChart* chart) = 0;
    // Whether the data carries boxes dragged from the chart view, and those boxes.
    virtual bool HasChartBoxes(const QMimeData* data) = 0;
    virtual void ReadChartBoxes(const QMimeData* data, std::vector<XPtr<XChPosition>>& out) = 0;
    // The boxes of Tree panel rows and the persons of Search panel rows in dragged data.
    virtual void ReadTreeViewPositions(const QMimeData* data,
                                       std::vector<XPtr<XChPosition>>& out) = 0;
    virtual void ReadSearchPersons(const QMimeData* data, std::vector<XPtr<XChPerson>>& out) = 0;
    virtual void DropPositions(SAWrap::ItemBase* target, const std::vector<XChPosition*>& positions,
                               Qt::KeyboardModifiers keys, bool before) = 0;
    virtual void DropNodes(SAWrap::ItemBase* target, const std::vector<SAWrap::ItemBase*>& nodes,
                           bool before) = 0;
    virtual void DropPersons(SAWrap::ItemBase* target, std::vector<XChPerson*>& persons,
                             bool before) = 0;
    // A blank item under the node (null: at the top); its node, null when none was made.
    virtual SAWrap::ItemBase* AddBlankItem(SAWrap::ItemBase* parent) = 0;
    virtual void OnPersonlessCellClick(SAWrap::ItemBase* node) = 0;
    virtual void DeleteNodes(const std::vector<SAWrap::ItemBase*>& nodes) = 0;
};

}  // namespace ywx
