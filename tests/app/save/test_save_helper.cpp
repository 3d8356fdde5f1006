// What the document tells the storage layer while it writes: the object of the save scope, the
// save flags as options, and the answers to the writer's issues.
#include <gtest/gtest.h>

#include "SaveTestSupport.h"
#include "app/XSaveHelper.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "storage/qvx/SaveErrors.h"
#include "view/CQVView.h"

namespace {

using namespace ywx;

// A scripted issue: Resolve logs what the helper passed and returns the answer fixed at
// construction. An empty choices list therefore proves that the helper never asked this issue,
// which is how the tests see where answering stopped.
class CRecordingIssue final : public CObj, public QVX::XSaveError {
public:
    CRecordingIssue(int32_t code, bool answer) : m_code(code), m_answer(answer) {}
    int32_t GetCode() override { return m_code; }
    bool Resolve(int32_t choice, double a, double b, double w, double h) override
    {
        choices.push_back(choice);
        // Only the latest geometry is kept, in the order a, b, w, h, so index 2 is the width;
        // choices instead grows with every call.
        values = {a, b, w, h};
        return m_answer;
    }
    std::vector<int32_t> choices;
    std::vector<double> values;

private:
    int32_t m_code;
    bool m_answer;
};

XPtr<XIterator> IssueList(const std::vector<XPtr<CRecordingIssue>>& issues)
{
    XPtr<QVX::CErrorList> list(new QVX::CErrorList);
    for (const XPtr<CRecordingIssue>& issue : issues) {
        list->AddError(issue.Get());
    }
    // Rewinds after the adds, so the helper's walk begins at the first issue and not at the end of
    // the list.
    list->Reset();
    return XPtr<XIterator>::Cast(list.Root());
}

class SaveHelperTest : public qvtest::SaveFlowTest {};

TEST_F(SaveHelperTest, IssuesAreAnsweredInOrderUntilOneFails)
{
    CQuorvinReaderDoc* document = Open();
    ASSERT_NE(document, nullptr);
    qvtest::CSaveUiRecorder ui;
    XSaveHelper helper(document);

    // The drawing issue sits between two limit issues on purpose: the first must be answered, the
    // second stops the walk, and the third shows that nothing after the stop is asked, although it
    // would have agreed.
    XPtr<CRecordingIssue> first(new CRecordingIssue(QVX::kErrorFieldDefLimit, true));
    XPtr<CRecordingIssue> rebind(new CRecordingIssue(QVX::kErrorRebindDrawing, true));
    XPtr<CRecordingIssue> last(new CRecordingIssue(QVX::kErrorBoxLevelLimit, true));
    // A plain Save has no saving view: the drawings cannot be placed, and answering ends there.
    EXPECT_FALSE(helper.ConfirmLosses(IssueList({first, rebind, last}).Get()));
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Found features that are not compatible "
                                                      "with earlier versions of Quorvin files - "
                                                      "they will be lost")});
    EXPECT_EQ(ui.icons.front(), ESaveMessageIcon::kWarning);
    // An issue that needs no decision gets the choice -1. The drawing issue further down gets 0
    // together with real geometry.
    EXPECT_EQ(first->choices, std::vector<int32_t>{-1});
    EXPECT_TRUE(rebind->choices.empty());
    EXPECT_TRUE(last->choices.empty());

    // With the view that started the Save As, the drawings take its chart's geometry.
    CQVView* view = m_app->GetActiveChartView();
    document->SetSavingView(view);
    // A new helper is made once the saving view is set; the one above was built while the document
    // had none.
    XSaveHelper withView(document);
    XPtr<CRecordingIssue> placed(new CRecordingIssue(QVX::kErrorRebindDrawing, true));
    EXPECT_TRUE(withView.ConfirmLosses(IssueList({placed}).Get()));
    ASSERT_EQ(placed->choices, std::vector<int32_t>{0});
    // The width handed to Resolve is the page width of the view's own chart.
    EXPECT_DOUBLE_EQ(placed->values[2], view->GetChart()->GetPageSize().cx);
    // Here the issue itself says no. ConfirmLosses must report that as failure even though a view
    // is present.
    XPtr<CRecordingIssue> refused(new CRecordingIssue(QVX::kErrorEmptySubChart, false));
    EXPECT_FALSE(withView.ConfirmLosses(IssueList({refused, placed}).Get()));
    document->SetSavingView(nullptr);
}

TEST_F(SaveHelperTest, TheScopePicksTheObjectAndTheFlagsAreTheOptions)
{
    CQuorvinReaderDoc* document = Open();
    ASSERT_NE(document, nullptr);
    CQVView* view = m_app->GetActiveChartView();
    CQVChart* scene = view->GetChart();
    document->SetSavingView(view);
    // One helper serves all four scopes below, so it has to read the scope from the document on
    // each call and not keep the one it was built with.
    XSaveHelper helper(document);
    EXPECT_EQ(helper.GetSaveObject(), static_cast<XProject*>(document->GetProject()));
    document->SetSaveScope(CQuorvinDocBase::kScopeChart);
    EXPECT_EQ(helper.GetSaveObject(), static_cast<XObj*>(scene->GetModelChart()));
    document->SetSaveScope(CQuorvinDocBase::kScopeSubChart);
    EXPECT_NE(helper.GetSaveObject(), nullptr);
    document->SetSaveScope(CQuorvinDocBase::kScopeSelection);
    EXPECT_NE(XPtr<XSelection>::Cast(helper.GetSaveObject()), nullptr);

    // Starts at 7 so that the 0 afterwards shows the helper writing the output even when it
    // returns false for no flags.
    uint32_t options = 7;
    EXPECT_FALSE(helper.GetSaveOptions(&options));
    EXPECT_EQ(options, 0u);
    document->SetSaveFlags(CQuorvinDocBase::kSaveFormulasToValues |
                           CQuorvinDocBase::kSaveOlderGeneration);
    EXPECT_TRUE(helper.GetSaveOptions(&options));
    // Two flags come out as two bits, 0x100 | 0x002, and the result turns true.
    EXPECT_EQ(options, 0x102u);
    XPtr<XIterator> listed;
    // Success with a null list: the caller must test the pointer as well as the result.
    EXPECT_TRUE(helper.GetObjectsOfType(0, &listed));
    EXPECT_EQ(listed.Get(), nullptr);

    // Without a view only the project can be saved.
    document->SetSavingView(nullptr);
    XSaveHelper alone(document);
    for (const int scope : {1, 2, 3}) {
        document->SetSaveScope(scope);
        EXPECT_EQ(alone.GetSaveObject(), nullptr) << scope;
    }
    document->SetSaveScope(0);
    document->SetSaveFlags(0);
}

}  // namespace
