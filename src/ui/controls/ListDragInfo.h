#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <vector>

namespace nmQVUI {

class CXOleDragListCtrl;

// What a list drag carries: where it began and the item data of every selected item. One built
// for a list is that list's active drag until it is destroyed.
class ListDragInfo {
public:
    // A payload to read into: start item -1, data 0, point (0, 0), not single.
    ListDragInfo() = default;
    // The drag the list starts at the item and point: it reads the selection and becomes the
    // list's active drag.
    ListDragInfo(CXOleDragListCtrl* list, int startItem, QPoint startPoint);
    ~ListDragInfo();
    ListDragInfo(const ListDragInfo&) = delete;
    ListDragInfo& operator=(const ListDragInfo&) = delete;

    // The bytes: start item, start item data, start x and y, the element count, then one
    // 32-bit item data per selected item, little-endian.
    QByteArray Serialize() const;
    // Reads the bytes; false, with the payload as built, for bytes that are short or whose
    // count does not fit them.
    bool Load(QByteArrayView bytes);

    CXOleDragListCtrl* GetList() const { return m_list; }

    QPoint m_startPoint;
    int32_t m_startItem = -1;
    uint32_t m_startItemData = 0;
    std::vector<uint32_t> m_selection;
    bool m_single = false;
    QPoint m_imageOffset;

private:
    QPointer<CXOleDragListCtrl> m_list;
};

}  // namespace nmQVUI
