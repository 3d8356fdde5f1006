// What the Save As flow decides before the writer runs: the type, scope and save flags handed to
// the document's save, the name the document keeps or takes, and the track-changes warning
// when formulas become values.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "SaveTestSupport.h"
#include "app/SaveTypeMgr.h"
#include "boxes/CQVGroupBox.h"
#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "definitions/CFieldDef.h"
#include "definitions/XChFieldDef.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "model/XChHierarchy.h"
#include "scene/CQVChart.h"
#include "styles/CTrackingStyle.h"
#include "undo/CTracking.h"
#include "undo/CUndoActionScope.h"
#include "view/CQVView.h"

namespace {

using namespace ywx;

// A document whose save records what it was asked to write instead of writing.
class CRecordingSaveDoc final : public CQuorvinReaderDoc {
public:
    using CQuorvinReaderDoc::CQuorvinReaderDoc;
    // Reads type, flags and scope during the call because DoSave clears them once the save is
    // over. Returning true counts as a successful save, so the steps that follow it, such as
    // taking the new name, still run.
    bool OnSaveDocument(const QString& path) override
    {
        paths << path;
        types.push_back(GetSaveFileType(path, -1));
        flags.push_back(GetSaveFlags());
        scopes.push_back(GetSaveScope());
        return true;
    }
    QStringList paths;
    std::vector<int> types;
    std::vector<uint32_t> flags;
    std::vector<int> scopes;
};

class SaveDecisionsTest : public qvtest::SaveFlowTest {
protected:
    void SetUp() override
    {
        m_shown = Open();
        ASSERT_NE(m_shown, nullptr);
        m_document = std::make_unique<CRecordingSaveDoc>(m_app.Get());
        // The recording document shares the project of the shown one, so the frame has a chart to
        // show while saves go to the recorder.
        m_document->SetProject(XPtr<CProject>(m_shown->GetProject()));
        m_document->SetPathName(Path("kept.qvx"), false);
    }
    // Drops the document ahead of the fixture's destructor, which closes the shown document and
    // takes down the frame.
    void TearDown() override { m_document.reset(); }

    CQuorvinReaderDoc* m_shown = nullptr;
    std::unique_ptr<CRecordingSaveDoc> m_document;
};

TEST_F(SaveDecisionsTest, TypesScopesAndFlagsReachTheSave)
{
    qvtest::CSaveUiRecorder ui;
    // The flags follow the entry and not the scope: entry 4 gives 0x101 with scope 0 and 2 alike.
    // The name is taken with scope 0, except for type 21, which keeps the old name even then.
    const struct {
        int entry;
        int scope;
        int type;
        uint32_t flags;
        bool takesName;
    } cases[] = {
        {0, 0, 29, 0x0, true},    {0, 1, 29, 0x0, false},   {2, 0, 25, 0x101, true},
        {4, 0, 21, 0x101, false}, {4, 2, 21, 0x101, false}, {6, 0, 4, 0x1, true},
        {6, 3, 4, 0x1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry << " " << c.scope);
        // An earlier case may have taken its chosen name, so each one starts from the same path.
        m_document->SetPathName(Path("kept.qvx"), false);
        // The names carry no extension: "chosen60" says nothing about its format, so type 4 has to
        // come from the chosen entry.
        const QString chosen = Path(QStringLiteral("chosen%1%2").arg(c.entry).arg(c.scope));
        ui.Choose(chosen, c.entry, c.scope);
        ASSERT_TRUE(m_document->DoSave(QString(), true));
        EXPECT_EQ(m_document->paths.back(), chosen);
        // While the document saves, the type is the remembered one.
        EXPECT_EQ(m_document->types.back(), c.type);
        EXPECT_EQ(m_document->scopes.back(), c.scope);
        // Compared as a whole value, so an extra flag fails the case just as a missing one does.
        EXPECT_EQ(m_document->flags.back(), c.flags);
        EXPECT_EQ(m_document->GetPathName(), c.takesName ? chosen : Path("kept.qvx"));
        EXPECT_EQ(m_document->GetSaveFlags(), 0u);
        EXPECT_EQ(m_document->GetRememberedSaveType(), kFileTypeNone);
    }
    // The options chosen in the settings come along.
    ui.answerDialog = [&](FileDialogRequest& request) {
        // Sets the option on the object that the request carries, as the dialog's settings would,
        // before the dialog is confirmed.
        dynamic_cast<TSaveTypeMgr*>(request.saveTypeSource)
            ->SetFlags(CQuorvinDocBase::kSaveExcludeComments);
        request.fileBuffer = Path("options.qvx");
        request.chosenFilter = 0;
        return true;
    };
    ASSERT_TRUE(m_document->DoSave(QString(), true));
    // Entry 0 adds no flags of its own, as the table shows with 0x0, so the chosen option stands
    // alone.
    EXPECT_EQ(m_document->flags.back(), uint32_t(CQuorvinDocBase::kSaveExcludeComments));
}

// A project with Track Changes on, a formula field and one tracked change.
class TrackedSaveTest : public SaveDecisionsTest {
protected:
    void SetUp() override
    {
        SaveDecisionsTest::SetUp();
        CProject& project = *m_document->GetProject();
        m_tracking = dynamic_cast<CTracking*>(project.GetTrackingObject());
        ASSERT_NE(m_tracking, nullptr);
        CQVChart* scene = m_app->GetActiveChartView()->GetChart();
        // A box below the top one: the deepest on the first branch.
        CPosition* box = nullptr;
        // Follows the first child down from the root. Each position found replaces the one before,
        // so the last one kept is the deepest, and groups without a position are passed over.
        for (CQVGroupBox* group = scene->GetRootGroupBox(); group != nullptr;
             group = group->GetChildren().empty() ? nullptr : group->GetChildren().front()) {
            if (auto* position = dynamic_cast<CPosition*>(group->GetData())) {
                box = position;
            }
        }
        ASSERT_NE(box, nullptr);
        XPtr<XChHierarchy> hierarchy;
        ASSERT_TRUE(box->GetHierarchy(&hierarchy));
        // This first step prepares the project and turns tracking on for the box's hierarchy. The
        // edit comes in a second step, when tracking is already active.
        project.BeginDoing(0, 0, true);
        // The formula field gives the formulas-to-values option something to convert, which is
        // what makes the save affect tracked data.
        XPtr<XChFieldDef> formula;
        project.CreateFieldDef(&formula, 0);
        const int16_t kind = kFieldDefKindFormula;
        dynamic_cast<CFieldDef*>(formula.Get())->SetPropertyById(kFieldPropKind, &kind, 0);
        m_tracking->SetTracking(hierarchy->GetId());
        project.EndDoing(0, false);
        project.BeginDoing(0, 0, true);
        {
            // The inner block ends the action before EndDoing closes the step around it.
            CUndoActionScope action(m_tracking, 0x201);
            const int32_t combine = 12345;
            // Any tracked edit would do. It fills the change list, so that clearing or keeping the
            // list can be told apart later.
            box->SetProperty(kPosPropCombineNumber, &combine, 0);
        }
        project.EndDoing(0, false);
        ASSERT_TRUE(m_tracking->IsTrackingOn());
        ASSERT_FALSE(m_tracking->IsEmpty());
    }
    void ChooseFormulasToValues(qvtest::CSaveUiRecorder& ui, const QString& path)
    {
        // The path is captured by value because the function runs later, when this helper has
        // returned.
        ui.answerDialog = [path](FileDialogRequest& request) {
            dynamic_cast<TSaveTypeMgr*>(request.saveTypeSource)
                ->SetFlags(CQuorvinDocBase::kSaveFormulasToValues);
            request.fileBuffer = path;
            request.chosenFilter = 0;
            return true;
        };
    }

    CTracking* m_tracking = nullptr;
};

TEST_F(TrackedSaveTest, CancelInTheWarningWritesNothingAndKeepsTheChanges)
{
    qvtest::CSaveUiRecorder ui;
    ChooseFormulasToValues(ui, Path("values.qvx"));
    // Cancels the warning, not the file dialog: the path and the option have been confirmed by
    // then.
    ui.warningOk = false;
    EXPECT_FALSE(m_document->DoSave(QString(), true));
    EXPECT_TRUE(m_document->paths.isEmpty());
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_TRUE(ui.warnings.front().startsWith(
        QStringLiteral("This action will clear the change list in the 'Track Changes' panel.")));
    // The recorder starts with the box hidden and the tick set, so both values checked here must
    // have come from the warning's parameters.
    EXPECT_TRUE(ui.warningBoxShown);
    EXPECT_FALSE(ui.warningTicked);
    // Tracking and its list are still intact, so cancelling costs the user nothing and the save
    // can be tried again.
    EXPECT_TRUE(m_tracking->IsTrackingOn());
    EXPECT_FALSE(m_tracking->IsEmpty());
    EXPECT_EQ(m_document->GetSaveFlags(), 0u);
    EXPECT_EQ(m_document->GetRememberedSaveType(), kFileTypeNone);
}

TEST_F(TrackedSaveTest, OkAcceptsTheChangesEndsTrackingAndSaves)
{
    qvtest::CSaveUiRecorder ui;
    // By default the recorder answers the warning with OK and asks for no backup, so tracking ends
    // without one being written.
    ChooseFormulasToValues(ui, Path("values.qvx"));
    ASSERT_TRUE(m_document->DoSave(QString(), true));
    EXPECT_EQ(ui.warnings.size(), 1);
    EXPECT_FALSE(m_tracking->IsTrackingOn());
    // Accepting empties the change list but the edits themselves stay in the project.
    EXPECT_TRUE(m_tracking->IsEmpty());
    ASSERT_EQ(m_document->flags.size(), 1u);
    // The option survives the warning and reaches the save as the one flag set.
    EXPECT_EQ(m_document->flags.back(), uint32_t(CQuorvinDocBase::kSaveFormulasToValues));
}

}  // namespace
