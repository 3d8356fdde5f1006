#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "text/XFieldCodes.h"

namespace ywx {

class XChSubChart;

// The header and footer field targets by type. The numbers are stored in chart files (as
// occurrence kinds) and keep their order.
enum EHFTargetType : int32_t {
    kHFPageNumber = 0,
    kHFPages = 1,
    kHFToday = 2,
    kHFCreated = 3,
    kHFModified = 4,
    kHFLastPrinted = 5,
    kHFCurrentTime = 6,
    kHFPath = 7,
    kHFFile = 8,
    kHFAuthor = 9,
    kHFEMail = 10,
    kHFSubchart = 11,
    kHFSubchartPath = 12,
    kHFChart = 13,
    kHFGroup = 14,
    kHFRefreshed = 15,
    kHFSubchartNum = 16,
    kHFTargetCount = 17,
};

// A code is "&[" name U+0001 "]"; the character cannot be typed, which keeps codes apart from
// ordinary text. A target that takes a format may be followed by a 9-character suffix
// "&[nnnnn" U+0001 "]" holding a date format word.
constexpr char16_t kFieldCodeMark = u'\u0001';
constexpr int32_t kFormatSuffixLength = 9;

// The format word of a suffix: only exactly 9 characters of the right shape, five decimal
// digits in the middle, are one. False leaves the word alone.
bool ParseFormatSuffix(QStringView chars, uint16_t& word);
// The suffix of a format word.
QString MakeFormatSuffix(uint16_t word);

// Lets the user choose a date format (the application's date format dialog).
class XDateFormatChooser {
public:
    // Starts from the word; true with the chosen word when the user confirmed.
    virtual bool ChooseDateFormat(uint16_t& word) = 0;

protected:
    ~XDateFormatChooser() = default;
};

// One kind of value a field code stands for. Values are computed from the context sub-chart,
// its chart, its project and the application's services; a target keeps none.
class CHFTarget {
public:
    CHFTarget(int32_t type, QStringView name);
    virtual ~CHFTarget();
    CHFTarget(const CHFTarget&) = delete;
    CHFTarget& operator=(const CHFTarget&) = delete;

    int32_t GetType() const { return m_type; }
    // The value for a format word and a context (null for none).
    virtual void Expand(QString& value, uint16_t format, XChSubChart* context) const = 0;
    // Replaces the target's codes in a plain text by their values.
    void ReplaceIn(QString& text, XChSubChart* context) const;
    const QString& GetCode() const { return m_code; }
    virtual bool TakesFormat() const { return false; }
    // Date targets let the user choose the word; the others answer false.
    virtual bool ChooseFormat(uint16_t& /*word*/, XDateFormatChooser* /*chooser*/) const
    {
        return false;
    }
    virtual uint16_t GetDefaultFormat() const { return 0; }

    // A fixed text stands in for the value while it is not empty. It is kept per thread, so that
    // the page numbers a printed page sets never show in what another thread draws meanwhile.
    bool GetFixedText(QString& out) const;
    void SetFixedText(const QString& text);

private:
    // The value: the fixed text, else the computed one.
    QString ValueOf(uint16_t format, XChSubChart* context) const;

    int32_t m_type;
    QString m_code;
    uint64_t m_serial;  // keys the per-thread fixed texts; never reused
};

// The seventeen targets, one of each type, in the order in which ReplaceAll processes them. It
// is the program's field codes (XFieldCodes); one list is made at start-up (StartFieldCodes).
class CHFTargetList final : public XFieldCodes {
public:
    CHFTargetList();
    ~CHFTargetList() override;

    // Every target in list order replaces its codes in a plain text; always true.
    bool ReplaceAll(QString& text, XChSubChart* context);
    // Replaces every code of a rich text, each value in its code's character format; always true.
    bool ReplaceAllInRichText(QString& rtf, XChSubChart* context);
    // Nothing for a type outside 0 to 16.
    void GetCode(int32_t type, QString& code) const;
    void SetFixedText(int32_t type, const QString& text);
    // The value of the type; a page number or pages value marks the page codes used.
    void Expand(int32_t type, QString& value, uint32_t format, XChSubChart* context);
    // Null for a type outside 0 to 16.
    CHFTarget* GetTarget(int32_t type) const;
    bool PageCodesUsed() const { return m_pageCodesUsed.load(); }
    const std::vector<std::unique_ptr<CHFTarget>>& Targets() const { return m_list; }

    // XFieldCodes
    bool GetInsertText(int32_t targetType, QString& text) override;
    bool ExpandFieldCodeOfType(CAuxRichEdit& edit, int32_t targetType, XChSubChart* context,
                               bool remove) override;
    bool ExpandFieldCodes(CAuxRichEdit& edit, XChSubChart* context) override;
    void CollectAllFieldCodes(CAuxRichEdit& edit,
                              std::vector<CFieldCodeOccurrence>& occurrences) override;
    QString ExpandFieldCodeValue(int32_t targetType, uint16_t format,
                                 XChSubChart* context) override;

private:
    std::vector<std::unique_ptr<CHFTarget>> m_list;
    std::array<CHFTarget*, kHFTargetCount> m_byType{};
    std::atomic<bool> m_pageCodesUsed{false};
};

// Makes the program's target list and registers it as the field codes; later calls do nothing.
void StartFieldCodes();
// The program's target list; null before StartFieldCodes.
CHFTargetList* GetHFTargetList();

// While one lives on a thread, page numbers, page counts and sub-chart numbers take positions
// from indexes built once per chart and per parent sub-chart instead of walking a list for every
// code: a print job over n sub-charts then costs O(n) rather than O(n^2). The charts must not
// change while it lives. Scopes nest; the outermost one keeps the indexes.
class CFieldCodeIndexScope {
public:
    CFieldCodeIndexScope();
    ~CFieldCodeIndexScope();
    CFieldCodeIndexScope(const CFieldCodeIndexScope&) = delete;
    CFieldCodeIndexScope& operator=(const CFieldCodeIndexScope&) = delete;

    struct SIndexes;

private:
    std::unique_ptr<SIndexes> m_indexes;
    SIndexes* m_outer;
};

}  // namespace ywx
