/*
 * Checks the comment card CQVComment: where it lies beside its box, when it is shown, what a point
 * on it hits and what it paints. SCommentChart supplies a chart with one placed box and a fake
 * drawing; a test binds the drawing to the position, makes a CQVComment over both and calls
 * Recalc() before reading rectangles, and again after changing the drawing. Painting goes to a
 * recording device whose primitives are read once the painter has ended. The last test replaces
 * the project's default styles with ones that hide comments, which has to happen before the
 * project is made.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QObject>
#include <QPainter>
#include <vector>

#include "../RecordingPaintDevice.h"
#include "SceneFakes.h"
#include "boxes/CQVBox.h"
#include "boxes/IBoxRepaintView.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/DataCreators.h"
#include "core/ProjectFixture.h"
#include "core/XVariant.h"
#include "definitions/XDesignDefaults.h"
#include "entities/XChDrawing.h"
#include "layout/FreeObjectFakes.h"
#include "platform/graphics/CGraphics.h"
#include "platform/text/TestGuiApp.h"
#include "scene/CQVComment.h"
#include "scene/CQVFreeObjBox.h"
#include "scene/ChartDrawContext.h"
#include "scene/IChartDrawView.h"
#include "scene/TextDrawing.h"
#include "styles/CDrawingStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/CTextStyle.h"
#include "text/RichTextStartup.h"
#include "text/ThreadAuxRichEdit.h"

using namespace ywx;
using scenetest::CSceneChart;
using scenetest::CScenePosition;

namespace {

// Expected rectangles are sums with parts such as 1/36 that binary fractions cannot hold exactly,
// so they are compared with this tolerance.
constexpr double kTol = 1e-9;

// A comment drawing bound to a position, with its rectangle, author, text and state bits.
class CCommentDrawing final : public qvtest::CFakeEntity<XChDrawing> {
public:
    explicit CCommentDrawing(XObj* anchor) : CFakeEntity(nullptr, 1, kTypeDrawing), m_anchor(anchor)
    {
    }
    int32_t GetDrawingType() override { return kDrawingComment; }
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        style.drawingKind = kDrawingComment;
        // Without an anchor the drawing reports itself as unbound. The anchor is read at each
        // call, so a test can set m_anchor after constructing the drawing.
        style.anchorKind =
            m_anchor != nullptr ? CDrawingStyle::kAnchorPosition : CDrawingStyle::kAnchorNone;
        style.anchor = XPtr<XObj>(m_anchor);
        style.left = m_rect.left;
        style.top = m_rect.top;
        style.right = m_rect.right;
        style.bottom = m_rect.bottom;
        return true;
    }
    void GetExtraText3(QString& out) override { out = m_author; }
    bool GetRichText(XVariant& out, int32_t /*option*/) override
    {
        out.SetString(m_text);
        return true;
    }
    bool GetTextStyle(CTextStyle& style) override
    {
        style.SetFaceName(u"Arial");
        // A negative lfHeight is the character height by the LOGFONT convention.
        style.logFont.lfHeight = -13;
        style.logFont.lfWeight = kFontWeightNormal;
        style.align = m_align;
        style.wordWrap = 1;
        return true;
    }

    // Public and read at each call, so a test can change them between two Recalc() calls. The
    // anchor is a plain pointer; its position must stay alive while the drawing is used.
    XObj* m_anchor;
    CDRect m_rect;
    QString m_author;
    QString m_text;
    uint8_t m_align = 0;
};

class CPixelView final : public IChartDrawView {
public:
    CQVSelection* GetSelection() override { return nullptr; }
    int GetZoomMode() const override { return 0; }
    double GetZoomFactor() const override { return 100; }
    QSize GetClientSize() const override { return {800, 800}; }
    CDSize GetPageSize() const override { return {8, 8}; }
    bool ShowsPageFrameOnly() const override { return false; }
    // 100 pixels an inch, the chart scrolled by an inch: sizes must not take the scroll.
    CDPoint DevicePointToChart(QPoint device) override
    {
        // A size has to be the difference of two converted points. For 3 pixels that gives 0.03
        // inch; converting the single point (3, 3) would give 1.03, as the scroll would be counted
        // in.
        return {device.x() / 100.0 + 1, device.y() / 100.0 + 1};
    }
};

// Records the chart rectangles to be repainted in the order they arrive, so that tests can check
// both their number and their sequence.
class CRepaintWindow final : public QObject, public IBoxRepaintView {
public:
    void InvalidateChartRect(const CDRect& chartRect) override { rects.push_back(chartRect); }
    std::vector<CDRect> rects;
};

// A chart with one box a at (1, 1)-(3, 2) and a comment drawing bound to it.
struct SCommentChart {
    SCommentChart()
    {
        model->m_root = XPtr<CScenePosition>(new CScenePosition);
        a = model->m_root->Add();
        // Rebuild() makes the boxes, so it has to run before the box is looked up and given its
        // rectangle.
        chart.Rebuild();
        box = dynamic_cast<CQVBox*>(chart.FindBoxByPosition(a, 7));
        box->SetRect(1, 1, 3, 2);
    }
    // Where the card's content corner lies: right of the box's frame, raised above the middle
    // of the box's text.
    CDPoint Corner(const CQVComment& c) const
    {
        CDRect text;
        box->GetContentRect(text);
        // Both frame thicknesses are read from the styles rather than written as numbers, so the
        // expected corner follows the default styles.
        const double fS =
            CQVBoxStyle::ConstructForObject(drawing.Get(), c.GetChart()).GetFrameThickness();
        const double fB = CQVBoxStyle::ConstructForBox(*box, false).GetFrameThickness();
        // The leading 1s are the left and top of the box. The 0.625 is half the card's minimum
        // height of 1.25, which raises the card by half its height from the middle of the text.
        return {1 + fS + 0.25, 1 + text.Height() / 2 + fB + fS + 1.0 / 36 - 0.625};
    }

    XPtr<CSceneChart> model{new CSceneChart};
    // Built from model, so it must be declared after it; members are initialised in the order of
    // their declaration.
    qvtest::CUnlaidChart chart{model.Get()};
    CScenePosition* a = nullptr;
    CQVBox* box = nullptr;
    XPtr<CCommentDrawing> drawing{new CCommentDrawing(nullptr)};
};

void ExpectRect(const CDRect& r, double l, double t, double rr, double b)
{
    EXPECT_NEAR(r.left, l, kTol);
    EXPECT_NEAR(r.top, t, kTol);
    EXPECT_NEAR(r.right, rr, kTol);
    EXPECT_NEAR(r.bottom, b, kTol);
}

// Text is measured and drawn as on screen: a GUI application and rich text are up.
class CommentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::EnsureGuiApp();
        RichTextStartup(true);
    }
    void TearDown() override { FreeThreadAuxRichEdits(); }
};

}  // namespace

TEST_F(CommentTest, EmptyCardIsAtLeastItsHeaderWideAndMinimumHighBesideItsBox)
{
    SCommentChart s;
    s.drawing->m_anchor = s.a;
    CQVComment c(s.drawing.Get(), &s.chart);
    // A reference into the comment, also used below to measure the expected header. Of the
    // drawing's own text style the face is kept, while size, weight, alignment and word wrap are
    // replaced: the drawing asks for normal weight, alignment 0 and wrapping, the header has 700,
    // 0x18 and none.
    const CTextStyle& font = c.GetHeaderFont();
    EXPECT_EQ(font.FaceName(), QStringLiteral("Arial"));
    EXPECT_EQ(font.logFont.lfHeight, -8);
    EXPECT_EQ(font.logFont.lfWeight, 700);
    EXPECT_EQ(font.color, 0x282828u);
    EXPECT_EQ(font.align, 0x18);
    EXPECT_EQ(font.wordWrap, 0);

    c.Recalc();
    ASSERT_TRUE(c.HasBox());
    // No author measures as "Author", plus the header inset on every side.
    const CDSize author = MeasureTextSizeInches(u"Author", font, 0.0);
    // The 14/72 is 7/72 inch on both sides, across as well as down.
    const double hx = author.cx + 14.0 / 72;
    const double hy = author.cy + 14.0 / 72;
    EXPECT_NEAR(c.GetHeaderSize().x, hx, kTol);
    EXPECT_NEAR(c.GetHeaderSize().y, hy, kTol);
    const CDPoint p = s.Corner(c);
    // The minimum height covers header and body together, and gives way if the header alone is
    // higher.
    const double height = std::max(1.25, hy);
    // The body starts one header height below the corner and ends at the card's full height.
    ExpectRect(c.GetBodyRect(), p.x, p.y + hy, p.x + hx, p.y + height);
    // The header reaches 1/36 beyond the body to the left and right and is moved up by 1/36. Its
    // height stays hy, so a gap of 1/36 remains above the body.
    ExpectRect(c.GetHeaderRect(), p.x - 1.0 / 36, p.y - 1.0 / 36, p.x + hx + 1.0 / 36,
               p.y - 1.0 / 36 + hy);
    CDRect outer;
    c.GetOuterRect(outer);
    EXPECT_GE(outer.Height(), 1.25 + 2.0 / 36 - kTol);
    EXPECT_GE(outer.Width(), hx + 2.0 / 36 - kTol);
    CDRect bounds;
    c.GetRect(bounds);
    // The full bounds may be larger than the outer rectangle but must enclose it.
    EXPECT_LE(bounds.left, outer.left);
    EXPECT_GE(bounds.bottom, outer.bottom);

    // A larger stored rectangle keeps its size; only its corner is set by the box.
    s.drawing->m_rect = {5, 5, 8, 7.5};
    s.drawing->m_author = QStringLiteral("A");
    c.Recalc();
    // The stored rectangle is 8 - 5 = 3 wide and 7.5 - 5 = 2.5 high, both above the minimum. Its
    // corner at (5, 5) is ignored: the left edge stays where the box put it.
    EXPECT_NEAR(c.GetBodyRect().Width(), 3, kTol);
    EXPECT_NEAR(c.GetBodyRect().bottom - c.GetHeaderRect().top, 2.5 + 1.0 / 36, kTol);
    EXPECT_NEAR(c.GetBodyRect().left, p.x, kTol);
}

TEST_F(CommentTest, WithoutItsBoxIsNeitherPlacedDrawnNorHit)
{
    SCommentChart s;
    XPtr<CScenePosition> elsewhere(new CScenePosition);
    // This position belongs to no chart, so the comment finds no box. The stored rectangle has a
    // size, so the misses below do not come from an empty card.
    s.drawing->m_anchor = elsewhere.Get();
    s.drawing->m_rect = {0, 0, 2, 2};
    CQVComment c(s.drawing.Get(), &s.chart);
    c.Recalc();
    EXPECT_FALSE(c.HasBox());
    EXPECT_FALSE(c.IsAnchorBoxShown());
    CDRect outer;
    c.GetOuterRect(outer);
    EXPECT_FALSE(c.ContainsPoint(outer.Center(), nullptr));
    EXPECT_EQ(c.HitTest(outer.Center(), 0, nullptr), nullptr);

    qvtest::CRecordingPaintDevice device(400, 400);
    QPainter painter(&device);
    qvplatform::CGraphics g(painter, 96, 96);
    ChartDrawContext context;
    c.Draw(g, &context);
    // The painter is ended before the recorded primitives are read.
    painter.end();
    EXPECT_TRUE(device.Primitives().empty());
}

TEST_F(CommentTest, ShownByStateSelectionAndEditing)
{
    SCommentChart s;
    s.drawing->m_anchor = s.a;
    CQVComment c(s.drawing.Get(), &s.chart);
    c.Recalc();
    CPixelView view;
    ChartDrawContext withView;
    withView.view = &view;
    // A closed comment stays hidden unless it is selected, marked open, or being edited while the
    // context has a view. Editing alone, with no context, does not show it.
    struct SCase {
        const char* name;
        uint32_t state;
        bool selected;
        bool editing;
        ChartDrawContext* context;
        bool shown;
    };
    const SCase cases[] = {
        {"plain", 0, false, false, nullptr, true},
        {"closed", CQVComment::kStateClosed, false, false, nullptr, false},
        {"closed and selected", CQVComment::kStateClosed, true, false, nullptr, true},
        {"closed and open", CQVComment::kStateClosed | CQVComment::kStateOpen, false, false,
         nullptr, true},
        {"closed, edited without a view", CQVComment::kStateClosed, false, true, nullptr, false},
        {"closed, edited in the view", CQVComment::kStateClosed, false, true, &withView, true},
    };
    CDRect outer;
    c.GetOuterRect(outer);
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Both bits are cleared first, because the drawing is shared by the rows and would keep
        // the state of the row before.
        s.drawing->SetStateBits(CQVComment::kStateOpen | CQVComment::kStateClosed, false);
        s.drawing->SetStateBits(k.state, true);
        c.SetSelected(k.selected);
        c.SetEditing(k.editing);
        EXPECT_EQ(c.IsShown(k.context), k.shown);
        // Hit testing must agree with visibility: a hidden card lets the point through.
        EXPECT_EQ(c.ContainsPoint(outer.Center(), k.context), k.shown);
    }
    // The corners: left and top inside, right and bottom outside.
    c.SetSelected(true);
    // The last row left the comment closed. It is the selection that shows it without a context;
    // otherwise the top left corner would miss as well.
    EXPECT_TRUE(c.ContainsPoint(outer.TopLeft(), nullptr));
    EXPECT_FALSE(c.ContainsPoint(outer.BottomRight(), nullptr));
}

TEST_F(CommentTest, HitPartsAndHandles)
{
    SCommentChart s;
    s.drawing->m_anchor = s.a;
    s.drawing->m_rect = {0, 0, 2, 2};
    CQVComment c(s.drawing.Get(), &s.chart);
    c.Recalc();
    CPixelView view;
    ChartDrawContext context;
    context.view = &view;
    CDRect outer;
    c.GetOuterRect(outer);
    const CDRect& body = c.GetBodyRect();
    const CDRect& header = c.GetHeaderRect();
    // Mode 0 has the part worked out from the point, while another mode is handed back as the
    // part, as with 5. At 100 pixels an inch half of 3 pixels is 0.015 inch, so a point 0.01 from
    // the edge counts as frame.
    struct SCase {
        const char* name;
        CDPoint point;
        int mode;
        int part;
    };
    const SCase cases[] = {
        {"body", body.Center(), 0, kHitPartBody},
        {"header", header.Center(), 0, kHitPartFrame},
        // Within half of 3 pixels of the edge, beside the body.
        {"edge", {outer.left + 0.01, body.Center().y}, 0, kHitPartFrame},
        {"mode given", body.Center(), 5, 5},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.name);
        const auto info = c.HitTest(k.point, k.mode, &context);
        ASSERT_NE(info, nullptr);
        EXPECT_NE(dynamic_cast<CRectHitTestInfo*>(info.get()), nullptr);
        EXPECT_EQ(info->part, k.part);
    }

    // Handles only on a selected comment with a view; 3 pixels each way, scroll left out.
    EXPECT_EQ(c.HitHandle(outer.TopLeft(), &context), 0);
    c.SetSelected(true);
    EXPECT_EQ(c.HitHandle(outer.TopLeft(), nullptr), 0);
    // An offset of 0.02 inch is 2 pixels and within reach; the 0.2 used further down is 20 pixels
    // and is not. If the scroll entered the tolerance, 3 pixels would become 1.03 inches and that
    // far point would hit too. The top left handle is 1 and the bottom right one is 5.
    EXPECT_EQ(c.HitHandle({outer.left + 0.02, outer.top - 0.02}, &context), 1);
    EXPECT_EQ(c.HitHandle({outer.right - 0.02, outer.bottom - 0.02}, &context), 5);
    EXPECT_EQ(c.HitHandle({outer.left + 0.2, outer.top + 0.2}, &context), 0);
    EXPECT_FALSE(c.IsInsideRect({-100, -100, 100, 100}, nullptr));  // never by rubber band
}

TEST_F(CommentTest, CentredAndBottomBodyTextMovesDown)
{
    SCommentChart s;
    s.drawing->m_anchor = s.a;
    s.drawing->m_rect = {0, 0, 2, 2};
    s.drawing->m_text = QStringLiteral("Short note");
    CQVComment c(s.drawing.Get(), &s.chart);
    double offsets[3] = {};
    // Top, centred and bottom, in this order. Centring moves the text down by half the free height
    // and bottom alignment by all of it, so the third offset is twice the second.
    const uint8_t aligns[3] = {0x0, 0x18, 0x8};
    for (int i = 0; i < 3; ++i) {
        s.drawing->m_align = aligns[i];
        // The alignment is taken from the drawing here; without a new Recalc() the offset would
        // stay that of the previous pass.
        c.Recalc();
        offsets[i] = c.GetBodyOffset();
    }
    EXPECT_EQ(offsets[0], 0.0);
    // Guards the next check, which two offsets of 0 would also pass.
    EXPECT_GT(offsets[1], 0.1);
    EXPECT_NEAR(offsets[2], 2 * offsets[1], 1e-6);
}

TEST_F(CommentTest, EditRectMovesTheCardAroundTheBodyAndRepaints)
{
    SCommentChart s;
    s.drawing->m_anchor = s.a;
    CQVComment c(s.drawing.Get(), &s.chart);
    c.Recalc();
    const double hy = c.GetHeaderSize().y;
    CDRect before;
    c.GetRect(before);

    CRepaintWindow window;
    // The rectangle given is that of the body, and the card is laid around it: the header's bottom
    // comes to 4 - 1/36 and its top lies one header height above that.
    c.ApplyEditRect(&window, {4, 4, 6, 5}, 0);
    CDRect edit;
    ASSERT_TRUE(c.GetEditRect(edit));
    ExpectRect(edit, 4, 4, 6, 5);
    ExpectRect(c.GetHeaderRect(), 4 - 1.0 / 36, 4 - hy - 1.0 / 36, 6 + 1.0 / 36, 4 - 1.0 / 36);
    // Two repaints are needed, the new place first and then the old one, or the card's former
    // image would stay on screen.
    ASSERT_EQ(window.rects.size(), 2u);
    CDRect after;
    c.GetRect(after);
    EXPECT_TRUE(window.rects[0].PtInRect(after.Center()));
    EXPECT_TRUE(window.rects[1].PtInRect(before.Center()));

    c.OffsetBy({1, -1});
    ASSERT_TRUE(c.GetEditRect(edit));
    // Body and header move together by (1, -1), from (4, 4)-(6, 5) to (5, 3)-(7, 4).
    ExpectRect(edit, 5, 3, 7, 4);
    EXPECT_NEAR(c.GetHeaderRect().bottom, 3 - 1.0 / 36, kTol);
}

TEST_F(CommentTest, DrawsHeaderBetweenFillAndFrameAndNoBodyWhileEdited)
{
    SCommentChart s;
    s.drawing->m_anchor = s.a;
    s.drawing->m_author = QStringLiteral("Ann");
    s.drawing->m_text = QStringLiteral("Check");
    CQVComment c(s.drawing.Get(), &s.chart);
    c.Recalc();

    // Each call records on a device of its own, so the results of two drawings do not mix. The
    // context is passed by reference because Draw leaves its pass in it.
    const auto draw = [&](ChartDrawContext& context) {
        qvtest::CRecordingPaintDevice device(2000, 2000);
        QPainter painter(&device);
        qvplatform::CGraphics g(painter, 96, 96);
        // The card's rectangles are in inches, so the page unit has to be set before drawing.
        g.SetPageUnit(qvplatform::kUnitInch);
        c.Draw(g, &context);
        painter.end();
        return device.Primitives();
    };
    // Joins the text of the primitives in the order drawn, so a word is found even if it was
    // recorded in several pieces.
    const auto texts = [](const std::vector<qvtest::SRecordedPrimitive>& list) {
        QString all;
        for (const auto& p : list) {
            all += p.text;
        }
        return all;
    };
    ChartDrawContext context;
    const auto drawn = draw(context);
    bool header = false;
    for (const auto& p : drawn) {
        // The header is recognised by its fill colour, since a recorded rectangle does not say
        // what it belongs to.
        header =
            header || (p.kind == qvtest::EPrimitive::Rect && p.brushColor == QColor(255, 130, 132));
    }
    EXPECT_TRUE(header);
    EXPECT_TRUE(texts(drawn).contains(QStringLiteral("Ann")));
    EXPECT_TRUE(texts(drawn).contains(QStringLiteral("Check")));
    EXPECT_EQ(context.pass, kPassTreeBoxes);

    // While the body is edited its text is left out, but the author in the header is still drawn.
    c.SetEditing(true);
    const auto edited = draw(context);
    EXPECT_TRUE(texts(edited).contains(QStringLiteral("Ann")));
    EXPECT_FALSE(texts(edited).contains(QStringLiteral("Check")));

    // Selecting the comment would show it even when closed, so this proves that showComments in
    // the context outranks the selection.
    c.SetSelected(true);
    ChartDrawContext noComments;
    noComments.showComments = false;
    EXPECT_TRUE(draw(noComments).empty());
}

namespace {

// The project's own styles, as its field-category defaults keep them: comments hidden. It
// stands for both the design list and its item.
class CHidingStyles final : public qvtest::CFakeEntity<qvtest::XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    // Answers any search with itself, so whichever list or item is asked for, the lookup ends at
    // GetStyle below.
    bool FindObject(int32_t /*typeCode*/, int32_t /*id*/, XPtr<CDataUnknown>& out) override
    {
        out = XPtr<CDataUnknown>(this);
        return true;
    }
    bool GetStyle(XProperty& property, uint8_t /*flag*/) override
    {
        // Other kinds of property are refused and left unchanged; only a project style is filled
        // in.
        auto* style = dynamic_cast<CProjectStyle*>(&property);
        if (style == nullptr) {
            return false;
        }
        style->showComments = 1;  // the hide-comments option
        // The mask bit marks the field as set; the value and its bit go together.
        style->mask |= CProjectStyle::kMaskShowComments;
        return true;
    }
};

// A design map whose every list holds the styles above.
class CHidingDefaults final : public qvtest::CFakeEntity<XFieldCtgDefaults> {
public:
    using CFakeEntity::CFakeEntity;
    bool FindObject(int32_t /*typeCode*/, int32_t /*id*/, XPtr<CDataUnknown>& out) override
    {
        out = m_styles;
        return true;
    }
    XPtr<CDataUnknown> m_styles{new CHidingStyles(nullptr, 1, kTypeDesignItem)};
};

// Replaces just the field-category defaults and passes any other id on to the ordinary fake maker.
bool MakeHidingDefaults(CDataUnknown* project, int32_t id, XPtr<CDataUnknown>& out)
{
    if (id == kFieldCtgDefaultsId) {
        out = XPtr<CDataUnknown>(new CHidingDefaults(project, id, kTypeDesignMap));
        return true;
    }
    return qvtest::MakeFakeDesignDefaults(project, id, out);
}

// A chart of the project with the scene positions of a test.
class CProjectChart final : public qvtest::CFakeEntity<XChart> {
public:
    using CFakeEntity::CFakeEntity;
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    // Created together with the chart, so a test can add positions before anything is built from
    // it.
    XPtr<CScenePosition> m_root{new CScenePosition};
};

class CommentProjectTest : public qvtest::CProjectTest {
protected:
    static constexpr int32_t kChartType = kTypeProfile;

    // The order matters: the defaults maker and the chart's create function must be in place
    // before the project is made and the chart created from it. The former create function is kept
    // for the destructor.
    CommentProjectTest()
    {
        qvtest::EnsureGuiApp();
        RichTextStartup(true);
        SetDesignDefaultsMaker(&MakeHidingDefaults);
        m_oldChart = BindCreateFunction(kChartType, &qvtest::MakeFake<CProjectChart, kChartType>,
                                        kCreateDefault);
        m_project = MakeProject();
        // The cast gives null if the chart was not made by the function bound above; the test
        // checks this before using the pointer.
        m_model = dynamic_cast<CProjectChart*>(Create(*m_project, kChartType, 1));
    }
    ~CommentProjectTest() override
    {
        // The binding outlives the fixture, so the former function is put back. Later tests would
        // otherwise get CProjectChart for this type.
        BindCreateFunction(kChartType, m_oldChart, kCreateDefault);
        FreeThreadAuxRichEdits();
    }

    CreateFunction m_oldChart = nullptr;
    XPtr<CProject> m_project;
    CProjectChart* m_model = nullptr;
};

}  // namespace

// With the project hiding comments, even the plain state is hidden, which the earlier test without
// a project shows. Only the open bit or the selection brings the card up.
TEST_F(CommentProjectTest, HiddenCommentsShowOnlyWhenOpenOrSelected)
{
    ASSERT_NE(m_model, nullptr);
    CScenePosition* a = m_model->m_root->Add();
    qvtest::CUnlaidChart chart(m_model);
    chart.Rebuild();
    auto* box = dynamic_cast<CQVBox*>(chart.FindBoxByPosition(a, 7));
    ASSERT_NE(box, nullptr);
    box->SetRect(1, 1, 3, 2);
    ASSERT_NE(chart.GetChartData(), nullptr);
    // Confirms that the replaced default styles reached the chart; without this the rows below
    // would not test the project's option.
    ASSERT_FALSE(chart.ShowsComments());

    XPtr<CCommentDrawing> drawing(new CCommentDrawing(a));
    CQVComment c(drawing.Get(), &chart);
    c.Recalc();
    const auto drawsAnything = [&] {
        qvtest::CRecordingPaintDevice device(2000, 2000);
        QPainter painter(&device);
        qvplatform::CGraphics g(painter, 96, 96);
        g.SetPageUnit(qvplatform::kUnitInch);
        // A context with its default values, so what hides the card here is the project's style
        // and not the drawing options.
        ChartDrawContext context;
        c.Draw(g, &context);
        painter.end();
        return !device.Primitives().empty();
    };
    struct SCase {
        const char* name;
        uint32_t state;
        bool selected;
        bool shown;
    };
    const SCase cases[] = {
        {"plain", 0, false, false},
        {"open", CQVComment::kStateOpen, false, true},
        {"closed", CQVComment::kStateClosed, false, false},
        {"closed and selected", CQVComment::kStateClosed, true, true},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.name);
        drawing->SetStateBits(CQVComment::kStateOpen | CQVComment::kStateClosed, false);
        drawing->SetStateBits(k.state, true);
        c.SetSelected(k.selected);
        EXPECT_EQ(c.IsShown(nullptr), k.shown);
        // Painting is compared with the same expectation as IsShown, so the two cannot drift apart
        // unnoticed.
        EXPECT_EQ(drawsAnything(), k.shown);
    }
}
