/*
 * Builds the commands sent to a project, one function for each shape of request. Each packs its
 * arguments into the single value a command carries and passes it to Make, which sets kind, value
 * and target.
 */
#include "core/XCommand.h"

#include <utility>

namespace ywx {

namespace {
// The value is moved in: a command is made for every value and style a read applies.
XCommand Make(int32_t kind, XVariant value, XObj* target)
{
    XCommand cmd(kind);
    cmd.Value() = std::move(value);
    cmd.SetTarget(target);
    return cmd;
}
}  // namespace

XCommand XCommand::XCommandWithObject(int32_t kind, XObj* object, XObj* target)
{
    return Make(kind, XVariant::InitObject(object), target);
}

XCommand XCommand::InitKind3ForKey(XObj* target, int32_t typeCode, int32_t id)
{
    // Both numbers travel as one pair, the type code first and the id second.
    return Make(kCmdCreateObjects, XVariant::InitPair(typeCode, id), target);
}

XCommand XCommand::InitKind4ForObject(XObj* target)
{
    // The value stays empty because the target itself is the object to delete.
    return Make(kCmdDeleteObjects, XVariant(), target);
}

XCommand XCommand::InitKind5WithValue(const XVariant& value, XObj* target)
{
    // Make takes its value by copy, so the caller's variant is left unchanged.
    return Make(kCmdSetNames, value, target);
}

XCommand XCommand::InitKind5WithText(const QString& text, XObj* target)
{
    return Make(kCmdSetNames, XVariant::InitString(text), target);
}

XCommand XCommand::InitKind6WithObject(XObj* object, XObj* target)
{
    return Make(kCmdApplyStyles, XVariant::InitObject(object), target);
}

XCommand XCommand::InitKind10Sort(XObj* object, XObj* target)
{
    return Make(kCmdSortObjects, XVariant::InitObject(object), target);
}

XCommand XCommand::InitKind13WithInt(int32_t value, XObj* target)
{
    return Make(kCmdChartOperation, XVariant::InitInt(value), target);
}

XCommand XCommand::InitKind14ForObjects(XObj* first, int32_t second, XObj* target)
{
    XVariant pair;
    pair.SetObjectPair(first, second);
    return Make(kCmdSubtreeMove, pair, target);
}

}  // namespace ywx
