/*
 * Builds small charts whose boxes carry typed data fields, then checks which strings an expression
 * control lists as the values of a chosen field. The fixture makes named fields and boxes that
 * show them, and the tests store a value per box. Listed then opens a new control on the project,
 * picks the field by its visible name and reads the contents box back, so names and values must be
 * in place before it is called. The date test also changes the field's format and the host's
 * locale service between calls, while the stored value stays the same.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "WidgetTestApp.h"
#include "expressions/RealChartFixture.h"
#include "expressions/ui/CCriteriaEdit.h"
#include "expressions/ui/CExpressionCtrl.h"
#include "styles/CDateTimeStyle.h"
#include "text/DateTimeFormatTable.h"

namespace {

// A locale service that shows a date as the picture it was asked for and the day number.
class CValuesPictureLocale final : public ywx::CObj, public qvtest::CLocaleInfoStub {
public:
    void FormatDate(QString& out, double date, const QString& pattern) override
    {
        // Both inputs end up in the text, so a test can tell which pattern arrived and with which
        // day. QString::number keeps six significant digits by default, enough for a whole day
        // such as 40210.
        out = pattern + QLatin1Char('|') + QString::number(date);
    }
};

// The values a row's field has in the project's charts, as its contents box lists them.
class ExpressionValuesTest : public qvtest::RealChartTest {
protected:
    ExpressionValuesTest() { qvtest::EnsureWidgetTestApp(); }

    ywx::CFieldDef* NamedField(uint32_t typeWord, const QString& name)
    {
        ywx::CFieldDef* field = DataField(typeWord);
        qvtest::CChartSetUp setUp(*m_project);
        // The length counts UTF-16 units, not bytes: "Name" passes 4.
        field->SetProperty(ywx::kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
        return field;
    }
    // A box under the root that shows the fields.
    ywx::CPosition* ShowingBox(int32_t id, std::initializer_list<ywx::CFieldDef*> fields)
    {
        ywx::CPosition* box = Box(m_root, id);
        qvtest::CChartSetUp setUp(*m_project);
        for (ywx::CFieldDef* field : fields) {
            m_project->CreateObject(box, ywx::kTypeFieldFmt, field->GetId(), nullptr);
        }
        return box;
    }
    void SetDateFormat(ywx::CFieldDef* field, const QString& format)
    {
        qvtest::CChartSetUp setUp(*m_project);
        ywx::XPtr<ywx::XProperty> property;
        ASSERT_TRUE(ywx::CreateProperty(&property, ywx::kPropDateTimeFormat));
        auto& typed = dynamic_cast<ywx::XPropT<ywx::CDateTimeStyle>&>(*property);
        typed.GetRecord().format = ywx::XVariant::InitString(format);
        typed.SetMask(ywx::CDateTimeStyle::kMaskFormat);
        field->SetStyle(*property);
    }
    QStringList Listed(const QString& field)
    {
        ywx::ExpressionCtrlParams params;
        params.fieldSource = static_cast<ywx::XProject*>(m_project.Get());
        params.options = ywx::ExpressionCtrlParams::kOptionIncludeFlagged;
        ywx::CExpressionCtrl ctrl(params, nullptr);
        QComboBox* fields = ctrl.FieldBox(0);
        fields->setCurrentIndex(fields->findText(field));
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand to act as a pick from the list.
        emit fields->activated(fields->currentIndex());
        QStringList listed;
        for (int i = 0; i < ctrl.ContentsBox(0)->count(); ++i) {
            listed.append(ctrl.ContentsBox(0)->itemText(i));
        }
        return listed;
    }
};

TEST_F(ExpressionValuesTest, EachDistinctValueOnceInValueOrderWithoutEmptyOnes)
{
    ywx::CFieldDef* name = NamedField(kTextWord, QStringLiteral("Name"));
    ywx::CFieldDef* grade = NamedField(kNumberWord, QStringLiteral("Grade"));
    const char* const names[] = {"smith", "Smith", "", "Smith"};
    const double grades[] = {10, 9, 100, 9};
    for (int i = 0; i < 4; ++i) {
        ywx::CPosition* box = ShowingBox(10 + i, {name, grade});
        ASSERT_NE(box, nullptr);
        SetValue(box, name, ywx::XVariant::InitString(QString::fromLatin1(names[i])));
        SetNumber(box, grade, grades[i]);
    }
    // Four rows give two entries: the empty name is dropped, the repeated "Smith" is listed once,
    // and "smith" stays apart because case counts.
    EXPECT_EQ(Listed(QStringLiteral("Name")), (QStringList{"Smith", "smith"}));
    const QStringList numbers = Listed(QStringLiteral("Grade"));
    ASSERT_EQ(numbers.size(), 3);
    // Sorting as text would give 10, 100, 9; this order shows that the numbers themselves are
    // compared.
    EXPECT_EQ(numbers, (QStringList{"9", "10", "100"}));
    EXPECT_TRUE(Listed(QStringLiteral("Any Field")).isEmpty());
}

TEST_F(ExpressionValuesTest, DatesShowInTheFieldsOwnFormat)
{
    ywx::CFieldDef* hired = NamedField(kDateWord, QStringLiteral("Hired"));
    ywx::CPosition* box = ShowingBox(10, {hired});
    ASSERT_NE(box, nullptr);
    // 1 February 2010.
    constexpr double kDay = 40210;
    // Day 40179 is 1 January 2010, and 31 days more give 40210.
    SetValue(box, hired, ywx::XVariant::InitTypedDouble(kDay, ywx::kVarDate));

    ywx::XPtr<ywx::XLocaleInfo> pictures(new CValuesPictureLocale);
    m_host->m_locale = pictures;
    // A picture goes to the locale service as it is, a pattern of codes as its picture.
    SetDateFormat(hired, QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(Listed(QStringLiteral("Hired")), QStringList{"dd.MM.yyyy|40210"});
    SetDateFormat(hired, QStringLiteral("%Y-%m-%d"));
    EXPECT_EQ(Listed(QStringLiteral("Hired")),
              QStringList{ywx::PatternToPicture(QStringLiteral("%Y-%m-%d")) + "|40210"});

    // Without locale services the pattern is written out here.
    m_host->m_locale.ResetObjectPtr();
    // The format is still %Y-%m-%d from the step above, so this check has to come before the next
    // SetDateFormat.
    EXPECT_EQ(Listed(QStringLiteral("Hired")), QStringList{"2010-02-01"});
    SetDateFormat(hired, QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(Listed(QStringLiteral("Hired")), QStringList{"01.02.2010"});
}

}  // namespace
