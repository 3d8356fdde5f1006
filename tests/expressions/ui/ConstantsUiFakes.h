/*
 * Gives dialog code a small in-memory project to read and a host whose writes end up in a log.
 * Tests put constants, formula fields, groups and scenarios into the project's vectors, and the
 * project hands them out as newly built lists. Expressions made by ConstUiUse can sit in a field,
 * a group or a chart's split style, which is how a constant comes to be in use. The host reads
 * constants from the project but never writes back to it, so a test checks edits in the log and
 * not in the constants. Messages and modal dialogs are answered from queues that the test fills
 * beforehand.
 */
#pragma once

// Fakes of the expression dialogs' tests: a host that records what the Define Constants dialog
// writes, prompts that record messages and answer for the user, constants, and a project that
// answers the lists the walk over its expressions reads. Names are kept apart from the other
// test fixtures, since test sources share a unit.

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "core/XDataUnknown.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChClamping.h"
#include "definitions/XChConstant.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChScenario.h"
#include "expressions/CExpression.h"
#include "expressions/ExprNodes.h"
#include "expressions/ui/IUserPrompts.h"
#include "model/XChart.h"
#include "styles/CConstantStyle.h"
#include "styles/CFormula6.h"
#include "styles/CSplitStyle.h"
#include "view/ViewInterfaces.h"

namespace qvtest {

// Builds a new list on every call, so two callers never share a walk position, and objects added
// to the vector later do not appear in a list already handed out. An empty vector gives an empty
// list, not a null pointer.
inline ywx::XPtr<ywx::XIterator> ConstUiList(const std::vector<ywx::XPtr<ywx::XObj>>& objects)
{
    auto* list = new ywx::CStdListIterator;
    for (const ywx::XPtr<ywx::XObj>& object : objects) {
        list->Add(object.Get());
    }
    return ywx::XPtr<ywx::XIterator>(list);
}

// A storage-level object with a display name and an owning factory.
class CConstUiNamed : public ywx::CObj, public ywx::XObject {
public:
    // The name serves both as the display name here and, in the constant, as the name that GetName
    // returns. GetValue and GetStorageKey have fixed answers, false and -1, so code that relies on
    // stored values or keys gets nothing from these objects.
    explicit CConstUiNamed(QString name) : m_name(std::move(name)) {}
    int64_t GetStorageKey() override { return -1; }
    bool IsDetached() override { return false; }
    ywx::XObj* GetFactory() override { return m_factory; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = m_name; }
    bool GetValue(ywx::XVariant&) override { return false; }
    void SetStateBits(uint32_t, bool) override {}
    uint32_t GetStateBits() override { return 0; }

    QString m_name;
    ywx::XObj* m_factory = nullptr;  // not counted: the project outlives its objects here
};

// A constant with a type word of its own (a percentage is 0xB7).
class CConstUiConstant final : public CConstUiNamed, public ywx::XChConstant {
public:
    // Nothing compares typeWord with the kind of value, so a test may pair them as it likes, such
    // as a number with the percentage word 0xB7.
    CConstUiConstant(int32_t id, const QString& name, uint32_t typeWord, const ywx::XVariant& value)
        : CConstUiNamed(name), m_id(id), m_typeWord(typeWord), m_value(value)
    {
    }
    int32_t GetId() override { return m_id; }
    void GetName(QString& out) override { out = m_name; }
    uint32_t GetTypeWord() override { return m_typeWord; }
    void GetConstantValue(ywx::XVariant& out) override { out = m_value; }
    bool GetConstantStyle(ywx::CConstantStyle& record) override
    {
        // The mask marks all fields as present, although just the name and the kind are written
        // here; the others keep what the caller's record held.
        record.mask = ywx::CConstantStyle::kAllFieldsMask;
        record.constantName.SetString(m_name);
        // The whole type word goes into the kind, not a part of it, so it equals what GetTypeWord
        // returns.
        record.constantKind = static_cast<int32_t>(m_typeWord);
        return true;
    }

    int32_t m_id;
    uint32_t m_typeWord;
    ywx::XVariant m_value;
};

// A field defined by a formula, one of the places where a constant can be in use. The id is always
// 1, so two of these fields can be told apart by pointer or name but not by id.
class CConstUiFormulaField final : public CConstUiNamed, public ywx::XChFieldDef {
public:
    CConstUiFormulaField(const QString& name, ywx::XPtr<ywx::CExpression> formula)
        : CConstUiNamed(name), m_formula(std::move(formula))
    {
    }
    int32_t GetId() override { return 1; }
    uint32_t GetTypeWord() override { return 4; }
    int32_t GetBaseType() override { return 4; }
    int32_t GetKind() override { return ywx::kFieldDefKindFormula; }
    // Repeated here because C++ does not let a function inherited from one base override a virtual
    // of another base, while a function of the derived class overrides it in all of them.
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { CConstUiNamed::GetDisplayName(out); }
    bool GetFormula(ywx::CFormula6& record) override
    {
        record.expression = m_formula;
        // The bit is added to the mask, so bits the caller already set survive. The answer is true
        // even if the formula pointer is null.
        record.mask |= ywx::CFormula6::kMaskExpression;
        return true;
    }

    ywx::XPtr<ywx::CExpression> m_formula;
};

// A group that hands out the expression it was built with; a null one is passed on as null.
class CConstUiGroup final : public CConstUiNamed, public ywx::XChExpGroup {
public:
    CConstUiGroup(const QString& name, ywx::XPtr<ywx::CExpression> expression)
        : CConstUiNamed(name), m_expression(std::move(expression))
    {
    }
    void GetExpression(ywx::XPtr<ywx::CExpression>& out) override { out = m_expression; }

    ywx::XPtr<ywx::CExpression> m_expression;
};

// A chart whose only expression is its conditional sub-charting.
class CConstUiChart final : public ywx::CObj, public ywx::XChart {
public:
    int32_t GetClamping(ywx::XPtr<ywx::XChClamping>& out) override
    {
        // Clearing the pointer as well as returning -1 keeps a value left from an earlier call
        // from being taken for this chart's clamping.
        out = nullptr;
        return -1;
    }
    // Reports a split by expression even while m_split is null, because the kind is fixed. A test
    // that wants a constant used by a chart has to set m_split first.
    bool GetSplitStyle(ywx::CSplitStyle& record) override
    {
        record.splitKind = ywx::CSplitStyle::kSplitByExpression;
        record.splitValue = ywx::XVariant::InitObject(m_split.Get());
        record.mask = ywx::CSplitStyle::kAllFieldsMask;
        return true;
    }

    ywx::XPtr<ywx::CExpression> m_split;
};

// Links the project to its charts: a walk goes from the project's scenarios through m_charts to a
// chart's split expression. Hierarchies are an empty list, so nothing is found on that side.
class CConstUiScenario final : public ywx::CObj, public ywx::XChScenario {
public:
    void GetCharts(ywx::XPtr<ywx::XIterator>& out) override { out = ConstUiList(m_charts); }
    void GetHierarchies(ywx::XPtr<ywx::XIterator>& out) override { out = ConstUiList({}); }

    std::vector<ywx::XPtr<ywx::XObj>> m_charts;
};

// A project that answers its constants and the lists the expression walk reads.
class CConstUiProject final : public ywx::CObj, public ywx::XProject {
public:
    using ywx::XProject::FindConstant;
    using ywx::XProject::FindFieldDef;
    using ywx::XProject::GetConstants;
    using ywx::XProject::GetFieldDefs;

    // Tests fill these directly, and the order of insertion is the order of the lists. Each getter
    // reads the current contents, so an object pushed later shows up at the next call.
    std::vector<ywx::XPtr<ywx::XObj>> fields, groups, scenarios, constants;

    void GetFieldDefs(ywx::XPtr<ywx::XIterator>* out) override { *out = ConstUiList(fields); }
    void GetRefGroups(ywx::XPtr<ywx::XIterator>* out) override { *out = ConstUiList(groups); }
    void GetReports(ywx::XPtr<ywx::XIterator>* out) override { *out = ConstUiList({}); }
    void GetScenarios(ywx::XPtr<ywx::XIterator>* out) override { *out = ConstUiList(scenarios); }
    // Leaves the caller's pointer as it was, so the caller cannot tell from this call that nothing
    // was found unless the pointer was null before.
    void FindFieldDef(int32_t, ywx::XPtr<ywx::XChFieldDef>&) override {}
    void FindConstant(int32_t, ywx::XPtr<ywx::XChConstant>&) override {}
    bool FindConstantByName(const QString&, ywx::XVariant&, ywx::XPtr<ywx::XChConstant>&) override
    {
        return false;
    }
    // Lookups fail even for objects held in the vectors. Code run against this project reaches
    // fields and constants through the lists alone.
    bool FindFieldDef(int32_t, ywx::XPtr<ywx::XChFieldDef>*) override { return false; }
    int32_t CreateFieldDef(ywx::XPtr<ywx::XChFieldDef>*, int32_t) override { return -1; }
    bool GetMainSubChart(ywx::XPtr<ywx::XChSubChart>*) override { return false; }
    bool FindScenario(int32_t, ywx::XPtr<ywx::XChScenario>*) override { return false; }
    void GetEasyDesigns(ywx::XPtr<ywx::XIterator>* out) override { *out = ConstUiList({}); }
    bool FindEasyDesign(int32_t, ywx::XPtr<ywx::XChEasyDesign>*) override { return false; }
    void GetBoxDesigns(ywx::XPtr<ywx::XIterator>* out) override { *out = ConstUiList({}); }
    bool FindBoxDesign(int32_t, ywx::XPtr<ywx::XChBoxDesign>*) override { return false; }
    int32_t CreateBoxDesign(ywx::XPtr<ywx::XChBoxDesign>*, int32_t) override { return -1; }
    void GetCriteria(ywx::XPtr<ywx::XIterator>* out) override { *out = ConstUiList({}); }
    bool FindCriteria(int32_t, ywx::XPtr<ywx::XChCriteria>*) override { return false; }
    int32_t CreateCriteria(ywx::XPtr<ywx::XChCriteria>*, int32_t) override { return -1; }
    bool FindRefGroup(int32_t, ywx::XPtr<ywx::XChExpGroup>*) override { return false; }
    void GetProfiles(ywx::XPtr<ywx::XIterator>* out) override { *out = ConstUiList({}); }
    bool FindProfile(int32_t, ywx::XPtr<ywx::XChProfile>*) override { return false; }
    int32_t CreateProfile(ywx::XPtr<ywx::XChProfile>*) override { return -1; }
    bool FindReport(int32_t, ywx::XPtr<ywx::XChReport>*) override { return false; }
    int32_t CreateReport(ywx::XPtr<ywx::XChReport>*) override { return -1; }
    bool GetBuiltInIndex1(ywx::XPtr<ywx::XChIndex>*, bool) override { return false; }
    bool GetBuiltInIndex2(ywx::XPtr<ywx::XChIndex>*, bool) override { return false; }
    bool GetBuiltInIndex3(ywx::XPtr<ywx::XChIndex>*, bool) override { return false; }
    bool GetTracking(ywx::XPtr<ywx::XChTracking>*) override { return false; }
    void GetSummaries(ywx::XPtr<ywx::XIterator>* out) override { *out = ConstUiList({}); }
    bool FindSummary(int32_t, ywx::XPtr<ywx::XChSummary>*) override { return false; }
    int32_t CreateSummary(ywx::XPtr<ywx::XChSummary>*) override { return -1; }
    void GetConstants(ywx::XPtr<ywx::XIterator>* out) override { *out = ConstUiList(constants); }
    // False also for an id that AddConstant has just stored; use GetConstants to find it.
    bool FindConstant(int32_t, ywx::XPtr<ywx::XChConstant>*) override { return false; }
    void GetIndexes(ywx::XPtr<ywx::XIterator>* out) override { *out = ConstUiList({}); }
    bool FindIndex(int32_t, ywx::XPtr<ywx::XChIndex>*) override { return false; }
    int32_t CreateIndex(ywx::XPtr<ywx::XChIndex>*) override { return -1; }
    ywx::XIFHolder* GetApplicationServices() override { return nullptr; }
    uint8_t GetFlagA() override { return 0; }
    int32_t GetMode() override { return 0; }
    bool IsRecordingUndo() override { return false; }
    ywx::XObj* FindByStorageKey(int64_t) override { return nullptr; }
    void ClearHostOptions() override {}
    bool GetValue(int32_t, double*) override { return false; }
    ywx::XVersion* GetVersion() override { return nullptr; }
    bool SetRecordingOff(bool) override { return false; }
    bool SetUndoEnabled(bool) override { return false; }
    int32_t GetDoingDepth() override { return 0; }
    void SetLastError(int32_t, bool) override {}
    int32_t GetLinkedFieldId(int32_t) override { return -1; }
    int32_t GetLinkedFieldDef(ywx::XPtr<ywx::XChFieldDef>*, bool*) override { return -1; }
    bool GetProjectStyle(ywx::CProjectStyle&) override { return false; }
    bool GetDefaultBoxLayout(ywx::XPtr<ywx::CDataCached>*) override { return false; }
    bool GetPictureStore(ywx::XPtr<ywxpu::IPUPicture>*) override { return false; }
    int32_t GetSequenceCounter() override { return 0; }
    void GetBlob(ywx::XVariant&) override {}
    bool GetOption(int32_t, int32_t, ywx::XVariant&) override { return false; }
    bool FindOptionObject(int32_t, int32_t, ywx::XPtr<ywx::XObject>*) override { return false; }
    bool SetOption(int32_t, int32_t, const ywx::XVariant&) override { return false; }
    void RemoveOption(int32_t, int32_t) override {}

    // Creates a constant that belongs to this project and returns it as a raw pointer. The entry
    // in constants holds the reference, so the pointer is good while that entry exists. Ids and
    // names are not checked for duplicates.
    ywx::XChConstant* AddConstant(int32_t id, const QString& name, uint32_t typeWord,
                                  const ywx::XVariant& value)
    {
        auto* constant = new CConstUiConstant(id, name, typeWord, value);
        ywx::XObj& self = *this;
        // Lets the constant name this project as its factory; without it GetFactory would return
        // null.
        constant->m_factory = &self;
        // Converted as references: no null test for the compiler to doubt.
        ywx::XObj& root = *constant;
        constants.emplace_back(&root);
        return constant;
    }
    ywx::XProject* AsProject() override { return this; }
};

// An expression that compares the constant with 1.
inline ywx::XPtr<ywx::CExpression> ConstUiUse(ywx::XChConstant* constant)
{
    // For a constant named Rate the result prints as [$Rate] > 1. The local pointers hold the
    // nodes while their parent is being built, and the null source means that no options are taken
    // over from another expression.
    ywx::XPtr<expression::IExprNode> left(new expression::CExprVarNode(constant));
    ywx::XPtr<expression::IExprNode> right(new expression::CExprConstNode(
        ywx::XVariant::InitTypedDouble(1.0, ywx::kVarNumber), false));
    ywx::XPtr<expression::IExprNode> root(
        new expression::CExprBinaryNode(left.Get(), right.Get(), expression::kOpGreater));
    return ywx::XPtr<ywx::CExpression>(new ywx::CExpression(root.Get(), nullptr));
}

// Converts as a user's locale would, in a fixed form: numbers with up to 15 digits, dates as
// day.month.year; records every write.
class CConstUiHost final : public ywx::IConstantEdit {
public:
    // Converts in place. A failed conversion clears the value before returning false, so a caller
    // that needs the original has to keep a copy.
    bool ConvertConstant(ywx::XVariant& value, int targetKind, int /*fieldKind*/) override
    {
        // Must come first: a value already of the wanted kind passes unchanged, whereas text would
        // otherwise be cleared when text is the target.
        if (value.Kind() == targetKind) {
            return true;
        }
        if (targetKind == ywx::kVarText) {
            if (value.Kind() == ywx::kVarNumber) {
                // Fifteen digits hide the rounding of binary fractions: 0.1 becomes "0.1", where
                // seventeen digits would give 0.10000000000000001.
                value.SetString(QString::number(value.GetDouble(), 'g', 15));
                return true;
            }
            if (value.Kind() == ywx::kVarDate) {
                value.SetString(DateOf(value.GetDouble()).toString(QStringLiteral("d.M.yyyy")));
                return true;
            }
            value.Clear();
            return false;
        }
        // Numbers and dates are read from text alone. For a number to be turned into a date, or
        // the reverse, there is no text to parse, so the call ends in the clearing below.
        const QString text = value.Kind() == ywx::kVarText ? value.Text() : QString();
        if (targetKind == ywx::kVarNumber) {
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (ok) {
                value.SetTypedDouble(number, ywx::kVarNumber);
                return true;
            }
        } else if (targetKind == ywx::kVarDate) {
            const QDate date = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
            if (date.isValid()) {
                // Stores the distance from day zero: "2.1.1900" is three days after 30 December
                // 1899 and becomes 3. A date that does not exist, such as "31.2.2020", is invalid
                // and falls through to the clearing.
                value.SetTypedDouble(static_cast<double>(Zero().daysTo(date)), ywx::kVarDate);
                return true;
            }
        }
        value.Clear();
        return false;
    }
    // The result says whether the constants may be edited, not whether there are some. The list is
    // set in both cases, and without a project it is empty.
    bool GetConstants(ywx::XPtr<ywx::XIterator>& out) override
    {
        if (m_project) {
            m_project->GetConstants(&out);
        } else {
            out = ConstUiList({});
        }
        return m_editable;
    }
    int64_t BeginEdit(const QString& stepName) override
    {
        log.append(QStringLiteral("BeginEdit(%1)").arg(stepName));
        // The same handle comes back for each edit until a test changes m_handle. EndEdit logs the
        // handle it receives, which shows whether the caller passed this one on.
        return m_handle;
    }
    // Writes a log entry and leaves the constant itself unchanged, so a later GetConstants still
    // shows the old name and value. A null constant is logged as "new" and a null name as
    // "<null>", which keeps it distinct from an empty name.
    void SetConstant(ywx::XChConstant* constant, const QString* name, const ywx::XVariant& value,
                     uint32_t typeWord) override
    {
        QString old = QStringLiteral("new");
        if (constant != nullptr) {
            constant->GetName(old);
        }
        QString shown;
        switch (value.Kind()) {
            case ywx::kVarText:
                shown = QStringLiteral("text:") + value.Text();
                break;
            case ywx::kVarNumber:
                shown = QStringLiteral("number:") + QString::number(value.GetDouble(), 'g', 15);
                break;
            case ywx::kVarDate:
                // Dates are logged as their day count, not in the form shown to the user: 1
                // January 1900 appears as "date:2".
                shown = QStringLiteral("date:") + QString::number(value.GetDouble(), 'g', 15);
                break;
            default:
                shown = QStringLiteral("kind%1").arg(value.Kind());
                break;
        }
        // Setting Rate to 0.5 with a null name and type word 4 gives
        // "SetConstant(Rate,<null>,number:0.5,4)". The second arg call fills the lowest marker
        // still present, so names in tests must not contain text such as %1, which would take the
        // type word in place of %4.
        log.append(QStringLiteral("SetConstant(%1,%2,%3,%4)")
                       .arg(old, name != nullptr ? *name : QStringLiteral("<null>"), shown)
                       .arg(typeWord));
    }
    void EndEdit(int64_t handle) override { log.append(QStringLiteral("EndEdit(%1)").arg(handle)); }

    static QDate Zero() { return QDate(1899, 12, 30); }
    // The cast drops the fraction, so 2.75 gives the same date as 2, namely 1 January 1900.
    static QDate DateOf(double days) { return Zero().addDays(static_cast<qint64>(days)); }

    // Not owned: the test keeps the project alive as long as the host may be asked for constants.
    CConstUiProject* m_project = nullptr;
    bool m_editable = true;
    int64_t m_handle = 1;
    QStringList log;
};

// Answers messages from a script (the first button offered past its end) and runs modal
// dialogs through a script of its own (accepting past its end), recording both.
class CConstUiPrompts final : public ywx::IUserPrompts {
public:
    QMessageBox::StandardButton ShowMessage(QWidget*, const QString& text,
                                            QMessageBox::StandardButtons buttons) override
    {
        // Recorded before an answer is chosen, so scripted and default answers both leave their
        // message in the list.
        messages.append(text);
        if (!answers.empty()) {
            // A scripted answer is returned without a check against the buttons offered, so the
            // script has to fit the question.
            const QMessageBox::StandardButton answer = answers.front();
            answers.pop_front();
            return answer;
        }
        // With no script left the answer is Yes if that button is offered and Ok otherwise, even
        // when Ok is not among the buttons.
        return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }
    int RunModal(QDialog& dialog) override
    {
        ++modalRuns;
        if (!dialogs.empty()) {
            // The function is copied and taken off the queue before it runs. A script that opens a
            // further dialog through RunModal therefore gets the next entry and not itself again.
            const std::function<int(QDialog&)> run = dialogs.front();
            dialogs.pop_front();
            return run(dialog);
        }
        // The dialog is neither shown nor executed here. It counts as accepted without its own
        // accept handling having run, so a test that needs that must call it from a script.
        return QDialog::Accepted;
    }

    QStringList messages;
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<std::function<int(QDialog&)>> dialogs;
    // Counts scripted and default runs alike, nested ones included.
    int modalRuns = 0;
};

}  // namespace qvtest
