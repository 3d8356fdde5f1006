/*
 * Wraps a branch or position layout record in a new property and runs it as one command on the
 * project that owns the position, through a template shared by both public functions.
 */
#include "boxes/CQVBoxCommands.h"

#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "model/ChartHelpers.h"
#include "model/XChPosition.h"
#include "styles/CBranchLayout.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

template <class T>
void ApplyToPosition(XChPosition* position, const T& record, int kind)
{
    // A null position, one without a data object or one without an owning project returns here,
    // before a property is created.
    CDataUnknown* data = position ? position->AsDataObject() : nullptr;
    CProject* project = data ? GetOwningProject(data) : nullptr;
    if (!project) {
        return;
    }
    XPtr<XProperty> property;
    // kind and T must belong together, since the record is looked up as a T.
    T* typed = CreateProperty(&property, kind) ? RecordOf<T>(property.Get()) : nullptr;
    if (!typed) {
        return;
    }
    typed->CopyFrom(record);
    property->SetMask(record.mask);
    project->ExecuteCommand(XCommand::InitKind6WithObject(property.Get(), data));
}

}  // namespace

void ApplyBranchLayoutToPosition(XChPosition* position, const CBranchLayout& record)
{
    ApplyToPosition(position, record, kPropBranchStyle);
}

void ApplyPosLayoutToPosition(XChPosition* position, const CPosLayout& record)
{
    ApplyToPosition(position, record, kPropPositionLayout);
}

}  // namespace ywx
