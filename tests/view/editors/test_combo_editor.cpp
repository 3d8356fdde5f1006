/*
 * Drives the combo box editor on a field whose text is one of three fixed choices. The fixture
 * gives the editor its choices and its site before creating the control, and the tests then change
 * the selection, use the clipboard commands or press keys. Whatever the editor hands over, copies
 * or asks for is read back from the recording site. Paste and Clear hand their value over at once,
 * while a changed selection waits for Commit.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>
#include <memory>

#include "EditorTestSupport.h"
#include "view/CQVComboEditor.h"
#include "view/CQVExtComboBox.h"
#include "view/FieldValueCompare.h"

namespace editortest {
namespace {

using namespace ywx;

// Builds the editor directly instead of through the sample's OpenEditor, so that choices and site
// are in place before the control exists.
class ComboEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sample = std::make_unique<CEditorSample>();
        ASSERT_TRUE(m_sample->IsOpen());
        // The title field of the box whose title is one of the choices.
        m_field = m_sample->FindField([](CQVField& field) {
            XVariant value;
            return ReadFieldValue(field.GetFieldDef(), value) && value.Kind() == kVarText &&
                   value.Text() == QStringLiteral("Chief Executive");
        });
        // The later steps dereference m_field, so set-up stops here if the sample has no such
        // title.
        ASSERT_NE(m_field, nullptr);
        m_editor = std::make_unique<CQVComboEditor>(m_sample->view.get(), *m_field);
        // The order fixes the indexes the tests use: 0 is Chief Executive, 1 is Finance and 2 is
        // Sales.
        m_editor->SetChoices({QStringLiteral("Chief Executive"), QStringLiteral("Finance"),
                              QStringLiteral("Sales")});
        m_editor->SetSite(&m_site);
        ASSERT_NE(m_editor->Create(m_sample->view->viewport(), false), nullptr);
        m_editor->Show();
    }
    void TearDown() override
    {
        // The editor refers to the sample's view and field, so it is destroyed first.
        m_editor.reset();
        m_sample.reset();
    }
    CQVExtComboBox& Combo() { return *m_editor->GetComboBox(); }

    std::unique_ptr<CEditorSample> m_sample;
    // Borrowed from the sample's scene and valid only as long as the sample is.
    CQVField* m_field = nullptr;
    CRecordingSite m_site;
    std::unique_ptr<CQVComboEditor> m_editor;
};

TEST_F(ComboEditorTest, OpensOnTheCurrentChoiceAndCommitsAnotherOne)
{
    EXPECT_EQ(m_editor->GetStartIndex(), 0);
    EXPECT_EQ(Combo().currentText(), QStringLiteral("Chief Executive"));
    const RECT device = m_editor->GetDeviceRect();
    // The combo box is created on the viewport, so its geometry and the device rectangle share one
    // origin and can be compared directly.
    EXPECT_EQ(Combo().geometry().topLeft(), QPoint(device.left, device.top));

    // Unchanged: nothing is handed over.
    EXPECT_FALSE(m_editor->Commit());
    EXPECT_TRUE(m_site.calls.empty());

    // Index 2 is Sales. Selecting it hands nothing over by itself; the single value comes from the
    // commit.
    Combo().setCurrentIndex(2);
    EXPECT_TRUE(m_editor->Commit());
    ASSERT_EQ(m_site.Values().size(), 1u);
    EXPECT_EQ(m_site.Values()[0].value, QStringLiteral("Sales"));
    EXPECT_EQ(m_site.Values()[0].target, m_field->GetFieldDef());
}

TEST_F(ComboEditorTest, PastesOnlyOneOfItsChoicesAndAnswersItsCommands)
{
    EXPECT_TRUE(m_editor->CanCut());
    EXPECT_TRUE(m_editor->CanCopy());
    EXPECT_FALSE(m_editor->CanUndo());
    EXPECT_FALSE(m_editor->CanRedo());

    m_site.hasClipboard = true;
    // The recording site stands in for the clipboard. Marketing is not among the three choices, so
    // CanPaste refuses it and Paste must do nothing even when called anyway.
    m_site.clipboard = QStringLiteral("Marketing");
    EXPECT_FALSE(m_editor->CanPaste());
    m_editor->Paste();
    EXPECT_TRUE(m_site.calls.empty());

    m_site.clipboard = QStringLiteral("Finance");
    EXPECT_TRUE(m_editor->CanPaste());
    m_editor->Paste();
    ASSERT_EQ(m_site.Values().size(), 1u);
    EXPECT_EQ(m_site.Values()[0].value, QStringLiteral("Finance"));
    EXPECT_EQ(Combo().currentText(), QStringLiteral("Finance"));
    // The pasted choice is not handed over a second time.
    EXPECT_FALSE(m_editor->Commit());
    // The count stays at 1: the pasted choice has become the value the commit compares with.
    EXPECT_EQ(m_site.Values().size(), 1u);

    m_editor->Copy();
    EXPECT_EQ(m_site.copied, std::vector<QString>{QStringLiteral("Finance")});
    // Drops the pasted value from the record, so the single value expected next is the one from
    // Clear.
    m_site.calls.clear();
    m_editor->Clear();
    ASSERT_EQ(m_site.Values().size(), 1u);
    EXPECT_TRUE(m_site.Values()[0].value.isEmpty());
}

TEST_F(ComboEditorTest, TheListOffersItsKeysToTheEditorFirst)
{
    // The flag recorded with each move to the next field is true for Tab and false for Return and
    // Down, which gives true, false, false in the order pressed.
    QTest::keyClick(&Combo(), Qt::Key_Tab);
    QTest::keyClick(&Combo(), Qt::Key_Return);
    // A combo box would normally move its own selection on Down and Up. The index check at the end
    // shows the editor took the keys before that could happen.
    QTest::keyClick(&Combo(), Qt::Key_Down);
    EXPECT_EQ(m_site.next, (std::vector<bool>{true, false, false}));
    QTest::keyClick(&Combo(), Qt::Key_Up);
    QTest::keyClick(&Combo(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Up and Shift+Tab both ask for the previous field, hence 2.
    EXPECT_EQ(m_site.previous, 2);
    QTest::keyClick(&Combo(), Qt::Key_Escape);
    EXPECT_EQ(m_site.cancelled, std::vector<CQVEditor*>{m_editor.get()});
    // The choice did not change on the way.
    EXPECT_EQ(Combo().currentIndex(), 0);
}

}  // namespace
}  // namespace editortest
