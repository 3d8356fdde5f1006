/*
 * Edits one criteria expression, either in rows of field, comparison and contents joined by
 * connectives, or as typed text in the full mode. The member m_held is the pivot: it holds the
 * expression that matches what the controls show, and an edit lets it go through Release.
 * GetExpression hands out m_held, or has CommitExpression build a new one from the rows or parse
 * the text. LoadExpression runs the other way and spreads an expression over the rows, falling
 * back to text where the rows cannot show it. Since filling controls from code also counts as an
 * edit, the loading methods save m_held first and put it back afterwards.
 */
#include "expressions/ui/CExpressionCtrl.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "core/XChProject.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "entities/XChScenario.h"
#include "expressions/CNotifyTypeChanged.h"
#include "expressions/CParser.h"
#include "expressions/ExprCodes.h"
#include "expressions/ExprFunctions.h"
#include "expressions/ExprNodes.h"
#include "expressions/ui/CCriteriaEdit.h"
#include "expressions/ui/CDefineConstantDlg.h"
#include "expressions/ui/IUserPrompts.h"
#include "expressions/ui/LevelLine.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "platform/locale/LocaleNumbers.h"
#include "styles/CAmountStyle.h"
#include "styles/CDateTimeStyle.h"
#include "styles/CMoneyStyle.h"
#include "text/DateTimeFormatTable.h"
#include "ui/dialogs/CExtHelpPropertySheet.h"
#include "ui/dialogs/CHelpDlg.h"
#include "util/NumberParsers.h"
#include "util/StringTable.h"
#include "util/XAmountParser.h"
#include "util/XIterT.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

using expression::IExprNode;
using expression::XExprPtr;

// Ids of the texts that LoadResString fetches for the lists, the questions and the error messages
// of this editor.
enum EEditorString : int {
    kStrAnd = 12073,
    kStrOr = 12074,
    kStrAnyField = 12075,
    kStrContains = 12059,
    kStrLike = 13106,
    kStrNotLike = 13107,
    kStrIsHidden = 12213,
    kStrIsNotHidden = 12214,
    kStrIsEmpty = 12238,
    kStrIsNotEmpty = 12239,
    kStrEqualTo = 12845,
    kStrNotEqualTo = 12846,
    kStrGreaterThan = 12847,
    kStrGreaterEqual = 12849,
    kStrLessEqual = 12850,
    kStrLessThan = 12851,
    kStrChart = 12170,
    kStrSubChart = 12126,
    kStrBadLevels = 12171,
    kStrWrongExpression = 12150,
    kStrTranslate = 12120,
    kStrInternalError = 12253,
    kStrSelectField = 12254,
    kStrNeedTextField = 12151,
    kStrTypeMismatch = 12149,
    kStrNoSuchField = 12116,
    kStrEnterNumber = 12152,
    kStrEnterDate = 12159,
};

// Grid rows of the full mode: radios, labels, four condition rows, the level line, then the
// gap that gives way when the check boxes keep to the bottom, the check boxes and the tail.
constexpr int kFullGapRow = 7;
// BuildWidgets counts the same rows with its running line number: radios 0, labels 1, conditions 2
// to 5, levels 6, gap 7, check boxes 8, tail 9. A row added there must move both constants,
// because SetUpLayout sets its stretches by them.
constexpr int kFullTailRow = 9;
// A field type word's bit that keeps the field out of the lists unless the owner asks for it.
constexpr uint32_t kFlaggedFieldBit = 1u << 18;
// Compared with GetBaseType(). The picture type has a rule of its own: BuildRowCondition and
// MakeFieldOperand treat such a field as text, whatever its value tag says.
constexpr int kBaseTypePicture = 5;
constexpr int kBaseTypeMoney = 3;
constexpr int kBaseTypeAmount = 4;
constexpr int kBaseTypeDate = 6;
// Money is kept as a whole count of ten-thousandths, so 12.5 is stored as 125000.
constexpr int64_t kCurrencyScale = 10000;
// Operator codes in the order the list offers them, which is not their numeric order. The first
// entry that fits the field is also the one FillComparisonList falls back to when no earlier
// choice can be kept.
constexpr int kTextComparisons[] = {8, 0, 1, 5, 3, 4, 2, 6, 7};
// The blank connective: nine blanks, so that the sorted list shows it first.
constexpr char kBlankConnective[] = "         ";

// Codes from 0 to kOpGreater index both tables directly, so the tables must stay in the order of
// the operator codes: code 2 gives "<=" or the text of kStrLessEqual. The other codes have just
// one text in both styles. The last case also catches a code that is not listed, so callers should
// pass codes taken from the list.
QString ComparisonText(int code, bool words)
{
    static const char* const kSymbols[] = {"=", "!=", "<=", "<", ">=", ">"};
    static const int kWords[] = {kStrEqualTo,  kStrNotEqualTo,   kStrLessEqual,
                                 kStrLessThan, kStrGreaterEqual, kStrGreaterThan};
    if (code >= 0 && code <= expression::kOpGreater) {
        return words ? LoadResString(kWords[code]) : QString::fromLatin1(kSymbols[code]);
    }
    switch (code) {
        case expression::kOpLike:
            return LoadResString(kStrLike);
        case expression::kOpNotLike:
            return LoadResString(kStrNotLike);
        case expression::kOpContains:
            return LoadResString(kStrContains);
        case CExpressionCtrl::kCompareIsHidden:
            return LoadResString(kStrIsHidden);
        case CExpressionCtrl::kCompareIsNotHidden:
            return LoadResString(kStrIsNotHidden);
        case CExpressionCtrl::kCompareIsEmpty:
            return LoadResString(kStrIsEmpty);
        default:
            return LoadResString(kStrIsNotEmpty);
    }
}

// A null field gives an empty name, so callers can pass the result of a failed lookup straight on.
QString DisplayNameOf(XChFieldDef* field)
{
    QString name;
    if (field != nullptr) {
        field->GetDisplayName(name);
    }
    return name;
}

// Gives null for a null node, for a node that holds no field and for a held object that is not a
// field definition. AsFieldDef is asked first, and the cast is the second try.
XChFieldDef* FieldOfNode(IExprNode* node)
{
    auto* holder = dynamic_cast<expression::CExprFieldHolderNode*>(node);
    XObj* field = holder != nullptr ? holder->GetField() : nullptr;
    if (field == nullptr) {
        return nullptr;
    }
    XChFieldDef* definition = field->AsFieldDef();
    return definition != nullptr ? definition : dynamic_cast<XChFieldDef*>(field);
}

// The value tag a field's values carry.
int FieldValueTag(XChFieldDef* field)
{
    return field != nullptr ? GetFieldValueKind(field->GetTypeWord()) : kVarEmpty;
}

// Money without locale services: two decimals, further digits dropped.
QString PlainMoney(int64_t count)
{
    const bool negative = count < 0;
    // The negation is done on the unsigned value, because the lowest 64-bit number has no positive
    // counterpart and negating it as signed would overflow.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    // Dividing by 100 turns ten-thousandths into cents: 12345678 becomes 123456 cents and is
    // written as "1234.56", with the last two digits dropped rather than rounded.
    const uint64_t cents = magnitude / (kCurrencyScale / 100);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(cents / 100)
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// A date without locale services: the user's short date, and the 24-hour time unless midnight.
QString PlainDate(double days)
{
    // Infinite and not-a-number values must leave before llround, which has no defined result for
    // them.
    if (!std::isfinite(days)) {
        return QString();
    }
    // Dates are days counted from 30 December 1899 with the time as the fraction, so 2.25 stands
    // for 1 January 1900, 06:00.
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    // Rounding to whole seconds absorbs the binary error of the fraction; cutting it off could
    // show a time one second early.
    const qint64 seconds = static_cast<qint64>(std::llround(days * 86400.0));
    const QDateTime when = zero.addSecs(seconds);
    const QLocale locale;
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    const QTime time = when.time();
    if (time != QTime(0, 0)) {
        text += QLatin1Char(' ') + time.toString(time.second() != 0 ? QStringLiteral("HH:mm:ss")
                                                                    : QStringLiteral("HH:mm"));
    }
    return text;
}

// Keeps an editor's expression in step with the constants the Define Constants dialog changes.
class CConstantsChangeOwner final : public expression::IExpressionChangeOwner {
public:
    // The project is held as a plain pointer, so this object must not outlive it. OnConstants
    // keeps it on the stack for the length of one dialog.
    CConstantsChangeOwner(XObj* project) : m_project(project) {}
    XObj* GetOwnerProject() override { return m_project; }
    void OnExpressionChanged() override { changed = true; }
    // Set by the notification while the dialog runs and read by OnConstants afterwards, to decide
    // whether the controls have to be loaded again.
    bool changed = false;

private:
    XObj* m_project;
};

// The field definitions an expression refers to.
std::vector<XPtr<XChFieldDef>> ReferencedFieldDefs(CExpression* expression)
{
    std::vector<XPtr<XChFieldDef>> out;
    XPtr<XIterator> fields;
    if (expression == nullptr) {
        return out;
    }
    expression->GetReferencedFields(fields);
    XPtr<XObj> next;
    while (fields && fields->Next(next)) {
        if (XChFieldDef* field = next ? next->AsFieldDef() : nullptr) {
            out.emplace_back(field);
        }
    }
    return out;
}

// Prompts set by the owner win; without them the messages go to the screen. Code here that shows a
// message or runs a dialog goes through this, so m_prompts may stay null.
IUserPrompts& CExpressionCtrlPrompts(IUserPrompts* prompts)
{
    return prompts != nullptr ? *prompts : ScreenPrompts();
}

}  // namespace

// A mode outside the known range is clamped to the nearest one, so the later mode tests need no
// further case. The widgets must exist before InitLists, which fills them and loads the given
// expression at once.
CExpressionCtrl::CExpressionCtrl(const ExpressionCtrlParams& params, QWidget* parent)
    : QWidget(parent),
      m_mode(std::clamp(params.mode, int(ExpressionCtrlParams::ModeSingleRow),
                        int(ExpressionCtrlParams::ModeFull))),
      m_fieldSource(params.fieldSource),
      m_held(params.expression),
      m_groupCheck((params.options & ExpressionCtrlParams::kOptionGroupCheck) != 0),
      m_includeFlagged((params.options & ExpressionCtrlParams::kOptionIncludeFlagged) != 0),
      m_constantsContext(params.constantsContext)
{
    BuildWidgets();
    InitLists();
    // Taken after the lists are filled, because their entries count towards the size hint.
    // SetKeepMinimumSize uses it as the smallest size of the form.
    m_templateSize = m_form->sizeHint();
}

CExpressionCtrl::~CExpressionCtrl() = default;

// Null when there is no field source or when it is another kind of object. Callers test for that
// and then work with "any field" alone.
XChProject* CExpressionCtrl::Project() const
{
    return dynamic_cast<XChProject*>(m_fieldSource.Get());
}

// Builds the controls of the chosen mode row by row, with the variable line as the next free grid
// row. The controls are created with the editor as parent, but adding them to the form's layout
// makes them children of m_form. Controls a mode does not have are not created here, which is why
// other methods test such pointers or the mode before using them.
void CExpressionCtrl::BuildWidgets()
{
    // The form sits in a scroll area that shows scroll bars only while keep minimum size holds.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("form"));
    m_grid = new QGridLayout(m_form);
    QGridLayout* grid = m_grid;
    grid->setContentsMargins(0, 0, 0, 0);
    const bool full = m_mode == ExpressionCtrlParams::ModeFull;
    const bool single = m_mode == ExpressionCtrlParams::ModeSingleRow;
    // Column 0 holds the connectives; 1 to 3 field, comparison and contents as 1 : 1 : 8.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 8);
    int line = 0;
    if (full) {
        m_wizardRadio = new QRadioButton(tr("Edit Criteria by &wizard"), this);
        m_wizardRadio->setObjectName(QStringLiteral("12155"));
        m_manualRadio = new QRadioButton(tr("Edit Criteria &manually"), this);
        m_manualRadio->setObjectName(QStringLiteral("12159"));
        // Automatic exclusion would keep a checked radio from being unchecked by code. OnWizard
        // and OnManual set both radios themselves, because a switch that fails has to show the old
        // choice again.
        m_wizardRadio->setAutoExclusive(false);
        m_manualRadio->setAutoExclusive(false);
        connect(m_wizardRadio, &QRadioButton::clicked, this, &CExpressionCtrl::OnWizard);
        connect(m_manualRadio, &QRadioButton::clicked, this, &CExpressionCtrl::OnManual);
        // As wide as their texts: a click beside a radio's text does not choose it.
        grid->addWidget(m_wizardRadio, line, 1, 1, 2, Qt::AlignLeft);
        grid->addWidget(m_manualRadio, line, 3, Qt::AlignLeft);
        ++line;
        const char* const labels[] = {"&And/OR:", "&Field Name:", "C&omparison:", "Con&tents:"};
        for (int i = 0; i < 4; ++i) {
            auto* label = new QLabel(tr(labels[i]), this);
            // One label stands over each of the four columns, named 12029 to 12032.
            label->setObjectName(QString::number(12029 + i));
            grid->addWidget(label, line, i);
            m_rowLabels.append(label);
        }
        ++line;
        m_manualLabel = new QLabel(tr("&Criteria:"), this);
        m_manualLabel->setObjectName(QStringLiteral("12158"));
        m_manualText = new QLineEdit(this);
        m_manualText->setObjectName(QStringLiteral("12157"));
        m_manualText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_manualLabel->setBuddy(m_manualText);
        // The signal textChanged fires for setText too, not just for typing, so LoadExpression has
        // to save m_held around its own setText.
        connect(m_manualText, &QLineEdit::textChanged, this, [this] { Release(); });
        // Column 0 beside the first condition row is free, because that row has no connective. The
        // manual controls share these cells with the rows, and ShowModeControls shows one of the
        // two sets at a time.
        grid->addWidget(m_manualLabel, line, 0);
        // Over the rows, the level line and the gap below it: it grows both ways.
        grid->addWidget(m_manualText, line, 1, RowCount() + 2, 3);
    }
    for (int row = 0; row < RowCount(); ++row) {
        SRow& r = m_rows[static_cast<size_t>(row)];
        if (row > 0) {
            auto* connective = new QComboBox(this);
            // A connective belongs to the row it leads into, hence the shift by one: row 2 uses
            // m_connectives[1], named 12013, and its other boxes are named 12002, 12006 and 12010.
            connective->setObjectName(QString::number(12012 + row - 1));
            m_connectives[static_cast<size_t>(row - 1)] = connective;
            grid->addWidget(connective, line, 0);
            connect(connective, &QComboBox::activated, this,
                    [this, row](int) { OnConnectiveChanged(row); });
        }
        r.field = new QComboBox(this);
        r.field->setObjectName(QString::number(12000 + row));
        r.comparison = new QComboBox(this);
        r.comparison->setObjectName(QString::number(12004 + row));
        r.contents = new CCriteriaEdit(this);
        r.contents->setObjectName(QString::number(12008 + row));
        grid->addWidget(r.field, line, 1);
        grid->addWidget(r.comparison, line, 2);
        grid->addWidget(r.contents, line, 3);
        // The signal activated reports a choice by the user and stays silent when code sets the
        // index. The loading methods can therefore set fields and comparisons without running
        // these handlers, and must refill the dependent lists themselves.
        connect(r.field, &QComboBox::activated, this, [this, row](int) { OnFieldChosen(row); });
        connect(r.comparison, &QComboBox::activated, this,
                [this, row](int) { OnComparisonChosen(row); });
        // Unlike activated, these two signals also fire for changes made by code, so filling a
        // contents box lets the held expression go.
        connect(r.contents, &QComboBox::editTextChanged, this, [this] { Release(); });
        connect(r.contents, &QComboBox::currentIndexChanged, this, [this] { Release(); });
        ++line;
    }
    if (full) {
        m_limitTo = new QCheckBox(tr("&Limit to"), this);
        m_limitTo->setObjectName(QStringLiteral("13037"));
        m_levelKind = new QComboBox(this);
        m_levelKind->setObjectName(QStringLiteral("13033"));
        m_levelLabel = new QLabel(tr("Le&vel:"), this);
        m_levelLabel->setObjectName(QStringLiteral("13034"));
        m_levelText = new QLineEdit(this);
        m_levelText->setObjectName(QStringLiteral("13035"));
        m_levelLabel->setBuddy(m_levelText);
        m_levelHint = new QLabel(tr("Enter level numbers separated by commas or level range "
                                    "using numerical operators >,<,>=,<="),
                                 this);
        m_levelHint->setObjectName(QStringLiteral("13036"));
        m_levelHint->setWordWrap(true);
        // Both stay disabled until the limit is switched on, by the user in OnLimitTo or by a
        // loaded expression in SplitLevelCondition.
        m_levelKind->setEnabled(false);
        m_levelText->setEnabled(false);
        connect(m_limitTo, &QCheckBox::clicked, this, &CExpressionCtrl::OnLimitTo);
        connect(m_levelKind, &QComboBox::currentIndexChanged, this, [this] { Release(); });
        connect(m_levelText, &QLineEdit::textChanged, this, [this] { Release(); });
        auto* levels = new QHBoxLayout;
        levels->addWidget(m_limitTo);
        levels->addWidget(m_levelKind);
        levels->addWidget(m_levelLabel);
        levels->addWidget(m_levelText);
        levels->addWidget(m_levelHint, 1);
        grid->addLayout(levels, line++, 0, 1, 4);
    }
    if (full) {
        // The gap row that gives way when the check boxes keep to the bottom.
        ++line;
    }
    // The single-row mode has no room for the options, so both check boxes are missing there and
    // CommitExpression must look at the mode before it reads them.
    if (!single) {
        m_matchCase = new QCheckBox(full ? tr("Match Ca&se") : tr("M&atch Case"), this);
        m_matchCase->setObjectName(QStringLiteral("12068"));
        m_wholeWord = new QCheckBox(full ? tr("Match Whole Wo&rd") : tr("Match Who&le Word"), this);
        m_wholeWord->setObjectName(QStringLiteral("12070"));
        connect(m_matchCase, &QCheckBox::clicked, this, [this] { Release(); });
        connect(m_wholeWord, &QCheckBox::clicked, this, [this] { Release(); });
        if (full) {
            // One above the other at the left, Constants at the bottom right.
            m_checks = new QWidget(this);
            auto* checks = new QVBoxLayout(m_checks);
            checks->setContentsMargins(0, 0, 0, 0);
            checks->addWidget(m_matchCase);
            checks->addWidget(m_wholeWord);
            grid->addWidget(m_checks, line, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
            m_constants = new QPushButton(tr("Co&nstants..."), this);
            m_constants->setObjectName(QStringLiteral("13066"));
            connect(m_constants, &QPushButton::clicked, this, &CExpressionCtrl::OnConstants);
            // Spans the check box row and the tail row, so the button keeps to the bottom right
            // even when the tail row takes the spare height.
            grid->addWidget(m_constants, line, 3, 2, 1, Qt::AlignRight | Qt::AlignBottom);
        } else {
            auto* checks = new QHBoxLayout;
            checks->addWidget(m_matchCase);
            checks->addWidget(m_wholeWord);
            checks->addStretch(1);
            grid->addLayout(checks, line, 0, 1, 4);
        }
        ++line;
    }
    // The empty row below the last control takes the spare height and keeps the rows together at
    // the top. In the full mode this is kFullTailRow, and SetUpLayout changes the stretch later.
    grid->setRowStretch(line, 1);
    m_scroll->setWidget(m_form);
    outer->addWidget(m_scroll);
    // The dropped lists show at least a comparison's and a field name's usual width.
    const QFontMetrics metrics(font());
    const int comparisonWidth = metrics.horizontalAdvance(LoadResString(kStrIsNotEmpty)) + 24;
    const int fieldWidth = metrics.horizontalAdvance(QStringLiteral("123456789123")) + 24;
    for (int row = 0; row < RowCount(); ++row) {
        m_rows[static_cast<size_t>(row)].comparison->view()->setMinimumWidth(comparisonWidth);
        m_rows[static_cast<size_t>(row)].field->view()->setMinimumWidth(fieldWidth);
    }
    // Keys reach the filter once: at the widget that has the focus. A contents box passes
    // its keys on from its line edit.
    for (QWidget* child : findChildren<QWidget*>()) {
        // This loop sees just the widgets that exist now, so it has to stay after the building of
        // the controls. A control added later would need its own filter to take part in the
        // handling of Tab and Enter.
        if (dynamic_cast<CCriteriaEdit*>(child) == nullptr) {
            child->installEventFilter(this);
        }
    }
}

// The first row has no connective, and a row past the end has none either. Both give null, which
// lets callers ask for row + 1 without a range check of their own.
QComboBox* CExpressionCtrl::ConnectiveBox(int row) const
{
    if (row <= 0 || row >= RowCount()) {
        return nullptr;
    }
    return m_connectives[static_cast<size_t>(row - 1)];
}

void CExpressionCtrl::InitLists()
{
    m_busy = true;
    // Filling the lists counts as edits that let the held expression go: keep the given one.
    const XPtr<CExpression> given = m_held;
    for (int row = 1; row < RowCount(); ++row) {
        QComboBox* box = ConnectiveBox(row);
        // Sorted as the list shows them: the blank, "and", "or".
        box->addItem(QString::fromLatin1(kBlankConnective), kConnectiveNone);
        // The connective code travels as item data, so the order and the language of the texts
        // play no part when the choice is read back.
        box->addItem(LoadResString(kStrAnd), kConnectiveAnd);
        box->addItem(LoadResString(kStrOr), kConnectiveOr);
        box->setCurrentIndex(0);
    }
    if (m_levelKind != nullptr) {
        m_levelKind->addItem(LoadResString(kStrChart));
        m_levelKind->addItem(LoadResString(kStrSubChart));
        m_levelKind->setCurrentIndex(0);
    }
    // The field lists note whether the given expression uses a field they leave out.
    m_held = given;
    FillFieldLists();
    m_held = given;
    // No question is asked while the editor is being built: in the full mode, an expression the
    // rows cannot show switches to the manual text instead.
    LoadExpression(true, true);
    // Loading may have replaced an empty expression by null, so it is this state, not the given
    // one, that must survive the filling of the value lists.
    const XPtr<CExpression> loaded = m_held;
    for (int row = 0; row < RowCount(); ++row) {
        FillValueList(row);
    }
    m_held = loaded;
    m_busy = false;
}

// The held expression is dropped last, so the next GetExpression builds its criteria against the
// new project instead of handing out those of the old one.
void CExpressionCtrl::SetFieldSource(XObj* project)
{
    m_fieldSource = XPtr<XObj>(project);
    FillFieldLists();
    Release();
}

// Rebuilds the field box of every row and restores its choice by field id, since the positions can
// shift. Two kinds of field are left out: formula fields that do not suit groups while the group
// check is on, and flagged fields unless the owner asked for them. For the first row it also notes
// in m_refersToExcluded whether the held expression uses a formula field that was left out.
void CExpressionCtrl::FillFieldLists()
{
    XChProject* project = Project();
    for (int row = 0; row < RowCount(); ++row) {
        QComboBox* box = FieldBox(row);
        // Has to be read before clear(), which removes the current item and its data. A box
        // without a choice counts as "any field".
        const int noted = box->currentIndex() >= 0 ? box->currentData().toInt() : kAnyField;
        box->clear();
        box->addItem(LoadResString(kStrAnyField), kAnyField);
        XPtr<XIterator> fields;
        if (project != nullptr) {
            project->GetFieldDefs(fields);
        }
        XIterT<XChFieldDef> walk(fields);
        while (walk.Next()) {
            XChFieldDef* field = walk.Current().Get();
            if (field == nullptr) {
                continue;
            }
            if (m_groupCheck && field->GetKind() == kFieldDefKindFormula &&
                !IsGroupUsableField(field)) {
                // Rows built from the boxes cannot use the field: only a given expression can.
                if (row == 0) {
                    // The check runs for the first row alone because the answer is the same for
                    // each row. Once true, the flag is not set back here.
                    for (const XPtr<XChFieldDef>& used : ReferencedFieldDefs(m_held.Get())) {
                        m_refersToExcluded =
                            m_refersToExcluded || used->GetId() == field->GetId();
                    }
                }
                continue;
            }
            if (!m_includeFlagged && (field->GetTypeWord() & kFlaggedFieldBit) != 0) {
                continue;
            }
            box->addItem(DisplayNameOf(field), field->GetId());
        }
        // When the field is gone, findData gives -1 and the box is left without a choice;
        // RowFieldId then reads it as "any field".
        box->setCurrentIndex(noted == kAnyField ? 0 : box->findData(noted));
    }
}

// The type word is tested first, so a flagged field is refused whatever its kind. Plain fields
// then pass, and the parser decides about a formula by looking at the formula itself.
bool CExpressionCtrl::IsGroupUsableField(XChFieldDef* field)
{
    if (field == nullptr || (field->GetTypeWord() & kFlaggedFieldBit) != 0) {
        return false;
    }
    if (field->GetKind() != kFieldDefKindFormula) {
        return true;
    }
    return expression::CParser::IsGroupUsableFormula(static_cast<XObj*>(field));
}

// Answers false without looking when the group check is off. Just formula fields can make it true:
// a plain field with the flag bit is passed over here, although IsGroupUsableField alone would
// refuse it.
bool CExpressionCtrl::UsesExcludedField(CExpression* expression)
{
    if (!m_groupCheck || expression == nullptr) {
        return false;
    }
    for (const XPtr<XChFieldDef>& field : ReferencedFieldDefs(expression)) {
        if (field->GetKind() == kFieldDefKindFormula && !IsGroupUsableField(field.Get())) {
            return true;
        }
    }
    return false;
}

// An empty choice and the "any field" entry give the same id, so callers cannot tell them apart.
int CExpressionCtrl::RowFieldId(int row) const
{
    QComboBox* box = FieldBox(row);
    return box->currentIndex() >= 0 ? box->currentData().toInt() : kAnyField;
}

// Null has two meanings: the row is set to "any field", or its id is no longer known to the
// project. BuildRowCondition tells them apart by looking at RowFieldId as well.
XPtr<XChFieldDef> CExpressionCtrl::RowField(int row) const
{
    XPtr<XChFieldDef> field;
    const int id = RowFieldId(row);
    if (id != kAnyField && Project() != nullptr) {
        Project()->FindFieldDef(id, field);
    }
    return field;
}

// Gives -1 when nothing is selected; the code that uses the answer treats a negative value as no
// choice.
int CExpressionCtrl::SelectedComparison(int row) const
{
    QComboBox* box = ComparisonBox(row);
    return box->currentIndex() >= 0 ? box->currentData().toInt() : -1;
}

// Leaves the present choice alone when the list does not offer the code, which lets
// FillComparisonList try one candidate after another. SelectField differs in this point.
bool CExpressionCtrl::SelectComparison(int row, int code)
{
    QComboBox* box = ComparisonBox(row);
    const int index = box->findData(code);
    if (index >= 0) {
        box->setCurrentIndex(index);
    }
    return index >= 0;
}

// A field that is not in the list clears the choice instead of keeping the old one, so a loaded
// row does not go on showing the field of an earlier expression.
bool CExpressionCtrl::SelectField(int row, int fieldId)
{
    QComboBox* box = FieldBox(row);
    const int index = box->findData(fieldId);
    box->setCurrentIndex(index);
    return index >= 0;
}

// Rows without a connective box count as unconnected, the first row among them.
int CExpressionCtrl::SelectedConnective(int row) const
{
    QComboBox* box = ConnectiveBox(row);
    return box != nullptr && box->currentIndex() >= 0 ? box->currentData().toInt()
                                                      : kConnectiveNone;
}

// Offers the comparisons that suit the row's field. "Any field" gets the text comparisons and the
// test for empty; a text field gets all comparisons and the four tests; numbers, money and dates
// lose contains, like and not like; other types keep the tests alone. The choice made before is
// kept where the new list still has it. Call it after the field is set, since it reads the field
// back from the box.
void CExpressionCtrl::FillComparisonList(int row)
{
    enum class EState { kNone, kFull, kRelational, kIsOnly };
    EState state = EState::kNone;
    if (XPtr<XChFieldDef> field = RowField(row)) {
        switch (FieldValueTag(field.Get())) {
            case kVarText:
                state = EState::kFull;
                break;
            case kVarInt:
            case kVarAmount:
            case kVarNumber:
            case kVarDate:
                state = EState::kRelational;
                break;
            default:
                state = EState::kIsOnly;
                break;
        }
    }
    SRow& r = m_rows[static_cast<size_t>(row)];
    // Read before the list is cleared, as it is the choice to be restored.
    const int previous = SelectedComparison(row);
    QComboBox* box = r.comparison;
    box->clear();
    // The full mode has space for words; the smaller modes show the symbols for the relational
    // operators.
    const bool words = m_mode == ExpressionCtrlParams::ModeFull;
    if (state != EState::kIsOnly) {
        for (const int code : kTextComparisons) {
            const bool textOnly = code == expression::kOpContains || code == expression::kOpLike ||
                                  code == expression::kOpNotLike;
            if (state == EState::kRelational && textOnly) {
                continue;
            }
            box->addItem(ComparisonText(code, words), code);
        }
    }
    box->addItem(ComparisonText(kCompareIsEmpty, words), int(kCompareIsEmpty));
    if (state != EState::kNone) {
        for (const int code : {kCompareIsNotEmpty, kCompareIsHidden, kCompareIsNotHidden}) {
            box->addItem(ComparisonText(code, words), code);
        }
    }
    // A choice the new field cannot offer is remembered, not lost. Say the user chose "contains"
    // for a text field and then picks a number field: the list falls back to its first entry and
    // remembered takes "contains". Back on a text field, "contains" is selected again.
    // OnComparisonChosen ends this, because then the user has made a new choice.
    if (r.remembered >= 0 && SelectComparison(row, r.remembered)) {
        // The user's earlier choice is back.
    } else if (previous >= 0 && SelectComparison(row, previous)) {
        // Kept.
    } else {
        box->setCurrentIndex(0);
        if (r.remembered < 0) {
            r.remembered = previous;
        }
    }
    // A row that is switched off keeps its contents box disabled, so the comparison decides about
    // the contents just in a usable row.
    if (box->isEnabled()) {
        EnableContentsForComparison(row);
    }
}

// Codes from kCompareIsHidden up are tests of the field itself and need no contents. This relies
// on the test codes lying above the operator codes; a missing choice (-1) leaves the box enabled.
void CExpressionCtrl::EnableContentsForComparison(int row)
{
    const int code = SelectedComparison(row);
    ContentsBox(row)->setEnabled(code < kCompareIsHidden);
}

namespace {

// What the walk over a chart's boxes collects: the values of the field items of one name.
struct SValueCollection {
    QString name;
    // Null when the project offers no locale services; the values are then written with the plain
    // formats of this file.
    XLocaleInfo* locale = nullptr;
    // The field's own date format: a pattern of "%" codes, or a picture such as "dd.MM.yyyy".
    QString datePattern;
    CriteriaValueSet values;
};

// A date in the field's own format: through the locale service where there is one, else
// written out here.
QString FieldFormatDate(double date, const QString& pattern, XLocaleInfo* locale)
{
    QString text;
    // A percent sign marks the code form. The locale service wants a picture, so such a pattern is
    // converted for it; without the service the two forms go to different formatters.
    const bool codes = pattern.contains(QLatin1Char('%'));
    if (locale != nullptr) {
        locale->FormatDate(text, date, codes ? PatternToPicture(pattern) : pattern);
        return text;
    }
    if (codes) {
        return FormatDateTime(date, pattern);
    }
    if (!std::isfinite(date)) {
        return text;
    }
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return QLocale().toString(zero.addSecs(static_cast<qint64>(std::llround(date * 86400.0))),
                              pattern);
}

// The text a value shows in the list, in the field's or the project's formats where they give
// one; empty for a value that shows none.
QString ValueDisplayText(const XVariant& value, XLocaleInfo* locale, const QString& datePattern)
{
    QString text;
    // The field's own date format comes before the project's, with or without a locale service.
    if (value.Kind() == kVarDate && !datePattern.isEmpty()) {
        return FieldFormatDate(value.GetDouble(), datePattern, locale);
    }
    switch (value.Kind()) {
        case kVarText:
            return value.Text();
        case kVarInt:
            return QString::number(value.GetInt());
        case kVarAmount:
            if (locale != nullptr) {
                locale->FormatMoney(text, value.GetAmount(), nullptr);
            }
            // The plain form steps in both when there is no locale service and when the service
            // gave no text, so an amount does not vanish from the list.
            return text.isEmpty() ? PlainMoney(value.GetAmount()) : text;
        case kVarNumber:
            if (locale != nullptr) {
                locale->FormatAmount(text, value.GetDouble(), nullptr);
            }
            // Fifteen significant digits hide the binary rounding error: the sum of 0.1 and 0.2
            // shows as "0.3".
            return text.isEmpty() ? QString::number(value.GetDouble(), 'g', 15) : text;
        case kVarDate:
            if (locale != nullptr) {
                locale->FormatDate(text, value.GetDouble(), QString());
            }
            return text.isEmpty() ? PlainDate(value.GetDouble()) : text;
        default:
            return QString();
    }
}

// Called by WalkPositions for the boxes of a chart, with the SValueCollection of FillValueList
// passed through as the untyped context. It adds the values of those items whose field bears the
// collected name, with the text the list is to show.
void CollectFieldValues(XChPosition* position, void* context)
{
    auto* collection = static_cast<SValueCollection*>(context);
    XPtr<XIterator> items;
    position->GetFieldFormats(items);
    XPtr<XObj> next;
    while (items && items->Next(next)) {
        auto* item = dynamic_cast<XChField*>(next.Get());
        XPtr<XChFieldDef> definition;
        // Fields are matched by their display name, not by identity, so items of different
        // definitions with the same name all add their values.
        if (item == nullptr || !item->GetFieldDef(definition) || !definition ||
            DisplayNameOf(definition.Get()) != collection->name) {
            continue;
        }
        XVariant value;
        GetLinkedValue(item, value, false);
        // The text must be made before the entry is built, because the value is moved into the
        // entry there. Values without a text are skipped, so the list gets no blank lines.
        QString text = ValueDisplayText(value, collection->locale, collection->datePattern);
        if (text.isEmpty()) {
            continue;
        }
        collection->values.insert(
            CriteriaValueEntry{std::move(value), std::move(text), item->GetTypeWord(), {}});
    }
}

}  // namespace

// Offers the values that the row's field has in the charts of the project, over all scenarios.
// Without a field or a project the list stays empty. Filling the box can let the held expression
// go, so a method that is loading an expression must restore m_held after this call.
void CExpressionCtrl::FillValueList(int row)
{
    CCriteriaEdit* box = ContentsBox(row);
    box->ClearValues();
    XPtr<XChFieldDef> field = RowField(row);
    XProject* project = m_fieldSource ? m_fieldSource->AsProject() : nullptr;
    if (!field || project == nullptr) {
        return;
    }
    SValueCollection collection;
    collection.name = DisplayNameOf(field.Get());
    CDateTimeStyle dateStyle(CDateTimeStyle::kMaskFormat);
    // The format is taken just when the style reports it as set and it is a text. Otherwise
    // datePattern stays empty, and ValueDisplayText uses the project's date format.
    if (field->GetBaseType() == kBaseTypeDate && field->GetDateTimeStyle(dateStyle) &&
        (dateStyle.mask & CDateTimeStyle::kMaskFormat) != 0 &&
        dateStyle.format.Kind() == kVarText) {
        collection.datePattern = dateStyle.format.Text();
    }
    XIFHolder* services = project->GetApplicationServices();
    collection.locale = services != nullptr ? services->GetLocaleInfoIf() : nullptr;
    XPtr<XIterator> scenarios;
    project->GetScenarios(&scenarios);
    XIterT<XChScenario> eachScenario(scenarios);
    while (eachScenario.Next()) {
        if (!eachScenario.Current()) {
            continue;
        }
        XPtr<XIterator> charts;
        eachScenario.Current()->GetCharts(charts);
        XIterT<XChart> eachChart(charts);
        while (eachChart.Next()) {
            if (eachChart.Current()) {
                // Boxes that the walk marks as skipped (hidden ones) are left out.
                eachChart.Current()->WalkPositions(&CollectFieldValues, &collection, false, true);
            }
        }
    }
    box->SetValues(collection.values);
}

// A row can be used when it and the rows before it are connected without a gap. With the
// connectives "and", blank, "or", row 1 is enabled; row 2 is off but its connective stays open for
// a choice; row 3 is off together with its connective. A start above 0 takes the rows before it as
// usable, which holds for OnConnectiveChanged, since a connective can be operated just when the
// row above it is enabled.
void CExpressionCtrl::UpdateRowStates(int first)
{
    if (first == 0) {
        EnableContentsForComparison(0);
        first = 1;
    }
    bool enabled = true;
    for (int row = first; row < RowCount(); ++row) {
        enabled = enabled && SelectedConnective(row) != kConnectiveNone;
        FieldBox(row)->setEnabled(enabled);
        ComparisonBox(row)->setEnabled(enabled);
        ContentsBox(row)->setEnabled(enabled);
        if (QComboBox* next = ConnectiveBox(row + 1)) {
            next->setEnabled(enabled);
        }
        // Comes after the general enabling, because a test such as "is empty" has to switch the
        // contents box off again.
        if (enabled) {
            EnableContentsForComparison(row);
        }
    }
}

// The new field decides which comparisons and values fit, so both lists are rebuilt after the
// expression is let go.
void CExpressionCtrl::OnFieldChosen(int row)
{
    Release();
    FillComparisonList(row);
    FillValueList(row);
    // Enter pressed outside a contents box is just noted by eventFilter, because the choice it
    // confirms has not arrived yet. Here the choice is in place and the search can start with it.
    // The flag is cleared first, so one key press starts one search.
    if (row <= 1 && m_owner != nullptr && m_enterPending) {
        m_enterPending = false;
        m_owner->StartSearch();
    }
}

void CExpressionCtrl::OnComparisonChosen(int row)
{
    EnableContentsForComparison(row);
    Release();
    // An explicit choice replaces the one FillComparisonList had kept for a later change of field.
    m_rows[static_cast<size_t>(row)].remembered = -1;
    if (row <= 1 && m_owner != nullptr && m_enterPending) {
        m_enterPending = false;
        m_owner->StartSearch();
    }
}

void CExpressionCtrl::OnConnectiveChanged(int row)
{
    UpdateRowStates(row);
    Release();
}

bool CExpressionCtrl::AskYes(const QString& text)
{
    return CExpressionCtrlPrompts(m_prompts).ShowMessage(
               this, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// The message depends on m_showMessages, which GetExpression sets, but the focus moves in either
// case. The caller still has to return its own failure value.
void CExpressionCtrl::Fail(const QString& text, QWidget* focus)
{
    if (m_showMessages) {
        CExpressionCtrlPrompts(m_prompts).ShowMessage(this, text, QMessageBox::Ok);
    }
    if (focus != nullptr) {
        focus->setFocus(Qt::OtherFocusReason);
    }
}

// Turns one row into a condition node, or reports the problem and returns null. The checks run
// from the field to the comparison to the contents, so the focus lands on the first control that
// needs a correction. Contents in square brackets name a field or a constant; other contents are a
// literal in the type of the row's field.
XPtr<IExprNode> CExpressionCtrl::BuildRowCondition(int row)
{
    const int id = RowFieldId(row);
    XPtr<XChFieldDef> field = RowField(row);
    // An id without a definition means that the field has left the project since the list was
    // filled.
    if (id != kAnyField && !field) {
        Fail(LoadResString(kStrInternalError), FieldBox(row));
        return {};
    }
    const int code = SelectedComparison(row);
    // "Any field is empty" has no field for a test node to hold, so it is stored as a comparison
    // of any field with an empty text. SetRowValue recognises that form and shows it as "is empty"
    // again.
    if (!field && code == kCompareIsEmpty) {
        XExprPtr any(new expression::CExprAnyFieldNode());
        XExprPtr empty(new expression::CExprConstNode(XVariant::InitString(QString()), false));
        return XExprPtr(new expression::CExprBinaryNode(any.Get(), empty.Get(), kCompareEqual));
    }
    if (code >= kCompareIsHidden) {
        if (!field) {
            Fail(LoadResString(kStrSelectField), FieldBox(row));
            return {};
        }
        // The node numbers its tests from 0, so the first test code is subtracted here;
        // SetRowFromIsTest adds it back.
        return XExprPtr(new expression::CExprIsHiddenNode(static_cast<XObj*>(field.Get()),
                                                          code - kCompareIsHidden));
    }
    if (code < 0) {
        Fail(LoadResString(kStrSelectField), ComparisonBox(row));
        return {};
    }
    int valueTag = kVarText;
    // A picture field keeps the text tag set above, so its contents are taken as text.
    if (field && field->GetBaseType() != kBaseTypePicture) {
        valueTag = FieldValueTag(field.Get());
    }
    const int valueKind = expression::ValueTagToKind(valueTag);
    const bool textOnly = code == expression::kOpLike || code == expression::kOpNotLike ||
                          code == expression::kOpContains;
    if (field && textOnly && valueKind != expression::kKindText) {
        Fail(LoadResString(kStrNeedTextField), FieldBox(row));
        return {};
    }
    const QString text = ContentsBox(row)->currentText();
    // Skips blanks and one leading "=" just to find a bracket: for " = [Salary]" the position ends
    // at 3, the closing bracket is at 10, and the name is the 6 characters from position 4. A
    // literal is built from the full text, not from this position.
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace()) {
        ++at;
    }
    if (at < text.size() && text.at(at) == QLatin1Char('=')) {
        ++at;
        while (at < text.size() && text.at(at).isSpace()) {
            ++at;
        }
    }
    XExprPtr right;
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (at < text.size() && text.at(at) == QLatin1Char('[') && close > 0 && close > at) {
        right = MakeFieldOperand(row, text.mid(at + 1, close - at - 1), valueTag, code);
    } else if (at < text.size() && text.at(at) == QLatin1Char('[') && close > 0) {
        // The first "]" stands before the "[": no name between them.
        right = MakeValueConstant(text, row, valueTag, field.Get());
    } else {
        right = MakeValueConstant(text, row, valueTag, field.Get());
    }
    // The maker of the operand has already reported the failure, so nothing more is shown here.
    if (!right) {
        return {};
    }
    XExprPtr left = field
                        ? XExprPtr(new expression::CExprValueNode(static_cast<XObj*>(field.Get())))
                        : XExprPtr(new expression::CExprAnyFieldNode());
    return XExprPtr(new expression::CExprBinaryNode(left.Get(), right.Get(), code));
}

// Resolves the name between the brackets. Field names are tried first, without regard to case, and
// the first match wins. After that a name that starts with "$" is looked up among the constants,
// where the case must match. A found field must also suit the row's field under the chosen
// operator.
XPtr<IExprNode> CExpressionCtrl::MakeFieldOperand(int row, const QString& name, int valueTag,
                                                  int code)
{
    XChProject* project = Project();
    XPtr<XIterator> fields;
    if (project != nullptr) {
        project->GetFieldDefs(fields);
    }
    XIterT<XChFieldDef> walk(fields);
    XPtr<XChFieldDef> found;
    while (walk.Next()) {
        if (walk.Current() &&
            DisplayNameOf(walk.Current().Get()).compare(name, Qt::CaseInsensitive) == 0) {
            found = walk.Current();
            break;
        }
    }
    if (!found && name.startsWith(QLatin1Char('$')) && project != nullptr) {
        XPtr<XIterator> constants;
        project->GetConstants(constants);
        XIterT<XChConstant> each(constants);
        while (each.Next()) {
            if (!each.Current()) {
                continue;
            }
            QString constantName;
            each.Current()->GetName(constantName);
            if (QLatin1Char('$') + constantName == name) {
                return XExprPtr(new expression::CExprVarNode(each.Current().Get()));
            }
        }
    }
    if (!found) {
        Fail(LoadResString(kStrNoSuchField), ContentsBox(row));
        return {};
    }
    // The same rule as for the left side: a picture field counts as text, so that both sides are
    // judged alike.
    const int foundTag =
        found->GetBaseType() == kBaseTypePicture ? int(kVarText) : FieldValueTag(found.Get());
    if (!expression::IsOperatorApplicable(expression::ValueTagToKind(valueTag),
                                          expression::ValueTagToKind(foundTag), code)) {
        Fail(LoadResString(kStrTypeMismatch), ContentsBox(row));
        return {};
    }
    return XExprPtr(new expression::CExprValueNode(static_cast<XObj*>(found.Get())));
}

// Reads the typed text in the type of the row's field, using the field's own number or money
// format where it has one. The same text can therefore give different constants for different
// fields. If the text cannot be read, the contents box gets the focus and null is returned.
XPtr<IExprNode> CExpressionCtrl::MakeValueConstant(const QString& text, int row, int valueTag,
                                                   XChFieldDef* field)
{
    XVariant value;
    double number = 0.0;
    switch (valueTag) {
        case kVarAmount: {
            CQVMoneyParser money;
            CMoneyStyle style(0);
            if (field != nullptr && field->GetBaseType() == kBaseTypeMoney) {
                field->GetMoneyStyle(style);
            }
            money.InitMoneyFormat(style);
            if (IsParseSuccess(money.Parse(text, number))) {
                // Rounded, because the product with the scale is a binary fraction: 12.5 gives
                // 125000, and 0.07 gives 700 even if the product lies a little beside it.
                value = XVariant::InitAmount(std::llround(number * kCurrencyScale));
                break;
            }
            // A text that does not read as money gets a second chance as a plain number in the
            // user's locale, and the constant is then a number instead of a money amount.
            CQVAmountParser amount;
            amount.InitFromLocale(QLocale());
            if (IsParseSuccess(amount.Parse(text, number))) {
                value = XVariant::InitTypedDouble(number, kVarNumber);
                break;
            }
            Fail(LoadResString(kStrEnterNumber), ContentsBox(row));
            return {};
        }
        case kVarNumber: {
            CQVAmountParser amount;
            CAmountStyle style(0);
            if (field != nullptr && field->GetBaseType() == kBaseTypeAmount) {
                field->GetAmountStyle(style);
            }
            amount.InitNumberFormat(style);
            if (!IsParseSuccess(amount.Parse(text, number))) {
                Fail(LoadResString(kStrEnterNumber), ContentsBox(row));
                return {};
            }
            value = XVariant::InitTypedDouble(number, kVarNumber);
            break;
        }
        case kVarDate: {
            // Dots are turned into slashes before the conversion, so "31.12.2024" is read as
            // "31/12/2024". The order of day and month comes from the locale.
            QString slashed = text;
            slashed.replace(QLatin1Char('.'), QLatin1Char('/'));
            if (qvplatform::VarDateFromStr(slashed, QLocale(), true, number) !=
                qvplatform::kConversionOk) {
                Fail(LoadResString(kStrEnterDate), ContentsBox(row));
                return {};
            }
            value = XVariant::InitTypedDouble(number, kVarDate);
            break;
        }
        default:
            value = XVariant::InitString(text);
            break;
    }
    return XExprPtr(new expression::CExprConstNode(value, false));
}

// True with a null out means that no limit is set; false means that the text could not be read.
// The caller needs both answers, because the first is a valid criteria and the second must stop
// the commit.
bool CExpressionCtrl::BuildLevelCondition(XPtr<IExprNode>& out)
{
    out = XExprPtr();
    if (m_limitTo == nullptr || !m_limitTo->isChecked()) {
        return true;
    }
    // Depends on the order in which InitLists adds the entries: index 0 is the chart with absolute
    // levels, index 1 the sub-chart with relative ones.
    const QString variable =
        QLatin1String(m_levelKind->currentIndex() == 1 ? kLevelRelative : kLevelAbsolute);
    qsizetype stop = 0;
    XExprPtr built = ParseLevelList(m_levelText->text(), variable, stop);
    if (!built) {
        if (m_showMessages) {
            CExpressionCtrlPrompts(m_prompts).ShowMessage(this, LoadResString(kStrBadLevels),
                                                          QMessageBox::Ok);
        }
        // Puts the cursor where the reading stopped, so the user sees which part was not
        // understood.
        m_levelText->setCursorPosition(static_cast<int>(stop));
        m_levelText->setFocus(Qt::OtherFocusReason);
        return false;
    }
    out = built;
    return true;
}

// Undoes what CommitExpression does with the level line: it takes a level condition off the
// expression, shows it in the level controls and leaves the remainder in rest for the rows. The
// condition is found when it is the whole expression or the right side of a top-level "and". False
// means that the controls do not show the condition exactly. With a null root the method just
// resets the level line.
bool CExpressionCtrl::SplitLevelCondition(IExprNode* root, XPtr<IExprNode>& rest)
{
    rest = XExprPtr(root);
    if (m_limitTo == nullptr) {
        return true;
    }
    m_limitTo->setChecked(false);
    m_levelKind->setEnabled(false);
    m_levelText->setEnabled(false);
    m_levelText->clear();
    QString text;
    bool absolute = false;
    // Tries the direct text form first and then collects the condition as ranges, which are joined
    // with ", ".
    auto recognise = [&](IExprNode* node) {
        int answer = LevelConditionToText(node, text, absolute);
        if (answer != kLevelNone) {
            return answer;
        }
        LevelRanges ranges;
        answer = CollectLevelRanges(node, ranges, absolute);
        if (answer != kLevelNone) {
            QStringList parts;
            for (const LevelRanges::Interval& interval : ranges.Items()) {
                parts.append(LevelRangeToText(interval));
            }
            text = parts.join(QStringLiteral(", "));
        }
        return answer;
    };
    int answer = recognise(root);
    if (answer != kLevelNone) {
        rest = XExprPtr();
    } else if (root != nullptr && root->GetNodeKind() == expression::kNodeLogical &&
               static_cast<expression::CExprLogNode*>(root)->IsAnd()) {
        auto* log = static_cast<expression::CExprLogNode*>(root);
        // Just the right side is examined, since CommitExpression puts the levels there; the left
        // side is then the rows' part.
        answer = recognise(log->Right().Get());
        if (answer != kLevelNone) {
            rest = log->Left();
        }
    }
    if (answer == kLevelNone) {
        return true;
    }
    m_limitTo->setChecked(true);
    m_levelText->setEnabled(true);
    // Group criteria work with absolute levels, so the choice of kind stays locked at its first
    // entry.
    m_levelKind->setEnabled(!m_groupCheck);
    m_levelKind->setCurrentIndex(absolute || m_groupCheck ? 0 : 1);
    m_levelText->setText(text);
    // A relative condition under the group check is shown as an absolute one, which changes its
    // meaning and so cannot count as exact.
    return answer == kLevelExact && !(m_groupCheck && !absolute);
}

// Builds a new held expression from the active view. On failure it returns false before m_held is
// assigned, and the user has been pointed to the control at fault. In the wizard view the rows
// come first and the level condition is added last.
bool CExpressionCtrl::CommitExpression()
{
    XExprPtr root;
    if (m_wizard) {
        root = BuildRowCondition(0);
        if (!root) {
            return false;
        }
        // The rows are chained from the left, without precedence of "and" over "or": a, "or" b,
        // "and" c becomes (a or b) and c. The first blank connective ends the criteria, and
        // whatever later rows contain is ignored.
        for (int row = 1; row < RowCount(); ++row) {
            const int connective = SelectedConnective(row);
            if (connective == kConnectiveNone) {
                break;
            }
            XExprPtr condition = BuildRowCondition(row);
            if (!condition) {
                return false;
            }
            root = XExprPtr(new expression::CExprLogNode(root.Get(), condition.Get(),
                                                         connective == kConnectiveAnd ? 1 : 0));
        }
        if (m_mode == ExpressionCtrlParams::ModeFull) {
            XExprPtr levels;
            if (!BuildLevelCondition(levels)) {
                return false;
            }
            if (levels) {
                // Rows that say nothing would just add an empty operand, so the level condition
                // then stands alone. Otherwise it goes to the right side of an "and", where
                // SplitLevelCondition looks for it.
                root = root->IsEmpty()
                           ? levels
                           : XExprPtr(new expression::CExprLogNode(root.Get(), levels.Get(), 1));
            }
        }
        m_held = XPtr<CExpression>(new CExpression(root.Get(), nullptr));
    } else {
        expression::CParser parser(m_groupCheck, nullptr, m_groupCheck, true);
        XPtr<CExpression> parsed = parser.Parse(m_manualText->text(), Project());
        if (!parsed) {
            QString message = parser.GetErrorText();
            if (message.isEmpty()) {
                message = LoadResString(kStrWrongExpression);
            }
            // Selects from the error position to the end of the text: an error at 7 in a text of
            // 10 characters selects the last 3. The clamp keeps the start inside the text.
            const int from = static_cast<int>(
                std::clamp<qsizetype>(parser.GetErrorPosition(), 0, m_manualText->text().size()));
            m_manualText->setSelection(from, static_cast<int>(m_manualText->text().size()) - from);
            Fail(message, m_manualText);
            return false;
        }
        // The parser's group check passes a formula field that is kept out of the lists by
        // its type word alone; such criteria cannot be shown or evaluated for groups either.
        if (UsesExcludedField(parsed.Get())) {
            m_manualText->selectAll();
            Fail(expression::CParser::ErrorMessage(expression::kParseFormulaNotForGroups),
                 m_manualText);
            return false;
        }
        m_held = parsed;
    }
    // The check boxes exist just outside the single-row mode; there both options are stored as
    // off. The test has to come before the pointers are used.
    const bool options = m_mode != ExpressionCtrlParams::ModeSingleRow;
    m_held->SetMatchCase(options && m_matchCase->isChecked());
    m_held->SetWholeWord(options && m_wholeWord->isChecked());
    return true;
}

// An expression that is still held matches the controls and is returned as the same object. After
// an edit it is built anew, and a failed build clears out, so the caller does not go on with an
// old expression.
bool CExpressionCtrl::GetExpression(XPtr<CExpression>& out, bool showMessages)
{
    m_showMessages = showMessages;
    if (!m_held && !CommitExpression()) {
        out = XPtr<CExpression>();
        return false;
    }
    out = m_held;
    return true;
}

// Keeps the view that is active now, if it can show the expression. When the rows show it just in
// part, the held expression is dropped, and the next GetExpression builds from what the user
// actually sees.
void CExpressionCtrl::SetExpression(CExpression* expression, bool noPrompt)
{
    m_held = XPtr<CExpression>(expression);
    if (!LoadExpression(m_wizard, noPrompt)) {
        m_held = XPtr<CExpression>();
    }
}

// Brings the held expression to the screen and decides which view is used. True means that the
// view shows it faithfully, which includes a change to the manual text; false means that the rows
// show an approximation.
bool CExpressionCtrl::LoadExpression(bool wizardWanted, bool noPrompt)
{
    const bool options = m_mode != ExpressionCtrlParams::ModeSingleRow;
    if (m_held && options) {
        m_matchCase->setChecked(m_held->GetMatchCase());
        m_wholeWord->setChecked(m_held->GetWholeWord());
    }
    // An empty expression is treated like none at all; the manual view then shows "TRUE". This
    // comes after the options are read, so its match settings still reach the check boxes.
    if (m_held && m_held->IsEmpty()) {
        m_held = XPtr<CExpression>();
    }
    bool result = true;
    if (m_mode != ExpressionCtrlParams::ModeFull) {
        result = FillFromExpression();
    } else if (wizardWanted) {
        result = FillFromExpression();
        if (!result) {
            // The user decides whether an expression that does not fit is simplified into the
            // rows. With a "no", or when no question may be asked, the manual view takes over and
            // nothing is lost, hence the true result.
            if (noPrompt || !AskYes(LoadResString(kStrTranslate))) {
                result = true;
                wizardWanted = false;
            }
        }
    }
    m_wizard = m_mode != ExpressionCtrlParams::ModeFull || wizardWanted;
    if (!m_wizard) {
        QString text;
        if (!m_held) {
            text = QStringLiteral("TRUE");
        } else {
            // Also an expression that uses a field the lists leave out shows its own text:
            // a stand-in "FALSE" would replace the criteria at the next commit, while the
            // real text fails that commit with the group check's own message.
            XProject* project = m_fieldSource ? m_fieldSource->AsProject() : nullptr;
            XIFHolder* services = project != nullptr ? project->GetApplicationServices() : nullptr;
            m_held->GetText(text, services != nullptr ? services->GetLocaleInfoIf() : nullptr);
        }
        // The call to setText fires the text box's change signal, which would let go the very
        // expression that is being shown.
        const XPtr<CExpression> kept = m_held;
        m_manualText->setText(text);
        m_held = kept;
    }
    if (m_wizardRadio != nullptr) {
        m_wizardRadio->setChecked(m_wizard);
        m_manualRadio->setChecked(!m_wizard);
    }
    ShowModeControls();
    return result;
}

// Spreads m_held over the level line and the rows and tells whether they show it without loss.
// Setting the controls lets the held expression go, so it is kept in a local pointer and put back
// at the end.
bool CExpressionCtrl::FillFromExpression()
{
    const XPtr<CExpression> kept = m_held;
    bool exact = true;
    int nextRow = 0;
    XExprPtr rest;
    if (kept) {
        XExprPtr root;
        kept->GetRoot(root);
        if (m_mode == ExpressionCtrlParams::ModeFull) {
            exact = SplitLevelCondition(root.Get(), rest);
        } else {
            rest = root;
        }
    } else if (m_mode == ExpressionCtrlParams::ModeFull) {
        SplitLevelCondition(nullptr, rest);
    }
    if (rest) {
        // The call stands before "&& exact" on purpose: in the other order the rows would stay
        // unfilled once the level line was not exact.
        exact = FillRowsFromNode(rest.Get(), nextRow, false, 0) && exact;
    }
    // Blanks the connectives after the last filled row, so that leftover rows do not join the
    // criteria. After two filled rows these are the connectives of rows 2 and 3; the first row has
    // none, hence the lower bound of 1.
    for (int row = std::max(nextRow, 1); row < RowCount(); ++row) {
        ConnectiveBox(row)->setCurrentIndex(0);
    }
    // The states come before the comparison lists, because FillComparisonList adjusts the contents
    // box just for a row that is already enabled.
    UpdateRowStates(0);
    for (int row = 0; row < RowCount(); ++row) {
        FillComparisonList(row);
    }
    m_held = kept;
    return exact;
}

// Walks the tree from left to right and gives the next free row to each condition. The rows can
// express just a chain that groups to the left, so a logical node on the right side is spread out
// too but reported as not exact: a and (b or c) fills the rows a, "and" b, "or" c, which read as
// (a and b) or c. The depth limit keeps a deeply nested tree from exhausting the stack.
bool CExpressionCtrl::FillRowsFromNode(IExprNode* node, int& nextRow, bool isRight, int depth)
{
    if (node == nullptr || depth > expression::kMaxNodeDepth) {
        return false;
    }
    if (node->GetNodeKind() == expression::kNodeLogical) {
        auto* log = static_cast<expression::CExprLogNode*>(node);
        bool exact = FillRowsFromNode(log->Left().Get(), nextRow, false, depth + 1);
        // The left side has used up the rows, so the right side cannot be shown.
        if (nextRow >= RowCount()) {
            return false;
        }
        // The next free row is the one the right side will start in, so its connective carries
        // this node's operator. If the left side filled no row, there is nothing to connect to.
        if (nextRow > 0) {
            QComboBox* box = ConnectiveBox(nextRow);
            box->setCurrentIndex(box->findData(log->IsAnd() ? kConnectiveAnd : kConnectiveOr));
        }
        exact = FillRowsFromNode(log->Right().Get(), nextRow, true, depth + 1) && exact;
        return exact && !isRight;
    }
    if (nextRow >= RowCount()) {
        return false;
    }
    if (node->GetNodeKind() == expression::kNodeBinary) {
        const int row = nextRow++;
        // The two calls are kept apart from the "&&" so that the value is shown even when the
        // field is not found. The field goes first, because the comparisons offered and the
        // value's format depend on it.
        const bool field = SetRowField(node, row);
        const bool value = SetRowValue(node, row);
        return field && value;
    }
    if (node->GetNodeKind() == expression::kNodeIsTest) {
        return SetRowFromIsTest(node, nextRow++);
    }
    return false;
}

// Accepts "any field" or a plain field on the left side of a comparison operator; other forms
// cannot be shown in a row. For a field that is found, the lists of values and comparisons are
// refilled to match it.
bool CExpressionCtrl::SetRowField(IExprNode* node, int row)
{
    auto* binary = static_cast<expression::CExprBinaryNode*>(node);
    if (!expression::IsComparisonOp(binary->GetCode())) {
        return false;
    }
    IExprNode* left = binary->Left().Get();
    bool found = false;
    if (left != nullptr && left->GetNodeKind() == expression::kNodeAnyField) {
        FieldBox(row)->setCurrentIndex(0);
        found = true;
    } else if (left != nullptr && left->GetNodeKind() == expression::kNodeField) {
        XChFieldDef* field = FieldOfNode(left);
        found = field != nullptr && SelectField(row, field->GetId());
        FillValueList(row);
    } else {
        return false;
    }
    if (found) {
        FillComparisonList(row);
    }
    return found;
}

// The counterpart of MakeFieldOperand and MakeValueConstant: it writes the right side back as the
// text a user would type, with fields as "[Name]" and constants as "[$Name]". Money and numbers
// use the formats of the row's field, so SetRowField must have run before. False means that the
// operand has no such text.
bool CExpressionCtrl::SetRowValue(IExprNode* node, int row)
{
    auto* binary = static_cast<expression::CExprBinaryNode*>(node);
    int code = binary->GetCode();
    IExprNode* right = binary->Right().Get();
    QString text;
    bool shown = true;
    XProject* project = m_fieldSource ? m_fieldSource->AsProject() : nullptr;
    XIFHolder* services = project != nullptr ? project->GetApplicationServices() : nullptr;
    XLocaleInfo* locale = services != nullptr ? services->GetLocaleInfoIf() : nullptr;
    XPtr<XChFieldDef> field = RowField(row);
    switch (right != nullptr ? right->GetNodeKind() : 0) {
        case expression::kNodeField:
            text = QLatin1Char('[') + DisplayNameOf(FieldOfNode(right)) + QLatin1Char(']');
            break;
        case expression::kNodeVariable: {
            auto* variable = static_cast<expression::CExprVarNode*>(right);
            QString name = variable->GetName();
            // The name is taken from the constant itself where the node has one, so a constant
            // that was renamed shows its present name.
            if (variable->GetConstant() != nullptr) {
                variable->GetConstant()->GetName(name);
            }
            text = QStringLiteral("[$") + name + QLatin1Char(']');
            break;
        }
        case expression::kNodeConstant: {
            const XVariant& value = static_cast<expression::CExprConstNode*>(right)->GetValue();
            switch (value.Kind()) {
                case kVarText:
                    text = value.Text();
                    // An equality with an empty text is shown as "is empty"; for "any field" this
                    // is the form BuildRowCondition builds.
                    if (text.isEmpty() && code == kCompareEqual) {
                        code = kCompareIsEmpty;
                    }
                    break;
                case kVarInt:
                    text = QString::number(value.GetInt());
                    break;
                case kVarAmount:
                    if (locale != nullptr) {
                        CMoneyStyle style(0);
                        if (field) {
                            field->GetMoneyStyle(style);
                        }
                        locale->FormatMoney(text, value.GetAmount(), &style);
                    } else {
                        text = PlainMoney(value.GetAmount());
                    }
                    break;
                case kVarNumber:
                    if (locale != nullptr) {
                        CAmountStyle style(0);
                        if (field) {
                            field->GetAmountStyle(style);
                        }
                        locale->FormatAmount(text, value.GetDouble(), &style);
                    } else {
                        text = QString::number(value.GetDouble(), 'g', 15);
                    }
                    break;
                case kVarDate:
                    if (locale != nullptr) {
                        locale->FormatDate(text, value.GetDouble(), QString());
                    } else {
                        text = PlainDate(value.GetDouble());
                    }
                    break;
                default:
                    shown = false;
                    break;
            }
            break;
        }
        default:
            shown = false;
            break;
    }
    // If the list does not offer the code, the choice stays as it was.
    SelectComparison(row, code);
    if (shown) {
        // The call to setEditText counts as an edit, so the held expression is saved around it.
        const XPtr<CExpression> kept = m_held;
        ContentsBox(row)->setEditText(text);
        m_held = kept;
    }
    return shown;
}

// Shows a test node, which holds its field directly and has no contents to fill in.
bool CExpressionCtrl::SetRowFromIsTest(IExprNode* node, int row)
{
    auto* test = static_cast<expression::CExprIsHiddenNode*>(node);
    XChFieldDef* field = FieldOfNode(node);
    const bool found = field != nullptr && SelectField(row, field->GetId());
    // The list must be rebuilt before the choice is made, because the tests for hidden are offered
    // just when a field is selected.
    FillComparisonList(row);
    SelectComparison(row, test->GetTest() + kCompareIsHidden);
    return found;
}

// Shows either the rows or the manual text in the full mode, as both lie in the same grid cells;
// the other modes have the rows alone. The level line appears just in the wizard view, and there
// just while the owner allows it.
void CExpressionCtrl::ShowModeControls()
{
    if (m_mode != ExpressionCtrlParams::ModeFull) {
        return;
    }
    for (QWidget* label : m_rowLabels) {
        label->setVisible(m_wizard);
    }
    for (int row = 0; row < RowCount(); ++row) {
        FieldBox(row)->setVisible(m_wizard);
        ComparisonBox(row)->setVisible(m_wizard);
        ContentsBox(row)->setVisible(m_wizard);
        if (QComboBox* box = ConnectiveBox(row)) {
            box->setVisible(m_wizard);
        }
    }
    for (QWidget* level : {static_cast<QWidget*>(m_limitTo), static_cast<QWidget*>(m_levelKind),
                           static_cast<QWidget*>(m_levelLabel), static_cast<QWidget*>(m_levelText),
                           static_cast<QWidget*>(m_levelHint)}) {
        level->setVisible(m_wizard && m_levelsAllowed);
    }
    m_manualLabel->setVisible(!m_wizard);
    m_manualText->setVisible(!m_wizard);
    SetUpLayout(!m_wizard);
}

// Decides which row takes the spare height. With the level line showing it is the tail row, so the
// check boxes follow directly below the levels. Otherwise it is the gap row, which pushes the
// check boxes to the bottom and, in the manual view, lets the text box spanning the gap grow.
void CExpressionCtrl::SetUpLayout(bool manual)
{
    if (m_mode != ExpressionCtrlParams::ModeFull) {
        return;
    }
    const bool belowLevels = !manual && m_levelsAllowed;
    m_grid->setRowStretch(kFullGapRow, belowLevels ? 0 : 1);
    m_grid->setRowStretch(kFullTailRow, belowLevels ? 1 : 0);
    m_grid->invalidate();
}

// With the minimum size kept, a window that is too small gets scroll bars instead of squeezed
// controls. The full mode is excluded, and switching off returns to free resizing.
void CExpressionCtrl::SetKeepMinimumSize(bool on)
{
    m_keepMinimumSize = on;
    const bool scrolls = on && m_mode != ExpressionCtrlParams::ModeFull;
    m_form->setMinimumSize(scrolls ? m_templateSize : QSize(0, 0));
    const Qt::ScrollBarPolicy policy = scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m_scroll->setHorizontalScrollBarPolicy(policy);
    m_scroll->setVerticalScrollBarPolicy(policy);
}

// Once this is on, Qt deletes the editor when it is closed, so a pointer to it must not be used
// after that.
void CExpressionCtrl::SetAutoDelete(bool on)
{
    setAttribute(Qt::WA_DeleteOnClose, on);
}

// The wish is stored in any mode, but the controls are rearranged just when the full mode sees a
// real change.
void CExpressionCtrl::SetLevelsAllowed(bool on)
{
    if (m_mode != ExpressionCtrlParams::ModeFull || m_levelsAllowed == on) {
        m_levelsAllowed = on;
        return;
    }
    m_levelsAllowed = on;
    ShowModeControls();
}

void CExpressionCtrl::SetShowConstantsButton(bool on)
{
    // The button goes for good, as the form it came from destroys it.
    if (!on && m_constants) {
        // Deleting the button also takes it out of the grid. The pointer is cleared so that a
        // second call finds nothing to delete.
        delete m_constants;
        m_constants = nullptr;
    }
}

// Places an existing editor in a new parent. The position is applied in any case, the size just
// when params.move is set. Without a parent nothing is changed and the answer is false.
bool CExpressionCtrl::CreateCtrl(const ExpressionCtrlCreateParams& params)
{
    if (!params.parent) {
        return false;
    }
    if (parentWidget() != params.parent) {
        setParent(params.parent);
    }
    move(params.rect.topLeft());
    if (params.move) {
        resize(params.rect.size());
    }
    // Has to come after setParent, which hides a widget when it gives it another parent.
    setVisible(params.show);
    return true;
}

// Climbs from the editor to the nearest property sheet or help dialog and uses its help id. The
// search ends at the first window, which is itself still tested; 0 means that no such dialog was
// found.
int CExpressionCtrl::GetHelpContextId() const
{
    for (const QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (const auto* sheet = dynamic_cast<const CExtHelpPropertySheet*>(up)) {
            return sheet->GetHelpContextId();
        }
        if (const auto* dialog = dynamic_cast<const CHelpDlg*>(up)) {
            return dialog->GetHelpContextId();
        }
        if (up->isWindow()) {
            break;
        }
    }
    return 0;
}

// The manual text must parse before the rows can take it over, so the view changes just after a
// successful commit. The expression may still stay in the manual view if the user declines its
// simplification. The flag m_switching keeps a nested call from starting a second switch.
void CExpressionCtrl::OnWizard()
{
    if (m_switching) {
        return;
    }
    m_switching = true;
    if (!m_wizard) {
        if (CommitExpression()) {
            LoadExpression(true, false);
        }
    }
    // Done on every path, because the click has already toggled the radio by itself: a failed
    // switch, or a click on the radio that was already on, must show the true state again.
    m_wizardRadio->setChecked(m_wizard);
    m_manualRadio->setChecked(!m_wizard);
    m_switching = false;
}

// The rows are committed first so that the text view starts from what they say; a row with an
// error keeps the wizard view. A text can show the expression in full, so no question is needed.
void CExpressionCtrl::OnManual()
{
    if (m_switching) {
        return;
    }
    m_switching = true;
    if (m_wizard) {
        if (CommitExpression()) {
            LoadExpression(false, true);
        }
    }
    m_wizardRadio->setChecked(m_wizard);
    m_manualRadio->setChecked(!m_wizard);
    m_switching = false;
}

// Reached just by a click of the user. SplitLevelCondition sets the same states itself when it
// loads an expression.
void CExpressionCtrl::OnLimitTo()
{
    const bool on = m_limitTo->isChecked();
    m_levelText->setEnabled(on);
    m_levelKind->setEnabled(on && !m_groupCheck);
    Release();
}

// Runs the Define Constants dialog while a listener follows the constants used by the current
// criteria. The criteria must be valid first, because the listener needs an expression to watch;
// if they are not, the user sees the message and the dialog does not open.
void CExpressionCtrl::OnConstants()
{
    if (m_constantsContext == nullptr) {
        return;
    }
    XPtr<CExpression> current;
    if (!GetExpression(current, true)) {
        return;
    }
    CConstantsChangeOwner owner(m_fieldSource.Get());
    XProject* project = m_fieldSource ? m_fieldSource->AsProject() : nullptr;
    XIFHolder* services = project != nullptr ? project->GetApplicationServices() : nullptr;
    XChartApp* app = services != nullptr ? services->GetChartApp() : nullptr;
    {
        // The block ends the listener's life before the result is read, and it is detached by hand
        // before that, so the application keeps no reference to an object on this stack.
        expression::CNotifyTypeChanged sink(&owner, current.Get());
        if (app != nullptr) {
            sink.Attach(app, false);
        }
        CDefineConstantDlg dialog(m_constantsContext, parentWidget());
        dialog.SetPrompts(m_prompts);
        CExpressionCtrlPrompts(m_prompts).RunModal(dialog);
        if (app != nullptr) {
            sink.Detach(app);
        }
    }
    // The expression follows changed constants by itself, but the controls still show the old
    // names and types, so it is loaded again.
    if (owner.changed) {
        SetExpression(current.Get(), false);
    }
}

// Disables the editing controls, and with reset also empties the rows. The lists are refilled even
// without a reset, and the held expression is let go.
void CExpressionCtrl::ResetAndDisable(bool reset)
{
    if (m_manualText != nullptr) {
        m_manualLabel->setEnabled(false);
        m_manualText->setEnabled(false);
    }
    for (int row = 0; row < RowCount(); ++row) {
        if (reset) {
            FieldBox(row)->setCurrentIndex(0);
        }
        // Refilling the comparison list may enable the contents box again, so the three boxes are
        // disabled after this call. The comparison is also reset after it, since the new list
        // first tries to keep the old choice.
        OnFieldChosen(row);
        if (reset) {
            ComparisonBox(row)->setCurrentIndex(0);
            ContentsBox(row)->setEditText(QString());
        }
        FieldBox(row)->setEnabled(false);
        ContentsBox(row)->setEnabled(false);
        ComparisonBox(row)->setEnabled(false);
        if (QComboBox* next = ConnectiveBox(row + 1)) {
            if (reset) {
                next->setCurrentIndex(0);
            }
            next->setEnabled(false);
        }
    }
    // Which of these controls exist depends on the mode, hence the test for null.
    for (QWidget* other : {static_cast<QWidget*>(m_levelText), static_cast<QWidget*>(m_limitTo),
                           static_cast<QWidget*>(m_levelKind), static_cast<QWidget*>(m_matchCase),
                           static_cast<QWidget*>(m_wholeWord), static_cast<QWidget*>(m_wizardRadio),
                           static_cast<QWidget*>(m_manualRadio)}) {
        if (other != nullptr) {
            other->setEnabled(false);
        }
    }
}

// Opens just the first row and the connective after it. Later rows become usable through their
// connectives in UpdateRowStates, and the level boxes through the check box in OnLimitTo.
void CExpressionCtrl::EnableAll()
{
    FieldBox(0)->setEnabled(true);
    ComparisonBox(0)->setEnabled(true);
    EnableContentsForComparison(0);
    if (QComboBox* first = ConnectiveBox(1)) {
        first->setEnabled(true);
    }
    for (QWidget* other :
         {static_cast<QWidget*>(m_limitTo), static_cast<QWidget*>(m_matchCase),
          static_cast<QWidget*>(m_wholeWord), static_cast<QWidget*>(m_wizardRadio),
          static_cast<QWidget*>(m_manualRadio), static_cast<QWidget*>(m_manualLabel),
          static_cast<QWidget*>(m_manualText)}) {
        if (other != nullptr) {
            other->setEnabled(true);
        }
    }
}

// Null is answered first because a control that the mode lacks is a null pointer too and would
// compare equal to it.
bool CExpressionCtrl::IsEditorControl(const QWidget* window) const
{
    if (window == nullptr) {
        return false;
    }
    for (int row = 0; row < RowCount(); ++row) {
        if (window == FieldBox(row) || window == ContentsBox(row) || window == ConnectiveBox(row)) {
            return true;
        }
    }
    return window == m_matchCase || window == m_wholeWord;
}

XObj* CExpressionCtrl::FindField(const QString& /*name*/)
{
    return nullptr;
}

// Joins the editor's tab order with the search controls of the frame around it: Shift+Tab on the
// first field goes to the search button, Tab on the last control goes to the search box. True
// means that the focus was moved and the key is used up; otherwise Qt moves the focus as usual.
// The owner must be set, which eventFilter checks before calling.
bool CExpressionCtrl::HandleTab(QObject* watched, bool shift)
{
    if (m_mode == ExpressionCtrlParams::ModeFull) {
        return false;
    }
    QWidget* searchWhat = m_owner->FrameSearchWhatBox();
    if (searchWhat == nullptr) {
        return false;
    }
    if (shift) {
        QWidget* searchButton = m_owner->FrameSearchButton();
        if (watched != FieldBox(0) || searchButton == nullptr) {
            return false;
        }
        searchButton->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    // The last control of the tab order.
    bool last = false;
    // Which control is last depends on the mode. With a single row it is the contents box, or the
    // comparison while a test such as "is empty" keeps the contents disabled.
    if (m_mode == ExpressionCtrlParams::ModeRows) {
        last = watched == m_wholeWord;
    } else if (ContentsBox(0)->isEnabled()) {
        last = watched == ContentsBox(0) || watched == ContentsBox(0)->lineEdit();
    } else {
        last = watched == ComparisonBox(0);
    }
    if (!last) {
        return false;
    }
    searchWhat->setFocus(Qt::TabFocusReason);
    return true;
}

// True means that the owner showed its menu and the click is used up. The owner gets the position
// in screen coordinates.
bool CExpressionCtrl::HandleRightClick(QMouseEvent* event)
{
    if (!m_rightClickToOwner || m_owner == nullptr || event->button() != Qt::RightButton) {
        return false;
    }
    return m_owner->ShowResultsMenu(event->globalPosition().toPoint());
}

// Sees the events of the child widgets before they do. It passes right clicks on free space and
// the Tab key to the two handlers above, and turns Enter into the start of a search. Returning
// true swallows an event, so Enter is not swallowed: the control still needs it to confirm its own
// choice.
bool CExpressionCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // A right click on the form itself or a label on it, not on one of its boxes.
    if (watched == m_form && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QWidget* under = m_form->childAt(mouse->position().toPoint());
        if ((under == nullptr || qobject_cast<QLabel*>(under) != nullptr) &&
            HandleRightClick(mouse)) {
            return true;
        }
    }
    if (m_owner != nullptr && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // Qt reports Shift+Tab as a key of its own on most systems, so both forms are tested.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            const bool shift =
                key == Qt::Key_Backtab || (keyEvent->modifiers() & Qt::ShiftModifier) != 0;
            if (HandleTab(watched, shift)) {
                return true;
            }
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            bool inContents = false;
            // Just the first two rows take part, as in OnFieldChosen and OnComparisonChosen; the
            // minimum covers the mode with a single row.
            for (int row = 0; row < std::min(RowCount(), 2); ++row) {
                CCriteriaEdit* box = ContentsBox(row);
                if (watched == box->lineEdit()) {
                    inContents = true;
                }
            }
            if (inContents) {
                m_owner->StartSearch();
            } else {
                // The key may be confirming an entry of a dropped list, so the search waits until
                // OnFieldChosen or OnComparisonChosen reports that choice.
                m_enterPending = true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ywx
