/*
 * Gathers what a list drag carries and turns it into bytes and back. A payload built for a list
 * registers itself as that list's active drag and takes itself off when it is destroyed. Serialize
 * and Load must keep the same field order.
 */
#include "ui/controls/ListDragInfo.h"

#include "ui/controls/CXOleDragListCtrl.h"
#include "util/Archive.h"

namespace nmQVUI {

ListDragInfo::ListDragInfo(CXOleDragListCtrl* list, int startItem, QPoint startPoint)
    : m_startPoint(startPoint), m_startItem(startItem), m_list(list)
{
    if (!list) {
        return;
    }
    // A drag can begin on no valid row; its item data then stays 0.
    if (startItem >= 0 && startItem < list->GetItemCount()) {
        m_startItemData = list->GetItemData(startItem);
    }
    for (const int row : list->GetSelectedItems()) {
        m_selection.push_back(list->GetItemData(row));
    }
    m_single = m_selection.size() == 1;
    list->SetActiveDrag(this);
}

ListDragInfo::~ListDragInfo()
{
    // The list may have been destroyed first, which leaves the QPointer null, or may have a newer
    // active drag, which must stay registered.
    if (m_list && m_list->GetActiveDrag() == this) {
        m_list->SetActiveDrag(nullptr);
    }
}

QByteArray ListDragInfo::Serialize() const
{
    ywx::CArchive archive;
    archive.WriteInt32(m_startItem);
    archive.WriteUInt32(m_startItemData);
    archive.WriteInt32(m_startPoint.x());
    archive.WriteInt32(m_startPoint.y());
    archive.WriteCount(uint32_t(m_selection.size()));
    for (const uint32_t data : m_selection) {
        archive.WriteUInt32(data);
    }
    return archive.Bytes();
}

bool ListDragInfo::Load(QByteArrayView bytes)
{
    ywx::CArchive archive(bytes);
    const int32_t startItem = archive.ReadInt32();
    const uint32_t startData = archive.ReadUInt32();
    const int32_t x = archive.ReadInt32();
    const int32_t y = archive.ReadInt32();
    // The count is checked against the bytes that follow before anything is allocated.
    const uint32_t count = archive.ReadCount(sizeof(uint32_t));
    if (archive.Failed()) {
        return false;
    }
    // Everything is read into locals, and the members are assigned only after the last check, so a
    // failed read leaves the payload untouched.
    std::vector<uint32_t> selection;
    selection.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        selection.push_back(archive.ReadUInt32());
    }
    if (archive.Failed()) {
        return false;
    }
    m_startItem = startItem;
    m_startItemData = startData;
    m_startPoint = QPoint(x, y);
    m_selection = std::move(selection);
    m_single = m_selection.size() == 1;
    return true;
}

}  // namespace nmQVUI
