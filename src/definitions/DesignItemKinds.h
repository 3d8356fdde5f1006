#pragma once

#include <cstdint>
#include <map>

namespace ywx {

class CDesignItem;
class XAction;
class XProperty;
class XRefMapper;

// What is particular to one kind of design item: how it prepares the held style and its record
// references, applies a style to itself, writes its own properties and takes one of them.
struct DesignItemKindHandlers {
    // Leaves the item with a held style of the kind and the record references it uses; records
    // nothing.
    void (*PrepareKind)(CDesignItem& item, int32_t kind) = nullptr;
    // Sets the given style's fields of its mask on the item by property id.
    void (*ApplyStyle)(CDesignItem& item, XProperty& style) = nullptr;
    // Writes the kind's own properties in their fixed order.
    void (*WriteKindProperties)(CDesignItem& item, XAction& action) = nullptr;
    // Takes one kind property, recording the change; 0 when nothing changed.
    int32_t (*SetKindProperty)(CDesignItem& item, int32_t id, const void* value,
                               int32_t extra) = nullptr;
};

// The handlers of every kind, filled once at start-up and only read afterwards.
class DesignItemKindRegistry {
public:
    static DesignItemKindRegistry& Instance();
    void Set(int32_t kind, const DesignItemKindHandlers& handlers) { m_entries[kind] = handlers; }
    const DesignItemKindHandlers* Find(int32_t kind) const;

private:
    std::map<int32_t, DesignItemKindHandlers> m_entries;
};

// Registers the handlers of the kinds built on shared format records, plain fields and field
// values, and the box-layout kinds (18 and 51).
void RegisterDesignItemKinds();
// Stores the handlers of one kind, replacing earlier ones.
void SetDesignItemKindHandlers(int32_t kind, const DesignItemKindHandlers& handlers);
// The handlers of the kind; null when it has none.
const DesignItemKindHandlers* FindDesignItemKindHandlers(int32_t kind);

// Prepares the item for the kind: its handlers' PrepareKind, or for a kind without handlers
// only a held style of the kind with its defaults.
void PrepareDesignItemKind(CDesignItem& item, int32_t kind);
// The common first step of every PrepareKind: a held style of the kind with its defaults when
// the item holds none.
void EnsureHeldStyle(CDesignItem& item, int32_t kind);
// The objects a kind refers to beyond its three records (pictures, field definitions).
void WriteDesignItemKindReferences(CDesignItem& item, XAction& action);
void RemapDesignItemKindReferences(CDesignItem& item, XRefMapper& mapper);

// The kinds' own registrations, one per family.
void RegisterSharedFormatKinds();
void RegisterPlainFieldKinds();
void RegisterFieldValueKind();

}  // namespace ywx
