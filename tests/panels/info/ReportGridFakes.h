/*
 * Feeds a report grid from memory and records what the grid asked for. The access object hands out
 * the rows, wraps a row's value in a new field object on request, and later unwraps or compares
 * such fields; the report definition hands out prepared lists and flags. Objects are recognised by
 * dynamic_cast, so a foreign row or field gets an empty answer and not a crash. Tests fill the
 * public members before the grid reads them and check the counters afterwards.
 */
#pragma once

// Rows, field values and a report definition for the report grid's tests and benchmarks: rows
// are plain objects with values by field id and a manager, read through the grid's row access.

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "entities/XChField.h"
#include "panels/info/IReportWrap.h"
#include "panels/info/ReportRowAccess.h"
#include "styles/CReportStyle.h"
#include "view/FieldValueCompare.h"

namespace qvtest {

// One row of a test report: a box (or a person) with values and a manager.
class CRepGridRow final : public ywx::CObj {
public:
    // An id that is missing here means that the row has no such field, which differs from a field
    // holding an empty variant.
    std::map<int32_t, ywx::XVariant> values;
    // A plain pointer that holds no reference, so the manager's row must be kept alive elsewhere,
    // for instance in the rows of the access object.
    CRepGridRow* manager = nullptr;
    bool position = true;
    // Set separately from the manager pointer: a null manager alone does not make
    // IsPersonWithoutManager true.
    bool noManager = false;
};

// A row's value of one field as the grid reads it.
class CRepGridField final : public ywx::CObj, public ywx::XChField {
public:
    explicit CRepGridField(ywx::XVariant value) : m_value(std::move(value)) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    ywx::XVariant m_value;
};

// Brings the numeric kinds to one scale. Amounts are stored in ten-thousandths, so 12500 becomes
// 1.25. Other kinds, text and empty included, count as 0.
inline double RepGridNumber(const ywx::XVariant& value)
{
    switch (value.Kind()) {
        case ywx::kVarInt:
            return value.GetInt();
        case ywx::kVarAmount:
            return static_cast<double>(value.GetAmount()) / 10000.0;
        case ywx::kVarNumber:
            return value.GetDouble();
        default:
            return 0.0;
    }
}

// The grid's road to the test rows: every mode yields the rows given, in their order.
class CRepGridAccess final : public Report::CReportRowAccess {
public:
    void CollectRows(const Report::SReportRowRequest& request,
                     std::vector<ywx::XPtr<ywx::XObj>>& out) override
    {
        ++collects;
        lastMode = request.displayMode;
        // The reference list may be null, which is recorded as a size of 0 just like an empty
        // list.
        lastReferences = request.references ? request.references->size() : 0;
        // Appends without clearing, so rows that the caller already collected stay in front.
        out.insert(out.end(), rows.begin(), rows.end());
    }
    ywx::XPtr<ywx::XChField> GetField(ywx::XObj* row, int32_t fieldId) override
    {
        auto* test = dynamic_cast<CRepGridRow*>(row);
        // For a foreign row the iterator is only a placeholder. decltype does not evaluate its
        // operand, so the null pointer is not followed, and the test below checks the row before
        // it compares the iterator.
        const auto found = test ? test->values.find(fieldId) : decltype(test->values.end()){};
        if (!test || found == test->values.end()) {
            return {};
        }
        // Counts only reads that found a value, which lets a test see whether the grid reads a
        // field again or uses what it kept.
        ++fieldReads;
        return ywx::XPtr<ywx::XChField>(new CRepGridField(found->second));
    }
    bool ReadValue(ywx::XChField* field, ywx::XVariant& out) override
    {
        auto* test = dynamic_cast<CRepGridField*>(field);
        // A foreign field also clears the output, so no value from an earlier read is left behind.
        out = test ? test->m_value : ywx::XVariant();
        return test != nullptr;
    }
    QString DisplayText(ywx::XChField*, const ywx::XVariant& value) override
    {
        if (value.Kind() == ywx::kVarText) {
            return value.Text();
        }
        // Uses Qt's default of six significant digits: 1.25 gives "1.25", but 1234567 gives
        // "1.23457e+06".
        return value.Kind() == ywx::kVarEmpty ? QString() : QString::number(RepGridNumber(value));
    }
    int Compare(ywx::XChField* a, ywx::XChField* b, ywx::IFieldValueSource* cache) override
    {
        ywx::XVariant va;
        ywx::XVariant vb;
        // Reads through the caller's cache and not through ReadValue, so the cache must not be
        // null and its behaviour is part of the test.
        cache->GetValue(a, va);
        cache->GetValue(b, vb);
        if (va.Kind() == ywx::kVarText && vb.Kind() == ywx::kVarText) {
            const int result = QString::compare(va.Text(), vb.Text());
            // Reduces the result to -1, 0 or 1, the same range as the numeric branch. The text
            // comparison is case-sensitive.
            return (result > 0) - (result < 0);
        }
        // A mixed pair is compared as numbers with the text as 0, so a text sorts after -5 and
        // before 5.
        const double na = RepGridNumber(va);
        const double nb = RepGridNumber(vb);
        return (na > nb) - (na < nb);
    }
    bool IsPosition(ywx::XObj* row) override
    {
        auto* test = dynamic_cast<CRepGridRow*>(row);
        return test && test->position;
    }
    ywx::XObj* GetManager(ywx::XObj* position) override
    {
        auto* test = dynamic_cast<CRepGridRow*>(position);
        return test ? test->manager : nullptr;
    }
    ywx::XObj* GetEnclosing(ywx::XObj*) override { return nullptr; }
    bool IsPersonWithoutManager(ywx::XObj* row) override
    {
        auto* test = dynamic_cast<CRepGridRow*>(row);
        return test && test->noManager;
    }
    // Replaces the output, unlike CollectRows, which appends.
    void GetTopPositions(ywx::XChart*, std::vector<ywx::XObj*>& out) override { out = tops; }

    std::vector<ywx::XPtr<ywx::XObj>> rows;
    std::vector<ywx::XObj*> tops;
    int collects = 0;
    // The value -1 shows that no rows have been collected yet.
    int32_t lastMode = -1;
    size_t lastReferences = 0;
    int fieldReads = 0;
};

// A report definition given piece by piece.
class CRepGridWrap final : public Report::IReportWrap {
public:
    ywx::XChReport* GetReport() override { return nullptr; }
    bool IsPredefined() override { return predefined; }
    // The result only says whether the list has entries; the output is replaced either way. The
    // groups are shared with the test and not cloned. The selected items and sort items work
    // alike.
    bool GetGroups(std::vector<std::shared_ptr<Report::CGroup>>& out) override
    {
        out = groups;
        return !out.empty();
    }
    bool ShowsGridLines() override { return gridLines; }
    bool GetReportStyle(ywx::CReportStyle& style) override
    {
        // Adds these bits to the mask the caller passed, so bits already set there are kept.
        style.mask |= ywx::CReportStyle::kMaskTotal | ywx::CReportStyle::kMaskOddRows |
                      ywx::CReportStyle::kMaskEvenRows;
        style.includepeers = includePeers ? 1 : 0;
        return true;
    }
    bool GetSelectedItems(std::vector<std::shared_ptr<Report::CSelectedItem>>& out) override
    {
        out = items;
        return !out.empty();
    }
    bool GetCriteria(ywx::XPtr<ywx::CExpression>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetSortItems(std::vector<std::shared_ptr<Report::CSortItem>>& out) override
    {
        out = sortItems;
        return !out.empty();
    }
    bool ShowsDetailRows() override { return details; }
    bool GetTotalCountTextStyle(ywx::CTextStyle& style) override { return Fill(style); }
    bool GetHeaderTextStyle(ywx::CTextStyle& style) override { return Fill(style); }
    // The only text style a test can set; the other three are reset to the default by Fill.
    bool GetColumnTextStyle(ywx::CTextStyle& style) override
    {
        style = columnStyle;
        return true;
    }
    bool GetCountTextStyle(ywx::CTextStyle& style) override { return Fill(style); }

    bool predefined = true;
    bool gridLines = true;
    bool includePeers = false;
    bool details = true;
    std::vector<std::shared_ptr<Report::CGroup>> groups;
    std::vector<std::shared_ptr<Report::CSelectedItem>> items;
    std::vector<std::shared_ptr<Report::CSortItem>> sortItems;
    ywx::CTextStyle columnStyle{0};

private:
    static bool Fill(ywx::CTextStyle& style)
    {
        style = ywx::CTextStyle(0);
        return true;
    }
};

}  // namespace qvtest
