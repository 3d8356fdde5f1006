#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "boxes/BoxContentFakes.h"
#include "boxes/content/CQVBoxPicture.h"
#include "boxes/content/CQVExtField.h"
#include "boxes/content/CQVField.h"
#include "boxes/content/CQVSubBox.h"
#include "boxes/content/IFieldEditorFactory.h"
#include "core/ProjectFixture.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "model/XChPosition.h"
#include "platform/graphics/CGraphics.h"
#include "platform/text/TestGuiApp.h"
#include "scene/ChartDrawContext.h"
#include "scene/TextDrawing.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFormula6.h"
#include "styles/CShadowStyle.h"
#include "text/HFTargets.h"

namespace qvtest {
namespace {

constexpr double kTol = 1e-9;

// Text is measured with the application's fonts.
class CGuiTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureGuiApp(); }
};
class BoxLabelTest : public CGuiTest {};
class BoxFieldTest : public CGuiTest {};
class BoxPictureTest : public CGuiTest {};
class SubBoxTest : public CGuiTest {};

XPtr<CFakeItem> MakeItem(const QString& text = {}, int fieldId = -1)
{
    XPtr<CFakeItem> item(new CFakeItem);
    item->m_text_value = text;
    item->m_fieldId = fieldId;
    return item;
}

// ---- Labels ----

TEST_F(BoxLabelTest, EmptyLabelMeasuresOneLineOfBar)
{
    XPtr<CFakeItem> empty = MakeItem();
    XPtr<CFakeItem> bar = MakeItem(QStringLiteral("|"));
    CQVLabel a(nullptr, empty.Get(), nullptr);
    CQVLabel b(nullptr, bar.Get(), nullptr);
    CDPoint sa, sb;
    bool wa = true, wb = true;
    a.Measure(sa, wa, 0, nullptr);
    b.Measure(sb, wb, 0, nullptr);
    EXPECT_GT(sa.y, 0);
    EXPECT_NEAR(sa.x, sb.x, kTol);
    EXPECT_NEAR(sa.y, sb.y, kTol);
    EXPECT_FALSE(wa);
}

TEST_F(BoxLabelTest, LimitedWrapSearchesWiderUntilTheTextTakesTheMaximum)
{
    const QString text = QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj");
    CQVLabel label(nullptr, nullptr, nullptr);
    // A width at which the text takes 5 lines when wrapping freely.
    double width = 0;
    for (double w = 0.2; w < 4.0 && width == 0; w += 0.01) {
        int lines = 0;
        CDPoint size;
        label.MeasureTextBlock(size, w, text, {}, MakeTextStyle(10, 1), lines);
        if (lines == 5) width = w;
    }
    ASSERT_GT(width, 0);
    int lines = 0;
    CDPoint size;
    label.MeasureTextBlock(size, width, text, {}, MakeTextStyle(10, 2), lines);
    EXPECT_EQ(lines, 2);
    EXPECT_GT(size.x, width);
    EXPECT_LE(size.x, 3 * width + kTol);
}

// What a text block measures, found again or measured afresh, is what measuring its words one
// by one and then the whole text gives: the captions and the texts of several words that a
// thread keeps are only ever found for the same font, format, padding and text.
TEST_F(BoxLabelTest, ATextBlockFoundAgainMeasuresAsWordByWord)
{
    struct SResult {
        CDPoint size;
        CDPoint caption;
        int lines = 0;
        bool operator==(const SResult&) const = default;
    };
    const std::vector<QString> texts = {
        QStringLiteral("Regional sales manager"),
        QString::fromUtf8("Пётр Ильич Чайковский"),
        QString::fromUtf8("مدير المبيعات الإقليمي"),
        QString::fromUtf8("José\u00A0María"),
        QStringLiteral(" +1 555 0100 "),
        QStringLiteral("two\r\nlines here"),
        QStringLiteral("oneword"),
    };
    const std::vector<QString> captions = {QString(), QStringLiteral("Phone:"),
                                           QStringLiteral("Phone")};
    // Plain and bold; no room, a narrow and a wide one.
    std::vector<CTextStyle> styles = {MakeTextStyle(9, 1), MakeTextStyle(9, 1)};
    styles[1].logFont.lfWeight = 700;
    const std::vector<double> widths = {0, 0.3, 3.0};
    const auto measureAll = [&](bool byWords) {
        CQVLabel label(nullptr, nullptr, nullptr);
        std::vector<SResult> out;
        for (const CTextStyle& style : styles) {
            const QFont font(MakeStyleFont(style, -style.logFont.lfHeight), TextLayoutDevice());
            const STextFormat format = MakeTextStringFormat(style, nullptr, true, -1, false);
            const QSizeF zero = MeasureLaidOutText(font, u"0", STextFormat(), 0);
            for (const QString& text : texts) {
                for (const QString& caption : captions) {
                    for (const double width : widths) {
                        SResult r;
                        if (!byWords) {
                            label.MeasureTextBlock(r.size, width, text, caption, style, r.lines);
                            r.caption = label.GetCaptionSize();
                            out.push_back(r);
                            continue;
                        }
                        // The measure as the words give it, one by one.
                        if (!caption.isEmpty()) {
                            const QSizeF c = MeasureLaidOutText(font, caption + u' ', format, 0);
                            r.caption = CDPoint(c.width() / 72, c.height() / 72);
                        }
                        const QString trimmed = text.trimmed();
                        const double wordWidth =
                            WidestWordWidth(font, trimmed, &format) + 0.4 * zero.width();
                        const double room = (width - r.caption.x) * 72;
                        const double layoutWidth = room > 0 ? std::max(wordWidth, room) : wordWidth;
                        QSizeF size;
                        r.lines = 1;
                        if (!MeasureOneWordText(font, trimmed, format, layoutWidth, size)) {
                            size = MeasureLaidOutText(font, trimmed, format, layoutWidth, &r.lines);
                        }
                        r.size = CDPoint(size.width() / 72 + r.caption.x,
                                         std::max(size.height(), zero.height()) / 72);
                        out.push_back(r);
                    }
                }
            }
        }
        return out;
    };
    // Each on a thread of its own, whose kept measurements start empty.
    std::vector<SResult> first, again, words;
    std::thread([&] {
        first = measureAll(false);
        again = measureAll(false);
    }).join();
    std::thread([&] { words = measureAll(true); }).join();
    ASSERT_EQ(first.size(), styles.size() * texts.size() * captions.size() * widths.size());
    EXPECT_EQ(again, first);
    EXPECT_EQ(words, first);
    // Captions take room, and a text wraps in a narrow room only.
    EXPECT_GT(first[3].caption.x, 0.0);
    EXPECT_GT(first[1].lines, 1);
    EXPECT_EQ(first[2].lines, 1);
}

TEST_F(BoxLabelTest, EnlargedTextGrowsBothWays)
{
    CFakeContentBox box;
    XPtr<CFakeItem> item = MakeItem(QStringLiteral("Sales"));
    CQVLabel plain(&box, item.Get(), nullptr);
    CDPoint normal, enlarged;
    bool wraps = false;
    plain.Measure(normal, wraps, 0, nullptr);
    box.m_enlarged = true;
    plain.Measure(enlarged, wraps, 0, nullptr);
    EXPECT_NEAR(enlarged.x, normal.x * 1.03, 1e-9);
    EXPECT_NEAR(enlarged.y, normal.y * 1.03, 1e-9);
}

TEST_F(BoxLabelTest, WrappingStyleMarksTheBoxAndWidthWidensTheLabel)
{
    CFakeContentBox box;
    XPtr<CFakeItem> item = MakeItem(QStringLiteral("x"));
    item->m_text = MakeTextStyle(10, 1);
    CQVLabel label(&box, item.Get(), nullptr);
    label.SetLineWidth(CQVBoxElement::kLineRight, 0.1f);
    CDPoint size;
    bool wraps = true;
    label.Measure(size, wraps, 3.0, nullptr);
    EXPECT_TRUE(box.m_wrapped);
    EXPECT_FALSE(wraps);
    EXPECT_NEAR(size.x, 3.0, kTol);
    // The widening goes to the text: inner = outer less the line allowance.
    EXPECT_NEAR(label.innerSize.x, 3.0 - 0.05, 1e-6);
}

TEST_F(BoxLabelTest, FieldCodesExpandFromTheTargetList)
{
    StartFieldCodes();
    CHFTargetList* targets = GetHFTargetList();
    ASSERT_NE(targets, nullptr);
    targets->SetFixedText(kHFPages, QStringLiteral("7"));
    targets->SetFixedText(kHFPageNumber, QStringLiteral("3"));
    struct SCase {
        QString in;
        QString out;
    };
    QString eleven;
    for (int i = 0; i < 11; ++i) eleven += QStringLiteral("&[Pages]");
    const SCase cases[] = {
        {QStringLiteral("of &[Pages]!"), QStringLiteral("of 7!")},
        {QStringLiteral("&[Page#]&[Pages]"), QStringLiteral("37")},
        {QStringLiteral("&[Foo]x"), QStringLiteral("Foo]x")},
        {QStringLiteral("no codes"), QStringLiteral("no codes")},
        {QStringLiteral("&[Page"), QStringLiteral("Page")},
        {eleven, QString(10, u'7') + QStringLiteral("&[Pages]")},
    };
    CQVLabel label(nullptr, nullptr, nullptr);
    for (const SCase& c : cases) {
        QString text = c.in;
        label.SubstituteFieldCodes(text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
    targets->SetFixedText(kHFPages, QString());
    targets->SetFixedText(kHFPageNumber, QString());
}

TEST_F(BoxLabelTest, ItemsSharingACellCloseUpWhenTheArrangerAlignsCellEnds)
{
    struct SCase {
        bool first;
        bool last;
        bool aligns;
        uint8_t align;
    };
    const SCase cases[] = {
        {true, true, true, 0x06},    // alone keeps centre
        {false, false, true, 0x06},  // in the middle keeps it too
        {true, false, true, 0x02},   // first goes right
        {false, true, true, 0x00},   // last goes left
        {true, false, false, 0x06},  // the arranger does not align ends
    };
    CFakeArranger arranger;
    for (const SCase& c : cases) {
        arranger.m_alignsEnds = c.aligns;
        CQVLabel label(nullptr, nullptr, &arranger);
        label.firstInCell = c.first;
        label.lastInCell = c.last;
        CTextStyle style = MakeTextStyle();
        style.align = 0x06 | 0x18;
        label.AdjustTextAlignment(style);
        EXPECT_EQ(style.align, c.align | 0x18) << c.first << c.last << c.aligns;
        CQvImageStyle image(CQvImageStyle::kAllFieldsMask);
        image.align = 0x06;
        label.AdjustImageAlignment(image);
        EXPECT_EQ(image.align, c.align);
    }
}

TEST_F(BoxLabelTest, PlacingKeepsTheShadowOutsets)
{
    CQVLabel label(nullptr, nullptr, nullptr);
    label.SetShadowOutset(CDRect(-0.1, -0.05, 0.2, 0.1));
    label.Place(CDRect(1, 2, 3, 4));
    EXPECT_EQ(label.origin, CDPoint(1, 2));
    EXPECT_NEAR(label.GetTextOrigin().x, 1.1, kTol);
    EXPECT_NEAR(label.GetTextOrigin().y, 2.05, kTol);
    EXPECT_NEAR(label.innerSize.x, 2 - 0.3, kTol);
    EXPECT_NEAR(label.innerSize.y, 2 - 0.15, kTol);
    label.SetHeight(1.0);
    EXPECT_NEAR(label.outerSize.y, 1.0, kTol);
    EXPECT_NEAR(label.innerSize.y, 0.85, kTol);

    // A shadow taken away leaves no outset behind for the next placing.
    label.SetShadowOutset(CDRect());
    EXPECT_EQ(label.GetShadowOutset(), CDRect());
    label.Place(CDRect(1, 2, 3, 4));
    EXPECT_EQ(label.GetTextOrigin(), CDPoint(1, 2));
    EXPECT_EQ(label.innerSize, CDPoint(2, 2));
}

TEST_F(BoxLabelTest, CellRectangleReachesTheBoxEdgeOnTheOuterRows)
{
    CFakeContentBox box;
    box.m_inner = CDRect(0, 0, 4, 3);
    box.m_lineOffset = 0.01;
    CFakeArranger arranger;
    arranger.m_rows = 2;
    arranger.m_columns = 2;
    arranger.m_gap = 0.1;
    CQVLabel label(&box, nullptr, &arranger);
    label.Place(CDRect(0.5, 0.5, 1.5, 1.0));
    label.firstInCell = label.lastInCell = true;
    CDRect rect;
    bool edge = false;
    label.GetCellRect(rect, edge, false);
    EXPECT_TRUE(edge);
    EXPECT_NEAR(rect.top, 0.01, kTol);     // box top, inset by the line offset
    EXPECT_NEAR(rect.left, 0.01, kTol);    // column 0
    EXPECT_NEAR(rect.bottom, 1.05, kTol);  // half the row gap below
    EXPECT_NEAR(rect.right, 1.55, kTol);
    // Padded, the shared sides overlap their neighbours by 1/288.
    label.GetCellRect(rect, edge, true);
    EXPECT_NEAR(rect.bottom, 1.05 + 1.0 / 288, kTol);
    EXPECT_NEAR(rect.right, 1.55 + 1.0 / 288, kTol);
    // The content of a nested layout never reaches the box edge.
    arranger.m_subBox = true;
    label.GetCellRect(rect, edge, false);
    EXPECT_FALSE(edge);
    EXPECT_NEAR(rect.top, 0.5, kTol);
}

TEST_F(BoxLabelTest, AnEditedLabelDrawsOnlyItsBackgroundInTheEditorsStyle)
{
    CFakeContentBox box;
    CFakeArranger arranger;
    XPtr<CFakeItem> item = MakeItem(QStringLiteral("Name"));
    XPtr<CFakeItem> editorCopy = MakeItem(QStringLiteral("Name"));
    CQVLabel label(&box, item.Get(), &arranger);
    label.ownBackground = true;
    label.Place(CDRect(0, 0, 1, 0.3));
    label.SetEditedItem(editorCopy.Get());
    label.SetEditing(true);
    QImage image(100, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        qvplatform::CGraphics g(painter);
        ChartDrawContext context;
        label.Draw(g, &context);
    }
    ASSERT_EQ(box.m_backgrounds.size(), 1u);
    EXPECT_EQ(box.m_backgrounds[0].source, editorCopy.Get());
    EXPECT_EQ(image.pixel(10, 10), QColor(Qt::white).rgb());
    label.SetEditedItem(nullptr);
}

TEST_F(BoxLabelTest, ALabelDrawsItsBackgroundThenItsTextInItsRectangle)
{
    CFakeContentBox box;
    XPtr<CFakeItem> item = MakeItem(QStringLiteral("MMMM"));
    item->m_text = MakeTextStyle(24);
    CQVLabel label(&box, item.Get(), nullptr);
    label.ownBackground = true;
    CDPoint size;
    bool wraps = false;
    label.Measure(size, wraps, 0, nullptr);
    label.Place(CDRect(0, 0, size.x, size.y));
    label.SetDrawPlacement(CDPoint(0.5, 0.5));
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        qvplatform::CGraphics g(painter, 100, 100);
        g.SetPageUnit(qvplatform::kUnitInch);
        ChartDrawContext context;
        label.Draw(g, &context);
    }
    ASSERT_EQ(box.m_backgrounds.size(), 1u);
    EXPECT_EQ(box.m_backgrounds[0].source, item.Get());
    // Dark pixels inside the text's rectangle (100 dots per inch) and none left of it.
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (qGray(image.pixel(x, y)) > 128) continue;
            const bool in = x >= 48 && x <= 52 + size.x * 100 && y >= 48 && y <= 52 + size.y * 100;
            ++(in ? inside : outside);
        }
    }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(BoxLabelTest, TheEditedItemIsKeptPerThread)
{
    XPtr<CFakeItem> item = MakeItem();
    CQVLabel label(nullptr, nullptr, nullptr);
    label.SetEditedItem(item.Get());
    ywxl6::ILSItem* seen = item.Get();
    std::thread other([&] { seen = CQVLabel::GetEditedItem(); });
    other.join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(CQVLabel::GetEditedItem(), item.Get());
    label.SetEditedItem(nullptr);
}

// ---- Fields ----

class CTestFieldDef final : public CFakeEntity<XChFieldDef> {
public:
    CTestFieldDef(const QString& name, uint32_t word, int32_t kind)
        : CFakeEntity(nullptr, 7, kTypeFieldDef), m_name(name), m_word(word), m_kind(kind)
    {
    }
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return m_word; }
    int32_t GetBaseType() override { return int32_t(m_word & 0xFF); }
    int32_t GetKind() override { return m_kind; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = m_name; }
    bool GetFormula(CFormula6& formula) override
    {
        if (!m_formula) return false;
        formula.CopyFrom(*m_formula);
        return true;
    }
    bool IsLinkField() override { return m_link; }
    QString m_name;
    uint32_t m_word;
    int32_t m_kind;
    std::unique_ptr<CFormula6> m_formula;
    bool m_link = false;
};

class CTestValue final : public CFakeEntity<XNoInterface> {
public:
    explicit CTestValue(const XVariant& value)
        : CFakeEntity(nullptr, 1, kTypeFieldVal), m_value(value)
    {
    }
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    XVariant m_value;
};

class CTestField final : public CFakeEntity<XChField> {
public:
    CTestField(const QString& name, XChFieldDef* def)
        : CFakeEntity(nullptr, 7, kTypeFieldFmt), m_name(name), m_def(def)
    {
    }
    bool GetFieldDef(XPtr<XChFieldDef>& out) override
    {
        out = m_def;
        return !out.IsNull();
    }
    // As the field formats of a chart answer: the tag the field's values take.
    int32_t GetValueKind() override { return m_def ? GetFieldValueKind(m_def->GetTypeWord()) : 0; }
    using CDataHolded::GetValue;
    bool GetValue(XPtr<XObj>& out) override
    {
        out = m_value;
        return !out.IsNull();
    }
    bool GetTextStyle(CTextStyle& style, uint8_t) override
    {
        style.CopyFrom(MakeTextStyle(10, m_wrap));
        return true;
    }
    bool GetTextShadowStyle(CShadowStyle& style, uint8_t) override
    {
        style.mask = 0;
        return false;
    }
    bool GetPictureStyle(CQvImageStyle& style, uint8_t) override
    {
        style.CopyFrom(m_image);
        return true;
    }
    bool GetPictureShadowStyle(CShadowStyle& style, uint8_t) override
    {
        style.CopyFrom(m_pictureShadow);
        return m_pictureShadow.mask != 0;
    }
    bool GetName(XVariant& out) override
    {
        out = XVariant::InitString(m_name);
        return true;
    }
    void SetValue(const QString& text)
    {
        m_value = XPtr<XObj>(new CTestValue(XVariant::InitString(text)));
    }
    QString m_name;
    XPtr<XChFieldDef> m_def;
    XPtr<XObj> m_value;
    uint8_t m_wrap = 0;
    CQvImageStyle m_image{CQvImageStyle::kAllFieldsMask};
    CShadowStyle m_pictureShadow{0};
};

class CTestPosition final : public CFakeEntity<XChPosition> {
public:
    CTestPosition() : CFakeEntity(nullptr, 3, kTypePosition) {}
    bool FindFieldFormat(int32_t id, XPtr<XChField>* out) override
    {
        auto it = m_fields.find(id);
        if (it == m_fields.end()) {
            if (out) out->ResetObjectPtr();
            return false;
        }
        if (out) *out = it->second;
        return true;
    }
    std::map<int32_t, XPtr<XChField>> m_fields;
};

struct SFieldSetup {
    CFakeContentBox box;
    XPtr<CTestPosition> position{new CTestPosition};
    XPtr<CTestFieldDef> def;
    XPtr<CTestField> field;
    XPtr<CFakeItem> item;

    explicit SFieldSetup(const QString& name = QStringLiteral("Department name"),
                         uint32_t word = 0x101, int32_t kind = kFieldDefKindPerson)
    {
        def = XPtr<CTestFieldDef>(new CTestFieldDef(name, word, kind));
        field = XPtr<CTestField>(new CTestField(name, def.Get()));
        position->m_fields[7] = XPtr<XChField>(static_cast<XChField*>(field.Get()));
        box.m_position = position.Get();
        item = MakeItem({}, 7);
    }
};

// The width a label with the text measures at, for comparing a field's measured text.
double LabelWidth(const QString& text, uint8_t wrap = 0)
{
    XPtr<CFakeItem> item = MakeItem(text);
    item->m_text = MakeTextStyle(10, wrap);
    CQVLabel label(nullptr, item.Get(), nullptr);
    CDPoint size;
    bool wraps = false;
    label.Measure(size, wraps, 0, nullptr);
    return size.x;
}

TEST_F(BoxFieldTest, PlaceholdersAreCutAtTenUnitsOutsideSurrogatePairs)
{
    const QString pair = QString::fromUtf16(u"\U0001F600");
    struct SCase {
        QString name;
        bool shortForm;
        QString out;
    };
    const SCase cases[] = {
        {QStringLiteral("Department name"), false, QStringLiteral("<Department name>")},
        {QStringLiteral("Department name"), true, QStringLiteral("<Department>")},
        {QStringLiteral("Short"), true, QStringLiteral("<Short>")},
        {QStringLiteral("abcdefghi") + pair, true, QStringLiteral("<abcdefghi>")},
        {QStringLiteral("abcdefgh") + pair + QStringLiteral("z"), true,
         QStringLiteral("<abcdefgh") + pair + QStringLiteral(">")},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(CQVField::MakePlaceholder(c.name, c.shortForm), c.out) << c.name.toStdString();
    }
}

TEST_F(BoxFieldTest, AFoundRangeStandsUntilItIsCleared)
{
    CQVField field(nullptr, nullptr, nullptr);
    int start = 0;
    int length = 0;
    EXPECT_FALSE(field.GetFoundRange(start, length));
    field.SetFoundRange(2, 3);
    ASSERT_TRUE(field.GetFoundRange(start, length));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(length, 3);
    // The range lives beside a shadow's outsets: neither overwrites the other.
    field.SetShadowOutset(CDRect(0, 0, 0.1, 0.1));
    field.SetShadowOutset(CDRect());
    ASSERT_TRUE(field.GetFoundRange(start, length));
    EXPECT_EQ(start, 2);
    field.SetFoundRange(-1, 0);
    EXPECT_FALSE(field.GetFoundRange(start, length));
}

TEST_F(BoxFieldTest, EmptyFieldsMeasureAsTheirPlaceholderOrAsAnEmptyLine)
{
    SFieldSetup s;
    CQVField field(&s.box, s.item.Get(), nullptr);
    CDPoint size;
    bool wraps = false;

    s.box.m_element.SetEditing(true);
    field.Measure(size, wraps, 0, nullptr);
    EXPECT_NEAR(size.x, LabelWidth(QStringLiteral("<Department name>")), 1e-9);
    EXPECT_FALSE(field.isEmpty);

    CFakeLayoutContext shortForm;
    shortForm.m_shortPlaceholders = true;
    field.Measure(size, wraps, 0, &shortForm);
    EXPECT_NEAR(size.x, LabelWidth(QStringLiteral("<Department>")), 1e-9);

    s.box.m_element.SetEditing(false);
    field.Measure(size, wraps, 0, nullptr);
    EXPECT_TRUE(field.isEmpty);
    XPtr<CFakeItem> bar = MakeItem(QStringLiteral("|"));
    CQVLabel barLabel(nullptr, bar.Get(), nullptr);
    CDPoint barSize;
    barLabel.Measure(barSize, wraps, 0, nullptr);
    EXPECT_NEAR(size.y, barSize.y, 1e-9);
}

TEST_F(BoxFieldTest, ElidedFieldsShowDotsUnlessAWrappedValueFits)
{
    SFieldSetup s;
    s.field->SetValue(QStringLiteral("Research and development"));
    CFakeLayoutContext context;
    CDPoint size;
    bool wraps = false;
    {
        CQVField field(&s.box, s.item.Get(), nullptr);
        field.SetElided(true);
        field.Measure(size, wraps, 5.0, &context);
        // One line: always "...", widened to the width given.
        EXPECT_NEAR(field.innerSize.x - field.GetCaptionSize().x, 5.0, 1e-9);
        field.Measure(size, wraps, 0, &context);
        EXPECT_NEAR(size.x, LabelWidth(QStringLiteral("...")), 1e-9);
    }
    s.field->m_wrap = 2;
    {
        CQVField field(&s.box, s.item.Get(), nullptr);
        field.SetElided(true);
        const double fits = LabelWidth(QStringLiteral("Research and development"), 0) + 0.5;
        field.Measure(size, wraps, fits, &context);
        EXPECT_NEAR(size.x, fits, 1e-9);
        EXPECT_GT(field.innerSize.y, 0);
        // Too narrow for its longest word: dots.
        field.Measure(size, wraps, 0.05, &context);
        EXPECT_NEAR(size.x, LabelWidth(QStringLiteral("..."), 2), 1e-9);
    }
}

// A model change comes from a project being made.
class BoxFieldMemoTest : public CProjectTest {
protected:
    void SetUp() override { EnsureGuiApp(); }
};

TEST_F(BoxFieldMemoTest, KeptMeasuresStandOnlyForTheSameBoxAndModelWhileTheMemoIsOpen)
{
    SFieldSetup s;
    s.field->SetValue(QStringLiteral("Sales"));
    const double sales = LabelWidth(QStringLiteral("Sales"));
    const double research = LabelWidth(QStringLiteral("Research and development"));
    const double engineering = LabelWidth(QStringLiteral("Engineering"));
    ASSERT_GT(std::fabs(sales - research), 0.01);
    CDPoint size;
    bool wraps = false;
    auto measure = [&](CFakeContentBox& box) {
        CQVField field(&box, s.item.Get(), nullptr);
        field.Measure(size, wraps, 0, nullptr);
        return size.x;
    };

    CQVLabel::OpenMeasureMemo();
    EXPECT_NEAR(measure(s.box), sales, 1e-9);
    // The same item in another box shows that box's value.
    SFieldSetup other;
    other.field->SetValue(QStringLiteral("Engineering"));
    EXPECT_NEAR(measure(other.box), engineering, 1e-9);
    // A changed model is measured again.
    s.field->SetValue(QStringLiteral("Research and development"));
    XPtr<CProject> project = MakeProject();
    EXPECT_NEAR(measure(s.box), research, 1e-9);
    // So is everything after the pass closed the memo.
    CQVLabel::CloseMeasureMemo();
    s.field->SetValue(QStringLiteral("Sales"));
    EXPECT_NEAR(measure(s.box), sales, 1e-9);
}

// A pass keeps what measuring a picture field read and found for the element, as it keeps
// text measures: measured, placed and measured again, the field sizes and places its picture as
// a fresh one does, and a changed model, another box or a closed pass reads afresh.
TEST_F(BoxFieldMemoTest, KeptPictureMeasuresStandOnlyForTheSameElementAndModel)
{
    SFieldSetup s(QStringLiteral("Photo"), 0xc05);
    s.box.m_border = 0.02;
    CQvImageStyle& image = s.field->m_image;
    image.sizeMode = 0;
    image.frame = CQuadD{0, 0, 1.0, 0.5};
    image.align = CQvImageStyle::kAlignRight | CQvImageStyle::kAlignBottom;
    s.field->m_pictureShadow = CShadowStyle(CShadowStyle::kAllFieldsMask);
    s.field->m_pictureShadow.style = CShadowStyle::kShadowDrop;
    s.field->m_pictureShadow.offsetX = 0.05;
    s.field->m_pictureShadow.offsetY = 0.05;
    struct SPlaced {
        CDPoint size;
        CDPoint inner;
        CDPoint origin;
        CDRect outset;
        bool operator==(const SPlaced&) const = default;
    };
    // As an arrangement takes it: measured for the columns, at its width, placed, heightened.
    auto arrange = [](CQVField& field) {
        SPlaced out;
        bool wraps = false;
        field.Measure(out.size, wraps, 3, nullptr);
        field.Measure(out.size, wraps, 2, nullptr);
        field.Place(CDRect(1, 1, 4, 1 + out.size.y));
        field.SetHeight(out.size.y + 1);
        out.inner = field.innerSize;
        out.origin = field.GetTextOrigin();
        out.outset = field.GetShadowOutset();
        return out;
    };
    auto fresh = [&](CFakeContentBox& box) {
        CQVField field(&box, s.item.Get(), nullptr);
        return arrange(field);
    };
    const SPlaced first = fresh(s.box);
    ASSERT_GT(first.outset.right, 0);

    CQVLabel::OpenMeasureMemo();
    CQVField field(&s.box, s.item.Get(), nullptr);
    EXPECT_EQ(arrange(field), first);
    // The style changes without the model: what the pass kept stands, for the element and its
    // twin in the box's other arrangement.
    image.frame = CQuadD{0, 0, 0.5, 1.0};
    image.align = 0;
    EXPECT_EQ(arrange(field), first);
    CQVField twin(&s.box, s.item.Get(), nullptr);
    twin.ShareTextMeasure(field);
    EXPECT_EQ(arrange(twin), first);
    CQVLabel::CloseMeasureMemo();
    const SPlaced changed = fresh(s.box);
    ASSERT_NE(changed, first);

    CQVLabel::OpenMeasureMemo();
    image.frame = CQuadD{0, 0, 1.0, 0.5};
    image.align = CQvImageStyle::kAlignRight | CQvImageStyle::kAlignBottom;
    CQVField again(&s.box, s.item.Get(), nullptr);
    EXPECT_EQ(arrange(again), first);
    // Another box of the same item reads its own; a changed model is read again.
    image.frame = CQuadD{0, 0, 0.5, 1.0};
    image.align = 0;
    CFakeContentBox otherBox;
    otherBox.m_position = s.position.Get();
    otherBox.m_border = s.box.m_border;
    CQVField inOtherBox(&otherBox, s.item.Get(), nullptr);
    inOtherBox.ShareTextMeasure(again);
    EXPECT_EQ(arrange(inOtherBox), changed);
    XPtr<CProject> project = MakeProject();
    EXPECT_EQ(arrange(again), changed);
    CQVLabel::CloseMeasureMemo();
}

// A box widened to its level is arranged again in more room: a kept wrapped text that took one
// line stands for it, and everything else is measured again; either way the sizes are those a
// fresh measure gives.
TEST_F(BoxFieldMemoTest, AKeptOneLineWrappedTextStandsOnlyForMoreRoom)
{
    SFieldSetup s;
    s.field->SetValue(QStringLiteral("Research and development"));
    s.field->m_wrap = 1;
    CFakeLayoutContext context;
    const double oneLine = LabelWidth(QStringLiteral("Research and development")) + 0.5;
    struct SMeasured {
        CDPoint size;
        CDPoint inner;
        bool wraps = false;
        bool operator==(const SMeasured&) const = default;
    };
    auto measureWith = [&](CQVField& field, double width) {
        SMeasured out;
        field.Measure(out.size, out.wraps, width, &context);
        out.inner = field.innerSize;
        return out;
    };
    auto measure = [&](double width, bool elided) {
        CQVField field(&s.box, s.item.Get(), nullptr);
        field.SetElided(elided);
        return measureWith(field, width);
    };
    // Wider, narrower (several lines), wider again from several lines, and back to one line.
    const double widths[] = {oneLine, oneLine + 1.5, 0.4, 0.9, oneLine + 0.5, oneLine};
    std::vector<SMeasured> fresh;
    for (const double width : widths) {
        fresh.push_back(measure(width, false));
    }
    ASSERT_FALSE(fresh[0].wraps);
    ASSERT_TRUE(fresh[2].wraps);
    // One element measured again and again, as an arrangement measures it.
    CQVLabel::OpenMeasureMemo();
    {
        CQVField field(&s.box, s.item.Get(), nullptr);
        for (size_t i = 0; i < std::size(widths); ++i) {
            EXPECT_EQ(measureWith(field, widths[i]), fresh[i]) << "width " << widths[i];
        }
    }
    CQVLabel::CloseMeasureMemo();

    // A shortened text shows dots in little room and itself in more: always measured again.
    const SMeasured dots = measure(0.05, true);
    const SMeasured whole = measure(oneLine + 1.0, true);
    ASSERT_NE(dots.inner, whole.inner);
    CQVLabel::OpenMeasureMemo();
    {
        CQVField field(&s.box, s.item.Get(), nullptr);
        field.SetElided(true);
        EXPECT_EQ(measureWith(field, 0.05), dots);
        EXPECT_EQ(measureWith(field, oneLine + 1.0), whole);
    }
    CQVLabel::CloseMeasureMemo();
}

// A pass keeps a measure for every text element of a whole chart: each one found again is its
// own, however many were kept after it.
TEST_F(BoxFieldMemoTest, EveryKeptMeasureIsFoundForItsOwnElement)
{
    constexpr int kElements = 3000;
    CFakeContentBox box;
    std::vector<XPtr<CFakeItem>> items;
    for (int i = 0; i < kElements; ++i) {
        items.push_back(MakeItem(QString(1 + i % 40, QLatin1Char('m'))));
    }
    std::vector<std::unique_ptr<CQVLabel>> labels;
    for (const XPtr<CFakeItem>& item : items) {
        labels.push_back(std::make_unique<CQVLabel>(&box, item.Get(), nullptr));
    }
    auto measure = [](CQVLabel& label) {
        CDPoint size;
        bool wraps = false;
        label.Measure(size, wraps, 0, nullptr);
        return size;
    };
    CQVLabel::OpenMeasureMemo();
    std::vector<CDPoint> first;
    for (const auto& label : labels) {
        first.push_back(measure(*label));
    }
    // Each text is its own length, so a measure found for another element shows.
    for (int i = 0; i < 40; ++i) {
        items[static_cast<size_t>(i)]->m_text_value = QStringLiteral("x");
    }
    for (int i = kElements - 1; i >= 0; --i) {
        ASSERT_EQ(measure(*labels[static_cast<size_t>(i)]), first[static_cast<size_t>(i)])
            << "element " << i;
    }
    // A new element of the same item is measured afresh, unless it takes the measures of its
    // twin in the box's other arrangement; an element of another item or box takes none.
    CQVLabel fresh(&box, items[39].Get(), nullptr);
    CQVLabel twin(&box, items[39].Get(), nullptr);
    twin.ShareTextMeasure(*labels[39]);
    CQVLabel otherItem(&box, items[38].Get(), nullptr);
    otherItem.ShareTextMeasure(*labels[39]);
    CFakeContentBox otherBox;
    CQVLabel inOtherBox(&otherBox, items[39].Get(), nullptr);
    inOtherBox.ShareTextMeasure(*labels[39]);
    EXPECT_LT(measure(fresh).x, first[39].x);
    EXPECT_EQ(measure(twin), first[39]);
    EXPECT_LT(measure(otherItem).x, first[38].x);
    EXPECT_LT(measure(inOtherBox).x, first[39].x);
    CQVLabel::CloseMeasureMemo();
    // Closed, the memo answers nothing: the changed texts are measured as they are now.
    EXPECT_LT(measure(*labels[39]).x, first[39].x);
    // Nor does a new pass answer with what an element kept in the last one.
    CQVLabel::OpenMeasureMemo();
    EXPECT_LT(measure(*labels[38]).x, first[38].x);
    CQVLabel::CloseMeasureMemo();
}

TEST_F(BoxFieldMemoTest, AShadowKeptWithATextMeasureStandsOnlyForTheModelItWasReadFrom)
{
    CFakeContentBox box;
    XPtr<CFakeItem> item = MakeItem(QStringLiteral("Sales"));
    CQVLabel label(&box, item.Get(), nullptr);
    auto measure = [&label]() {
        CDPoint size;
        bool wraps = false;
        label.Measure(size, wraps, 0, nullptr);
        return size;
    };

    CQVLabel::OpenMeasureMemo();
    const CDPoint plain = measure();
    // A measure that finds the kept text finishes with the kept shadow.
    EXPECT_EQ(measure(), plain);
    item->m_shadow.mask = CShadowStyle::kAllFieldsMask;
    item->m_shadow.style = CShadowStyle::kShadowDrop;
    item->m_shadow.offsetX = 0.05;
    item->m_shadow.offsetY = 0.05;
    // A changed model has the shadow read again.
    XPtr<CProject> project = MakeProject();
    const CDPoint shadowed = measure();
    EXPECT_GT(shadowed.x, plain.x + 1e-6);
    EXPECT_GT(shadowed.y, plain.y + 1e-6);
    EXPECT_EQ(measure(), shadowed);
    // Without an open memo every measure reads it.
    CQVLabel::CloseMeasureMemo();
    item->m_shadow.style = CShadowStyle::kShadowNone;
    EXPECT_EQ(measure(), plain);
}

// Labels measured in turns each finish with the shadow of their own kept measure, whether
// they find it or make it.
TEST_F(BoxFieldMemoTest, LabelsMeasuredInTurnsEachFinishWithTheirOwnShadow)
{
    CFakeContentBox box;
    XPtr<CFakeItem> shadowedItem = MakeItem(QStringLiteral("Sales"));
    shadowedItem->m_shadow.mask = CShadowStyle::kAllFieldsMask;
    shadowedItem->m_shadow.style = CShadowStyle::kShadowDrop;
    shadowedItem->m_shadow.offsetX = 0.05;
    shadowedItem->m_shadow.offsetY = 0.05;
    XPtr<CFakeItem> plainItem = MakeItem(QStringLiteral("Sales"));
    CQVLabel shadowed(&box, shadowedItem.Get(), nullptr);
    CQVLabel plain(&box, plainItem.Get(), nullptr);
    auto measure = [](CQVLabel& label) {
        CDPoint size;
        bool wraps = false;
        label.Measure(size, wraps, 0, nullptr);
        return size;
    };
    const CDPoint withShadow = measure(shadowed);
    const CDPoint without = measure(plain);
    ASSERT_GT(withShadow.x, without.x + 1e-6);

    CQVLabel::OpenMeasureMemo();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(measure(shadowed), withShadow);
        EXPECT_EQ(measure(plain), without);
    }
    // In a new pass, a label that keeps no measure (it has no item) measured after one whose
    // text alone was measured reads its own shadow, and leaves the other's to be read.
    CQVLabel fresh(&box, nullptr, nullptr);
    CQVLabel::CloseMeasureMemo();
    CQVLabel::OpenMeasureMemo();
    bool wraps = false;
    shadowed.MeasureText(0, wraps);
    measure(fresh);
    EXPECT_EQ(measure(shadowed), withShadow);
    CQVLabel::CloseMeasureMemo();
}

// Every box of a design shows the same caption for an item: a pass reads it once for all
// boxes, and a changed model or a closed pass has it read again.
TEST_F(BoxFieldMemoTest, AKeptCaptionStandsForItsItemWhileTheModelAndThePassStay)
{
    SFieldSetup s;
    SFieldSetup other;
    SFieldSetup third;
    for (SFieldSetup* setup : {&s, &other, &third}) {
        setup->field->SetValue(QStringLiteral("Sales"));
    }
    // Each box measures the same item; the caption's width shows which caption was used.
    auto captionWidth = [&s](SFieldSetup& setup) {
        CQVField field(&setup.box, s.item.Get(), nullptr);
        CDPoint size;
        bool wraps = false;
        field.Measure(size, wraps, 0, nullptr);
        return field.GetCaptionSize().x;
    };
    s.item->m_caption = QStringLiteral("Department: ");
    const double wide = captionWidth(s);
    s.item->m_caption = QStringLiteral("D: ");
    const double narrow = captionWidth(s);
    ASSERT_GT(wide, narrow + 0.01);

    CQVLabel::OpenMeasureMemo();
    s.item->m_caption = QStringLiteral("Department: ");
    EXPECT_NEAR(captionWidth(s), wide, 1e-9);
    // Read once for the item: another box of the pass shows the caption kept.
    s.item->m_caption = QStringLiteral("D: ");
    EXPECT_NEAR(captionWidth(other), wide, 1e-9);
    // A changed model has it read again.
    XPtr<CProject> project = MakeProject();
    EXPECT_NEAR(captionWidth(third), narrow, 1e-9);
    CQVLabel::CloseMeasureMemo();
    // So does a measure after the pass closed.
    s.item->m_caption = QStringLiteral("Department: ");
    EXPECT_NEAR(captionWidth(third), wide, 1e-9);
}

TEST_F(BoxFieldTest, FormulaFieldsDescribeWhatTheyCompute)
{
    SFieldSetup s(QStringLiteral("Salary"), 0x904, kFieldDefKindFormula);
    XPtr<CTestFieldDef> base(new CTestFieldDef(QStringLiteral("Base"), 0xa03, kFieldDefKindPerson));
    auto formula = std::make_unique<CFormula6>(CFormula6::kMaskList);
    formula->listKind = 0x73756d;   // "sum"
    formula->listCount = 0x737562;  // "sub"
    CFormulaListEntry operand;
    operand.value = XVariant::InitObject(base.Get());
    formula->entries.push_back(operand);
    s.def->m_formula = std::move(formula);
    CQVField field(&s.box, s.item.Get(), nullptr);
    QString text;
    field.GetDescription(text);
    EXPECT_EQ(text, QStringLiteral("Salary - Number is \"Total (Base) of Dir Subordinates\""));

    SFieldSetup plain(QStringLiteral("Phone"), 0x401);
    CQVField phone(&plain.box, plain.item.Get(), nullptr);
    phone.GetDescription(text);
    EXPECT_EQ(text, QStringLiteral("Phone - Phone"));

    CQVField none(nullptr, MakeItem({}, 3).Get(), nullptr);
    none.GetDescription(text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(BoxFieldTest, LinkedFieldsDrawnOffScreenLeaveALinkRegion)
{
    SFieldSetup s(QStringLiteral("Web"));
    s.def->m_link = true;
    s.field->SetValue(QStringLiteral("https://example.org"));
    CQVField field(&s.box, s.item.Get(), nullptr);
    CDPoint size;
    bool wraps = false;
    field.Measure(size, wraps, 0, nullptr);
    EXPECT_TRUE(s.box.m_links);
    field.Place(CDRect(0, 0, size.x, size.y));
    field.SetDrawPlacement(CDPoint(1, 2));
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    qvplatform::CGraphics g(painter);
    ChartDrawContext screen;
    field.Draw(g, &screen);
    EXPECT_TRUE(screen.linkRegions.empty());
    ChartDrawContext output;
    output.offScreen = true;
    field.Draw(g, &output);
    ASSERT_EQ(output.linkRegions.size(), 1u);
    EXPECT_EQ(output.linkRegions[0].link, QStringLiteral("https://example.org"));
    EXPECT_NEAR(output.linkRegions[0].pageRect.left(), 1.0, 1e-9);
    EXPECT_NEAR(output.linkRegions[0].pageRect.top(), 2.0, 1e-9);
    EXPECT_NEAR(output.linkRegions[0].pageRect.width(), size.x, 1e-9);
}

class CRecordingFactory final : public IFieldEditorFactory {
public:
    CQVEditor* CreateFieldEditor(CQVView*, CQVLabel&) override
    {
        m_log += "plain ";
        return nullptr;
    }
    CQVEditor* CreateSmartEditor(CQVView*, CQVLabel&) override
    {
        m_log += "smart ";
        return nullptr;
    }
    std::string m_log;
};

TEST_F(BoxFieldTest, EditorsComeFromTheRegisteredFactory)
{
    CRecordingFactory factory;
    EXPECT_EQ(CQVField(nullptr, nullptr, nullptr).CreateEditor(nullptr), nullptr);
    RegisterFieldEditorFactory(&factory);
    SFieldSetup text;
    CQVField(&text.box, text.item.Get(), nullptr).CreateEditor(nullptr);
    SFieldSetup smart(QStringLiteral("Notes"), 0x101 | CQVField::kSmartEditFlag);
    CQVField(&smart.box, smart.item.Get(), nullptr).CreateEditor(nullptr);
    SFieldSetup picture(QStringLiteral("Photo"), 0xc05);
    CQVField(&picture.box, picture.item.Get(), nullptr).CreateEditor(nullptr);
    CQVField(nullptr, MakeItem({}, 7).Get(), nullptr).CreateEditor(nullptr);
    CQVLabel(nullptr, nullptr, nullptr).CreateEditor(nullptr);
    RegisterFieldEditorFactory(nullptr);
    EXPECT_EQ(factory.m_log, "plain smart plain ");
}

TEST_F(BoxFieldTest, ExtendedFieldStylesTakeTheOverridesFirst)
{
    SFieldSetup s;
    CQVExtField field(&s.box, s.item.Get(), nullptr);
    field.overrides.text.mask = CTextStyle::kMaskColor;
    field.overrides.text.color = 0x0000FF;
    field.alternates.text.mask = CTextStyle::kMaskColor | CTextStyle::kMaskWordWrap;
    field.alternates.text.color = 0x00FF00;
    field.alternates.text.wordWrap = 3;
    CTextStyle style(CTextStyle::kAllFieldsMask);
    field.GetTextStyle(style);
    EXPECT_EQ(style.color, 0x0000FFu);
    EXPECT_EQ(style.FaceName(), QStringLiteral("DejaVu Sans"));  // from the field
    field.useAlternates = true;
    CTextStyle alternate(CTextStyle::kAllFieldsMask);
    field.GetTextStyle(alternate);
    EXPECT_EQ(alternate.color, 0x00FF00u);
    EXPECT_EQ(alternate.wordWrap, 3);
}

// ---- Box pictures and sub-boxes ----

TEST_F(BoxPictureTest, WithoutAPictureTheStandardSizeAndBorderAndRightAlignmentMoveIt)
{
    CFakeContentBox box;
    box.m_border = 0.02;
    XPtr<CFakeItem> item = MakeItem();
    item->m_image.sizeMode = CQvImageStyle::kSizeStandard;
    item->m_image.align = CQvImageStyle::kAlignRight;
    CQVBoxPicture picture(&box, item.Get(), nullptr);
    CDPoint size;
    bool wraps = true;
    picture.Measure(size, wraps, 10, nullptr);
    EXPECT_FALSE(wraps);
    EXPECT_NEAR(size.x, 20.0 / 72 + 0.04, kTol);
    EXPECT_NEAR(size.y, 25.0 / 72 + 0.04, kTol);
    picture.Place(CDRect(1, 1, 2, 1 + size.y));
    EXPECT_NEAR(picture.GetTextOrigin().x, 1 + (1 - size.x), kTol);
    EXPECT_NEAR(picture.innerSize.x, size.x, kTol);
}

TEST_F(SubBoxTest, RecordsStackInOneColumnOrFillAGridOfRecordColumns)
{
    SubArrangerMaker keep;
    RegisterSubArrangerMaker([](CQVSubBox&) {
        auto arranger = std::make_unique<CFakeArranger>();
        arranger->m_size = CDPoint(1.0, 0.5);
        return std::unique_ptr<IContentArranger>(std::move(arranger));
    });
    struct SCase {
        int records;
        int columns;
        double recordWidth;
        double width;
        double expectWidth;
        double expectHeight;
    };
    const double gap = CQVSubBox::kRecordGap;
    const SCase cases[] = {
        // one column: stacked with a gap before each record, as wide as the widest
        {2, 1, 1.5, 0, 1.5, 0.5 + 2 * (gap + 0.4)},
        // 7 records beside the content in 3 columns: 3 rows, 2 row gaps
        {7, 3, 0.8, 0, 1.0 + 0.8 + 0.8 + 2 * gap, 0.5 + 0.4 + 0.4 + 2 * gap},
        // surplus width shared out in proportion to the columns
        {2, 2, 1.0, 4.0, 4.0, 0.5 + 0.4 + gap},
    };
    for (const SCase& c : cases) {
        CFakeContentBox box;
        box.m_arranger = std::make_unique<CFakeArranger>();
        box.m_arranger->m_recordColumns = c.columns;
        for (int k = 0; k < c.records; ++k) {
            box.m_records.push_back(std::make_unique<CFakeContentBox>());
            box.m_records.back()->m_recordSize = CDPoint(c.recordWidth, 0.4);
        }
        CQVSubBox sub(&box, nullptr, box.m_arranger.get());
        CDPoint size;
        bool wraps = true;
        sub.Measure(size, wraps, c.width, nullptr);
        EXPECT_FALSE(wraps);
        EXPECT_NEAR(size.x, c.expectWidth, 1e-9) << c.records << " " << c.columns;
        EXPECT_NEAR(size.y, c.expectHeight, 1e-9) << c.records << " " << c.columns;
        if (c.columns == 1) {
            EXPECT_NEAR(box.m_records[1]->m_offset.y, 0.5 + gap + 0.4 + gap, 1e-9);
        } else if (c.records == 7) {
            // record 7 sits in row 2, column 1
            EXPECT_NEAR(box.m_records[6]->m_offset.x, 1.0 + gap, 1e-9);
            EXPECT_NEAR(box.m_records[6]->m_offset.y, 0.5 + gap + 0.4 + gap, 1e-9);
        }
    }
    RegisterSubArrangerMaker(nullptr);
}

TEST_F(SubBoxTest, WithoutAnArrangerForNestedLayoutsItTakesNoRoom)
{
    RegisterSubArrangerMaker(nullptr);
    CFakeContentBox box;
    CQVSubBox sub(&box, nullptr, nullptr);
    CDPoint size(1, 1);
    bool wraps = true;
    sub.Measure(size, wraps, 3, nullptr);
    EXPECT_EQ(size, CDPoint());
}

}  // namespace
}  // namespace qvtest
