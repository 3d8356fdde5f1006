/*
 * Drives the control that shows an empty field's placeholder through a fake host and checks what
 * it lets through. Keys and left clicks change nothing, double clicks go to the host's validator,
 * right clicks to its context menu, and size requests to OnRequestResize. The control asks the
 * host for its state while it runs, so a test steers it by changing the fake's public fields after
 * set-up.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTextDocument>
#include <memory>

#include "WidgetTestApp.h"
#include "text/RichEditTypes.h"
#include "text/ui/CXEmptyFieldRichEdit.h"
#include "text/ui/IFieldPlaceholderHost.h"
#include "view/EditValidators.h"

namespace qvtest {
namespace {

using ywx::CXEmptyFieldRichEdit;

class CCountingPlaceholderValidator final : public ywx::CQVEditValidator {
public:
    bool FilterChar(char32_t, int, int) override { return false; }
    bool FilterKey(int, int, int) override { return false; }
    void OnDoubleClick() override { ++doubleClicks; }
    int doubleClicks = 0;
};

// Stands in for the field editor that shows the placeholder.
class CFakePlaceholderEditor final : public ywx::IFieldPlaceholderHost {
public:
    ywx::CQVEditValidator* GetValidator() override { return validator; }
    bool IsPlaceholderShown() override { return shown; }
    void ShowContextMenu(const QPoint&) override { ++menus; }
    void OnRequestResize(const QRect& rect, QWidget* control) override
    {
        requests.push_back(rect);
        lastControl = control;
    }

    ywx::CQVEditValidator* validator = nullptr;
    bool shown = true;
    int menus = 0;
    std::vector<QRect> requests;
    QWidget* lastControl = nullptr;
};

class EmptyFieldPlaceholderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWidgetTestApp();
        m_view = std::make_unique<QWidget>();
        m_view->resize(300, 200);
        m_edit = std::make_unique<CXEmptyFieldRichEdit>(&m_editor);
        ASSERT_TRUE(m_edit->CreateChild(
            ywx::WS_EX_LEFT,
            ywx::WS_CHILD | ywx::ES_MULTILINE | ywx::ES_AUTOHSCROLL | ywx::ES_READONLY,
            ywx::RECT{10, 10, 110, 30}, m_view.get(), ywx::kNoControlId));
        m_edit->RichEditSetTextEx(QStringLiteral("<Name>"));
        m_edit->SetSel(0, -1);
        m_view->show();
    }

    // Members are destroyed in reverse order, so the control goes first, while its parent widget
    // and the host it got by pointer still exist. A Qt parent deletes the children it still has,
    // so a view destroyed before the control would lead to a second delete.
    CFakePlaceholderEditor m_editor;
    std::unique_ptr<QWidget> m_view;
    std::unique_ptr<CXEmptyFieldRichEdit> m_edit;
};

TEST_F(EmptyFieldPlaceholderTest, ShowsItsHiddenEditsDocumentAndIgnoresTyping)
{
    EXPECT_EQ(m_edit->document(), m_edit->Document());
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("<Name>"));
    // The RECT given at creation holds edges and QRect holds a size: 10 to 110 is a width of 100,
    // 10 to 30 a height of 20.
    EXPECT_EQ(m_edit->geometry(), QRect(10, 10, 100, 20));
    m_edit->setFocus();
    // Set-up left the whole text selected, so a key that got through would replace or remove all
    // of it.
    QTest::keyClicks(m_edit.get(), "abc");
    QTest::keyClick(m_edit.get(), Qt::Key_Delete);
    QTest::keyClick(m_edit.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("<Name>"));
    // A left click neither moves nor clears the selection.
    EXPECT_EQ(m_edit->textCursor().selectedText(), QStringLiteral("<Name>"));
    QTest::mouseClick(m_edit->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_edit->textCursor().selectedText(), QStringLiteral("<Name>"));
    // It has no text document: freezing does nothing.
    m_edit->FreezeDisplay();
    EXPECT_FALSE(m_edit->IsDisplayFrozen());
}

TEST_F(EmptyFieldPlaceholderTest, DoubleClicksReachTheValidatorOnlyWhenThereIsOne)
{
    // This double click comes while the host's validator is null: it must be harmless and must not
    // be counted later.
    QTest::mouseDClick(m_edit->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    CCountingPlaceholderValidator validator;
    m_editor.validator = &validator;
    QTest::mouseDClick(m_edit->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(validator.doubleClicks, 1);
    QTest::mouseClick(m_edit->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_editor.menus, 1);
}

TEST_F(EmptyFieldPlaceholderTest, SizeRequestsPassOnlyWhileThePlaceholderIsShown)
{
    // Filling the control in set-up may already have caused requests; dropping them ties the
    // checks to the longer text.
    m_editor.requests.clear();
    m_edit->RichEditSetTextEx(QStringLiteral("<A much longer field name>"));
    ASSERT_FALSE(m_editor.requests.empty());
    EXPECT_EQ(m_editor.lastControl, m_edit.get());
    EXPECT_GT(m_editor.requests.back().width(), 50);
    m_editor.requests.clear();
    m_editor.shown = false;
    m_edit->OnRequestResize(ywx::RECT{0, 0, 40, 12});
    // The request is still kept by the hidden edit.
    EXPECT_EQ(m_edit->requestedRect.right, 40);
    EXPECT_EQ(m_edit->requestedRect.bottom, 12);
    // A new text asks for a size too, as the first half shows, but with shown false the host hears
    // of neither this request nor the direct one.
    m_edit->RichEditSetTextEx(QStringLiteral("<B>"));
    EXPECT_TRUE(m_editor.requests.empty());
}

}  // namespace
}  // namespace qvtest
