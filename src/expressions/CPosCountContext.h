#pragma once

#include <climits>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "expressions/ICountContext.h"

namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {
class XChFieldDef;
class XChPerson;
class XChPosition;
class XChProject;
}  // namespace ywx

namespace ywxutils {

// The evaluation context through which expressions see one position (a box) or one person of a
// project. One context serves a whole batch of tests: it is bound in turn to each object, and
// keeps the list of fields the bound box shows until the box layout changes. The project, the
// position and the person are not held; the caller keeps them alive, and the chart does not
// change shape while the context lives: levels and record depths found for one box are kept for
// the boxes below it, so that a batch over a whole chart never walks to the top per box.
class CPosCountContext final : public ywx::CObj, public expression::ICountContext {
public:
    static constexpr int32_t kUnknown = INT32_MIN;

    // With noFormulas set, formula fields are left out of the fields ANYFIELD searches.
    CPosCountContext(ywx::XChProject* project, bool noFormulas);

    // Binds a position, with the layout that decides which fields it shows (null: the layout
    // of the position's own style).
    CPosCountContext& SetPosition(ywx::XChPosition* position, ywxl6::ILSBoxLayout* layout);
    // Binds a person: every field definition of the project counts as shown.
    CPosCountContext& SetPerson(ywx::XChPerson* person);

    ywx::XChPosition* GetPosition() const { return m_position; }
    ywx::XChPerson* GetPerson() const { return m_person; }

    // expression::ICountContext
    ywx::XLocaleInfo* GetTextConverter() override;
    bool GetAnyFieldFields(ywx::XPtr<ywx::XIterator>& out) override;
    bool IsFieldHidden(ywx::XObj* field) override;
    bool IsCountExcluded() override;
    bool IsCalculateExcluded(ywx::XObj* field) override;
    bool IsFieldEmpty(ywx::XObj* field) override;
    bool GetFieldValue(ywx::XObj* field, ywx::XVariant& out, int32_t flag) override;
    bool GetCheckedFieldValue(ywx::XObj* field, ywx::XVariant& out, int32_t flag) override;
    int32_t GetLevel() override;
    bool GetVariable(const QString& name, ywx::XVariant& out) override;

private:
    ~CPosCountContext() override = default;

    // The value object of the field for the bound object; empty without one.
    ywx::XPtr<ywx::XObj> FindValueObject(ywx::XObj* field);
    // The data type of the field the value belongs to (the low byte of its type word).
    static int32_t ValueTypeOf(ywx::XObj* field);
    static bool GetRawValue(ywx::XObj* valueObject, ywx::XVariant& out);
    static void GetPictureText(ywx::XObj* valueObject, ywx::XVariant& out);
    void FillShownFromProject();
    // The record depth of the bound position; false without a record.
    bool GetRecordDepth(int32_t& out);

    ywx::XChProject* m_project;
    bool m_noFormulas;
    ywx::XChPosition* m_position = nullptr;
    ywx::XChPerson* m_person = nullptr;
    ywx::XPtr<ywxl6::ILSBoxLayout> m_layout;
    bool m_shownFromProject = false;
    std::vector<ywx::XObj*> m_shownFields;
    std::unordered_set<ywx::XObj*> m_shownSet;
    int32_t m_knownLevel = kUnknown;
    int32_t m_knownDepth = kUnknown;
    std::unordered_map<ywx::XObj*, int32_t> m_recordDepths;
    std::unordered_map<ywx::XChPosition*, int32_t> m_countedLevels;
};

}  // namespace ywxutils
