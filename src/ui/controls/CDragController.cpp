/*
 * Decides what a drag over a list may do and routes the drop to hooks that a derived class fills
 * in. CanAccept is the single gate: entering, moving and dropping all ask it again, so no verdict
 * is remembered between calls. The list's active drag is looked at before the MIME data, which is
 * why a list's own rows are moved while rows from another list are copied. The list is held by a
 * guarded pointer and tested before each use.
 */
#include "ui/controls/CDragController.h"

#include <QMimeData>

#include "ui/controls/COleDataSourceEx.h"
#include "ui/controls/CXOleDragListCtrl.h"
#include "ui/controls/ListDragInfo.h"

namespace nmQVUI {

CDragController::CDragController(CXOleDragListCtrl* list, bool refuseDrops)
    : m_list(list), m_refuseDrops(refuseDrops)
{
}

const QString& CDragController::FormatName()
{
    static const QString name = QStringLiteral("CXOleDragListCtrl format");
    return name;
}

QString CDragController::MimeType()
{
    return ywx::COleDataSourceEx::MimeTypeOfFormat(FormatName());
}

uint32_t CDragController::DragEnter(const SDragData& data, Qt::KeyboardModifiers keys, QPoint point)
{
    uint32_t effect = kDropEffectNone;
    return CanAccept(data, effect) ? DragOver(data, keys, point) : kDropEffectNone;
}

uint32_t CDragController::DragOver(const SDragData& data, Qt::KeyboardModifiers /*keys*/,
                                   QPoint point)
{
    uint32_t effect = kDropEffectNone;
    // CanAccept is virtual, so an override may fill in an effect and still refuse; the reset keeps
    // such an effect from being returned.
    if (!CanAccept(data, effect)) {
        effect = kDropEffectNone;
    }
    if (m_list) {
        m_list->SetDropHighlight(m_list->ItemAt(point));
    }
    return effect;
}

int CDragController::Drop(const SDragData& data, uint32_t effect, QPoint point)
{
    if (m_list) {
        m_list->SetDropHighlight(-1);
    }
    uint32_t accepted = kDropEffectNone;
    if (!CanAccept(data, accepted)) {
        return 0;
    }
    // This test must precede the payload test: the running drag already holds its ListDragInfo, so
    // nothing needs to be parsed.
    if (m_list && m_list->GetActiveDrag()) {
        return MoveItemsTo(*m_list->GetActiveDrag(), point);
    }
    // Only data that a list of this program dragged is read as a list payload.
    if (!data.data || !data.source || !data.data->hasFormat(MimeType())) {
        return DropForeignData(data, effect, point);
    }
    ListDragInfo info;
    if (!info.Load(data.data->data(MimeType()))) {
        return 0;
    }
    return DropItems(info, point);
}

int CDragController::DropEx(const SDragData& data, uint32_t defaultEffect,
                            uint32_t /*allowedEffects*/, QPoint point)
{
    return Drop(data, defaultEffect, point) != 0 ? 1 : 0;
}

void CDragController::DragLeave()
{
    if (m_list) {
        m_list->SetDropHighlight(-1);
    }
}

// Leaves effect untouched on refusal, so callers set it to none first.
bool CDragController::CanAccept(const SDragData& data, uint32_t& effect)
{
    if (m_refuseDrops) {
        return false;
    }
    if (m_list && m_list->GetActiveDrag()) {
        effect = kDropEffectMove;
        return true;
    }
    if (data.data && data.source && data.data->hasFormat(MimeType())) {
        effect = kDropEffectCopy;
        return true;
    }
    return false;
}

}  // namespace nmQVUI
