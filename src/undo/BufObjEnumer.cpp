/*
 * Decodes one in-memory record, turns the handles stored in it into objects and offers them to the
 * visitor. The first false from Visit skips the record's remaining references and is returned,
 * which ends the walk as well.
 */
#include "undo/BufObjEnumer.h"

#include "core/CDataFactory.h"
#include "undo/CRecordHandles.h"
#include "undo/ChangeRecordFormat.h"

namespace ywx::Utils {

bool CObjUndoEnumer::OnItem(const uint8_t* start, size_t length)
{
    SRecordView record;
    // True here means "go on": a record that cannot be decoded or is of unknown kind is skipped
    // without stopping the walk.
    if (!DecodeRecord(start, length, kMemoryReferenceSize, record) || record.unknown) {
        return true;
    }
    if ((static_cast<uint32_t>(m_enumerator.GetRecordMask()) & record.sides) == 0) {
        return true;
    }
    const CRecordHandles& handles = CRecordHandles::Instance();
    const auto kind = static_cast<int32_t>(record.kind);
    bool goOn = true;
    if (record.kind == kRecordReference) {
        if (record.oldReference) {
            goOn = m_enumerator.Visit(handles.Resolve(ReadRecordWord(record.oldReference)),
                                      record.word8, kind, kRoleBefore);
        }
        if (goOn && record.newReference) {
            goOn = m_enumerator.Visit(handles.Resolve(ReadRecordWord(record.newReference)),
                                      record.word8, kind, kRoleAfter);
        }
    } else if (record.kind == kRecordStructure && record.word8 == kStructureLink) {
        // In this structure record the old-reference slot carries the member, hence the "before"
        // role.
        goOn = m_enumerator.Visit(handles.Resolve(ReadRecordWord(record.oldReference)),
                                  record.word8, kind, kRoleBefore);
    }
    if (goOn) {
        goOn = m_enumerator.Visit(handles.Resolve(ReadRecordWord(record.object)), record.word8,
                                  kind, kRoleObject);
    }
    return goOn;
}

}  // namespace ywx::Utils
