/*
 * Keeps the sort keys of an export and orders a list of positions by them. Keys are stored as
 * plain names, and KindOfKey decides by the text whether a name is a pseudo key or a field.
 * SortPositionList first reads the values of all positions into a flat table, with the help of the
 * level cache and the field search, then sorts indices against that table and rebuilds the list.
 * The field lists come from the project's definitions; Reset and RefreshFieldLists refill them,
 * and the latter also drops keys that no longer name a sortable field.
 */
#include "print/export/CSortInfo.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "core/XIterator.h"
#include "core/XProject.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "model/PositionLevel.h"
#include "model/XChPosition.h"
#include "styles/FieldTypeWord.h"
#include "util/StringTable.h"
#include "view/FieldValueCompare.h"

namespace {

// String ids of the pseudo keys. KindOfKey compares a key with the loaded texts, so a pseudo key
// has to be set with exactly that text.
constexpr int kStrManagerKey = 12167;
constexpr int kStrLevelKey = 12124;
constexpr int kStrHierarchyKey = 12125;

// A damaged chart could link a position back to itself: level walks stop after this many steps.
constexpr size_t kMaxLevelSteps = size_t{1} << 20;

enum class EKeyKind { kNone, kManager, kLevel, kHierarchy, kField };

// What one position is sorted by for one key.
struct SKeyValue {
    // The key's kind decides which member counts: field for a field key, text for the manager key,
    // level for the level key. The others keep their defaults.
    ywx::XPtr<ywx::XChField> field;
    QString text;
    int level = 0;
    bool present = false;
};

// Levels of many positions from one walk: each position's count builds on its owner's, so a
// deep chart costs one step per position rather than a walk to the top per position.
class CLevelCache {
public:
    // Gives -1 for null and for a position whose own link kind is not a level. That sorts it
    // before all counted levels, which start at 1.
    int LevelOf(ywx::XChPosition* position)
    {
        if (!position || !ywx::IsLevelLinkKind(position->GetLinkKind())) {
            return -1;
        }
        return Counted(position);
    }

private:
    struct SStep {
        ywx::XPtr<ywx::XChPosition> position;
        int ownerKind;  // the link kind of its owner; -1 at the top
    };

    // 1 plus the ancestors whose link kind counts as a level.
    int Counted(ywx::XChPosition* position)
    {
        // Climbs until it meets a counted position or the top, then comes back down filling in the
        // counts. Say A is the top, B is below A and C below B: if A's kind counts as a level and
        // B's does not, A gets 1, B gets 2 and C gets 2 as well.
        std::vector<SStep> chain;
        ywx::XPtr<ywx::XChPosition> current(position);
        int next = 0;
        bool known = false;
        while (current && chain.size() < kMaxLevelSteps) {
            const auto found = m_counted.find(current.Get());
            if (found != m_counted.end()) {
                next = found->second;
                known = true;
                break;
            }
            ywx::XPtr<ywx::XChPosition> owner;
            const int kind = ywx::PositionLevelStep(current.Get(), owner);
            chain.push_back({current, kind});
            if (kind < 0) {
                break;
            }
            current = std::move(owner);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            // The plain 1 is for the last position reached by a climb that met no counted one;
            // those below it add to the count just computed.
            const int counted = known ? next + (ywx::IsLevelLinkKind(it->ownerKind) ? 1 : 0) : 1;
            m_counted[it->position.Get()] = counted;
            next = counted;
            known = true;
        }
        return next;
    }

    // Keyed by address, so the positions must stay alive as long as the cache. SortPositionList
    // creates one per sort, which also keeps old counts from being used after the chart changes.
    std::unordered_map<ywx::XChPosition*, int> m_counted;
};

// The texts are loaded on the first call and kept from then on. A name that matches none of them
// is taken for a field without a check that it exists; positions then simply lack a value for it.
EKeyKind KindOfKey(const QString& name)
{
    static const QString manager = ywx::LoadResString(kStrManagerKey);
    static const QString level = ywx::LoadResString(kStrLevelKey);
    static const QString hierarchy = ywx::LoadResString(kStrHierarchyKey);
    if (name.isEmpty()) {
        return EKeyKind::kNone;
    }
    if (name == manager) {
        return EKeyKind::kManager;
    }
    if (name == level) {
        return EKeyKind::kLevel;
    }
    if (name == hierarchy) {
        return EKeyKind::kHierarchy;
    }
    return EKeyKind::kField;
}

QString DefinitionName(ywx::XChField* field)
{
    ywx::XPtr<ywx::XChFieldDef> definition;
    QString name;
    if (field && field->GetFieldDef(definition) && definition) {
        definition->GetDisplayName(name);
    }
    return name;
}

// The first values of the position whose definitions carry the names, one walk over its values.
void FindFieldsByName(ywx::XChPosition* position, const std::vector<QString>& names,
                      std::vector<ywx::XPtr<ywx::XChField>>& out)
{
    // out runs parallel to names. Assigning it anew clears what the previous position left there,
    // and a slot still empty at the end means that this position has no value under that name.
    out.assign(names.size(), {});
    size_t missing = names.size();
    ywx::XPtr<ywx::XIterator> fields;
    position->GetFieldFormats(fields);
    ywx::XPtr<ywx::XObj> next;
    while (missing > 0 && fields && fields->Next(next)) {
        auto field = ywx::XPtr<ywx::XChField>::Cast(next.Get());
        next.ResetObjectPtr();
        // An unset field is passed over, so a later one of the same name that does hold a value
        // can still fill the slot.
        if (!HoldsExportValue(field.Get())) {
            continue;
        }
        const QString name = DefinitionName(field.Get());
        for (size_t i = 0; i < names.size(); ++i) {
            // The loop goes on after a match because the same field may be chosen for two keys and
            // then has to fill both slots.
            if (!out[i] && names[i] == name) {
                out[i] = field;
                --missing;
            }
        }
    }
}

template <typename T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// False for a missing field or value object, an empty variant and a text of length zero. The
// number 0 and a text of blanks count as values.
bool HoldsExportValue(ywx::XChField* field)
{
    ywx::XPtr<ywx::XObj> object;
    if (!field || !field->GetValue(object) || !object) {
        return false;
    }
    ywx::XVariant value;
    ywx::ReadFieldValue(field, value);
    return value.Kind() != ywx::kVarEmpty &&
           !(value.Kind() == ywx::kVarText && value.Text().isEmpty());
}

CSortInfo::CSortInfo(ywx::XProject* project) : m_project(project)
{
    Reset();
}

// The extra keys are not touched. Without a project both field lists end up empty, so a caller
// that supplies its own names must do so after this call.
void CSortInfo::Reset()
{
    for (int i = 0; i < kKeyCount; ++i) {
        m_keys[i].clear();
        m_ascending[i] = true;
    }
    RefillFieldLists();
}

void CSortInfo::RefillFieldLists()
{
    m_available.clear();
    m_sortable.clear();
    if (!m_project) {
        return;
    }
    ywx::XPtr<ywx::XIterator> definitions;
    m_project->GetFieldDefs(&definitions);
    ywx::XPtr<ywx::XObj> next;
    while (definitions && definitions->Next(next)) {
        ywx::XChFieldDef* definition = next ? next->AsFieldDef() : nullptr;
        if (definition) {
            QString name;
            definition->GetDisplayName(name);
            if (!name.isEmpty()) {
                // Definitions without a name are left out of both lists, since a key can refer to
                // a field by name only.
                m_available.append(name);
                if (definition->GetBaseType() != ywx::kValueKindPicture) {
                    m_sortable.append(name);
                }
            }
        }
        next.ResetObjectPtr();
    }
}

void CSortInfo::SetKey(int index, const QString& name, bool ascending)
{
    if (index < 0 || index >= kKeyCount) {
        return;
    }
    m_keys[index] = name;
    m_ascending[index] = ascending;
}

QString CSortInfo::GetKey(int index, bool* ascending) const
{
    const bool inRange = index >= 0 && index < kKeyCount;
    if (ascending) {
        *ascending = inRange ? m_ascending[index] : true;
    }
    return inRange ? m_keys[index] : QString();
}

void CSortInfo::SortPositionList(ywx::CXPositionList& positions) const
{
    if (HasNoFirstKey() || positions.IsEmpty()) {
        return;
    }
    // The keys in force: key 2 only after key 1, key 3 only after key 2.
    std::vector<EKeyKind> kinds;
    std::vector<bool> ascending;
    std::vector<QString> fieldNames;
    // Maps each key to its place in fieldNames, with -1 for a pseudo key. A field, the level key
    // and another field give 0, -1, 1.
    std::vector<int> fieldSlot;
    for (int i = 0; i < kKeyCount && !m_keys[i].isEmpty(); ++i) {
        kinds.push_back(KindOfKey(m_keys[i]));
        ascending.push_back(m_ascending[i]);
        fieldSlot.push_back(-1);
        if (kinds.back() == EKeyKind::kField) {
            fieldSlot.back() = static_cast<int>(fieldNames.size());
            fieldNames.push_back(m_keys[i]);
        }
    }
    const size_t count = positions.GetCount();
    const size_t keyCount = kinds.size();
    // Every position's keys are read once, before any comparison.
    std::vector<SKeyValue> values(count * keyCount);
    CLevelCache levels;
    std::vector<ywx::XPtr<ywx::XChField>> fields;
    for (size_t p = 0; p < count; ++p) {
        ywx::XChPosition* position = positions.GetAt(p);
        if (!fieldNames.empty()) {
            FindFieldsByName(position, fieldNames, fields);
        }
        for (size_t k = 0; k < keyCount; ++k) {
            // One row per position and one column per key: with 2 keys, the second key of position
            // 3 is at 3 * 2 + 1 = 7.
            SKeyValue& value = values[p * keyCount + k];
            switch (kinds[k]) {
                case EKeyKind::kManager:
                    value.present = GetManagerKeyText(position, value.text);
                    break;
                case EKeyKind::kLevel:
                    value.level = levels.LevelOf(position);
                    value.present = true;
                    break;
                case EKeyKind::kField:
                    value.field = fields[static_cast<size_t>(fieldSlot[k])];
                    value.present = static_cast<bool>(value.field);
                    break;
                default:
                    // The hierarchy key ties for every pair, so the order is left to the later
                    // keys or to the list as it came in.
                    value.present = true;
                    break;
            }
        }
    }
    auto compareKey = [&](const SKeyValue& a, const SKeyValue& b, EKeyKind kind) {
        // A position without the key's value comes first.
        if (a.present != b.present) {
            // A descending key negates this result as well, which puts the positions without a
            // value last.
            return a.present ? 1 : -1;
        }
        if (!a.present) {
            return 0;
        }
        switch (kind) {
            case EKeyKind::kManager:
                return Order(a.text, b.text);
            case EKeyKind::kLevel:
                return Order(a.level, b.level);
            case EKeyKind::kField:
                return ywx::CompareFieldValues(a.field.Get(), b.field.Get(), nullptr);
            default:
                return 0;
        }
    };
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorting indices leaves the list and the value table in place while they are compared. The
    // first key that differs decides. Positions that tie on every key keep their order, under
    // descending keys too, because a negated 0 is still 0.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keyCount; ++k) {
            const int result =
                compareKey(values[a * keyCount + k], values[b * keyCount + k], kinds[k]);
            if (result != 0) {
                return (ascending[k] ? result : -result) < 0;
            }
        }
        return false;
    });
    // The sorted positions are taken from the list before it is emptied: the indices refer to its
    // old order, and these pointers keep hold of the objects while the list lets go of them.
    std::vector<ywx::XPtr<ywx::XChPosition>> sorted;
    sorted.reserve(count);
    for (size_t index : order) {
        sorted.emplace_back(positions.GetAt(index));
    }
    positions.ReleaseAllInPtrList();
    for (const auto& position : sorted) {
        positions.AddHeld(position.Get());
    }
}

void CSortInfoExt::RefreshFieldLists()
{
    RefillFieldLists();
    if (!m_project) {
        for (int i = 0; i < kKeyCount; ++i) {
            m_keys[i].clear();
            m_ascending[i] = true;
        }
        return;
    }
    // From key 1 up to the first empty key: keys whose field is gone drop out, later ones move
    // up and the freed places become empty.
    int span = 0;
    // Keys behind the first empty one are not in force when sorting, and they are left as they are
    // here.
    while (span < kKeyCount && !m_keys[span].isEmpty()) {
        ++span;
    }
    int kept = 0;
    for (int i = 0; i < span; ++i) {
        // With keys A, B and C and the field of B gone, C moves to the second place together with
        // its direction, and the third place becomes empty and ascending.
        if (m_sortable.contains(m_keys[i])) {
            m_keys[kept] = m_keys[i];
            m_ascending[kept] = m_ascending[i];
            ++kept;
        }
    }
    for (int i = kept; i < span; ++i) {
        m_keys[i].clear();
        m_ascending[i] = true;
    }
}
