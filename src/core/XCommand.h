#pragma once

#include <cstdint>

#include "core/XVariant.h"

namespace ywx {

// Command kinds understood by a project's command entry. The numbers are part of the command
// protocol between the application and the model.
enum ECommandKind : int32_t {
    kCmdEmpty = 0,
    kCmdRunReader = 1,
    kCmdRunWriter = 2,
    kCmdCreateObjects = 3,
    kCmdDeleteObjects = 4,
    kCmdSetNames = 5,
    kCmdApplyStyles = 6,
    kCmdReparent = 7,
    kCmdMoveBeforeFront = 8,  // structure code -36
    kCmdMoveBeforeBack = 9,   // structure code -20
    kCmdSortObjects = 10,
    kCmdUndoRedo = 11,
    kCmdProcessTrackItems = 12,
    kCmdChartOperation = 13,
    kCmdSubtreeMove = 14,
    kCmdLinkObjects = 15,
    kCmdLinkObjectsFlagged = 16,
    kCmdSetLinkedObject = 17,
};

// A request to a project: a kind, one parameter and a target. Copies hold their own reference
// to the target.
class XCommand {
public:
    explicit XCommand(int32_t kind = kCmdEmpty) : m_kind(kind) {}
    XCommand(const XCommand& other) = default;
    XCommand& operator=(const XCommand& other) = default;
    XCommand(XCommand&&) noexcept = default;
    XCommand& operator=(XCommand&&) noexcept = default;
    virtual ~XCommand()
    {
        m_target.ResetObjectPtr();
        m_value.Clear();
    }

    static XCommand XCommandWithObject(int32_t kind, XObj* object, XObj* target);
    // Create, under the target, an object of (type code, id).
    static XCommand InitKind3ForKey(XObj* target, int32_t typeCode, int32_t id);
    static XCommand InitKind4ForObject(XObj* target);
    template <class I>
    static XCommand InitKind4ForInterface(I* iface)
    {
        return InitKind4ForObject(detail::RootOf(iface));
    }
    static XCommand InitKind5WithValue(const XVariant& value, XObj* target);
    // Renames the target: a kind-5 command carrying a copy of the text.
    static XCommand InitKind5WithText(const QString& text, XObj* target);
    static XCommand InitKind6WithObject(XObj* object, XObj* target);
    static XCommand InitKind10Sort(XObj* object, XObj* target);
    static XCommand InitKind13WithInt(int32_t value, XObj* target);
    // Moves the target's positions onto the first object; the second value (the move mode)
    // is kept as it stands.
    static XCommand InitKind14ForObjects(XObj* first, int32_t second, XObj* target);

    int32_t Kind() const { return m_kind; }
    const XVariant& Value() const { return m_value; }
    XVariant& Value() { return m_value; }
    XObj* Target() const { return m_target.Get(); }

    void SetKind(int32_t kind) { m_kind = kind; }
    void SetValue(const XVariant& value) { m_value = value; }
    void SetTarget(XObj* target) { m_target = XPtr<XObj>(target); }

private:
    int32_t m_kind = kCmdEmpty;
    XVariant m_value;
    XPtr<XObj> m_target;
};

}  // namespace ywx
