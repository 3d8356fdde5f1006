#pragma once

#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>

#include "core/XPtr.h"
#include "expressions/CExpression.h"
#include "expressions/IExprNode.h"
#include "expressions/IFieldFinder.h"
#include "expressions/ui/IExpressionCtrlOwner.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace ywx {

class CCriteriaEdit;
class IConstantEdit;
class IUserPrompts;
class XChFieldDef;
class XChProject;

// What the editor is made from.
struct ExpressionCtrlParams {
    enum EMode : int {
        ModeSingleRow = 0,
        ModeRows = 1,
        ModeFull = 2,
    };
    enum EOption : int {
        kOptionGroupCheck = 0x1,
        kOptionIncludeFlagged = 0x2,
    };

    XObj* fieldSource = nullptr;  // the project whose fields, constants and values are offered
    int mode = ModeSingleRow;
    CExpression* expression = nullptr;  // shown first; may be null
    int options = 0;
    IConstantEdit* constantsContext = nullptr;  // the Define Constants dialog's host
};

// Where CreateCtrl puts the control: a rectangle in the parent's coordinates.
struct ExpressionCtrlCreateParams {
    QRect rect;
    QWidget* parent = nullptr;
    bool move = false;
    bool show = false;
};

// Puts a criteria expression together from condition rows (field, comparison, contents) joined
// by "and" and "or", and shows an expression as rows again. The full mode adds a level line, a
// manual text for the parser, Match Case, Match Whole Word and the constants.
class CExpressionCtrl : public QWidget, public expression::IFieldFinder {
public:
    // Comparison codes of the comparison boxes: the binary operators, then the IS tests.
    enum EComparison : int {
        kCompareEqual = 0,
        kCompareContains = 8,
        kCompareIsHidden = 9,
        kCompareIsNotHidden = 10,
        kCompareIsEmpty = 11,
        kCompareIsNotEmpty = 12,
    };
    // Item data of the connective boxes.
    enum EConnective : int {
        kConnectiveNone = -1,
        kConnectiveOr = 0,
        kConnectiveAnd = 1,
    };
    static constexpr int kAnyField = -1;
    static constexpr int kMaxRows = 4;

    CExpressionCtrl(const ExpressionCtrlParams& params, QWidget* parent);
    ~CExpressionCtrl() override;

    int Mode() const { return m_mode; }
    int RowCount() const { return m_mode == ExpressionCtrlParams::ModeSingleRow ? 1 : kMaxRows; }

    // Where messages and the translation question go; the screen's unless set. Not owned.
    void SetPrompts(IUserPrompts* prompts) { m_prompts = prompts; }
    // Enter runs the owner's search and Tab leaves for its frame's controls. Not owned.
    void SetOwner(IExpressionCtrlOwner* owner) { m_owner = owner; }
    // A right click on the form shows the owner's result grid menu.
    void SetRightClickToOwner(bool on) { m_rightClickToOwner = on; }
    // In modes 0 and 1 the form scrolls instead of shrinking below its first size.
    void SetKeepMinimumSize(bool on);
    // The control deletes itself once it is closed.
    void SetAutoDelete(bool on);
    // Without levels the level line stays hidden; without the button the full mode offers no
    // Constants.
    void SetLevelsAllowed(bool on);
    void SetShowConstantsButton(bool on);
    // Puts the control into its parent at the rectangle's top left corner; with move it takes the
    // rectangle's size, else it keeps its own. Answers whether the control stands there.
    bool CreateCtrl(const ExpressionCtrlCreateParams& params);
    // The help topic of the dialog or help property sheet that holds the control; 0 without one.
    int GetHelpContextId() const;

    // Whether a field can stand in criteria evaluated for groups: not one kept out of the
    // lists (bit 18 of its type word) and, for a formula field, one the parser's group check
    // accepts.
    static bool IsGroupUsableField(XChFieldDef* field);
    // Under group check: the held expression uses a formula field the field boxes leave out.
    bool RefersToExcludedField() const { return m_refersToExcluded; }

    void SetFieldSource(XObj* project);
    // Shows the expression; one the control cannot show is let go again.
    void SetExpression(CExpression* expression, bool noPrompt);
    // The held expression, committing the controls first when none is held; false (nothing
    // handed out) when they make no valid expression.
    bool GetExpression(XPtr<CExpression>& out, bool showMessages);

    void FillFieldLists();
    void FillComparisonList(int row);
    void FillValueList(int row);
    void UpdateRowStates(int first);
    void ResetAndDisable(bool reset);
    void EnableAll();
    bool IsEditorControl(const QWidget* window) const;

    // IFieldFinder: no item list is supplied, so there is nothing to find.
    XObj* FindField(const QString& name) override;

    // Rows (0-based) and level line.
    XPtr<expression::IExprNode> BuildRowCondition(int row);
    bool BuildLevelCondition(XPtr<expression::IExprNode>& out);
    bool SplitLevelCondition(expression::IExprNode* root, XPtr<expression::IExprNode>& rest);
    bool FillFromExpression();
    bool CommitExpression();
    bool LoadExpression(bool wizardWanted, bool noPrompt);
    bool IsWizardMode() const { return m_wizard; }
    void OnWizard();
    void OnManual();
    void OnLimitTo();
    void OnConstants();

    // The boxes, for the owner's keyboard handling and for tests.
    QComboBox* FieldBox(int row) const { return m_rows[static_cast<size_t>(row)].field; }
    QComboBox* ComparisonBox(int row) const { return m_rows[static_cast<size_t>(row)].comparison; }
    CCriteriaEdit* ContentsBox(int row) const { return m_rows[static_cast<size_t>(row)].contents; }
    // The connective in front of the row (rows 1 to 3); null for row 0.
    QComboBox* ConnectiveBox(int row) const;
    QCheckBox* MatchCaseBox() const { return m_matchCase; }
    QCheckBox* WholeWordBox() const { return m_wholeWord; }
    QCheckBox* LimitToBox() const { return m_limitTo; }
    QComboBox* LevelKindBox() const { return m_levelKind; }
    QLineEdit* LevelBox() const { return m_levelText; }
    QLineEdit* ManualBox() const { return m_manualText; }
    QRadioButton* WizardRadio() const { return m_wizardRadio; }
    QRadioButton* ManualRadio() const { return m_manualRadio; }
    QPushButton* ConstantsButton() const { return m_constants; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SRow {
        QComboBox* field = nullptr;
        QComboBox* comparison = nullptr;
        CCriteriaEdit* contents = nullptr;
        int remembered = -1;
    };

    void BuildWidgets();
    void InitLists();
    void Release() { m_held = XPtr<CExpression>(); }
    XChProject* Project() const;
    // The row's field; null for "Any Field" or a field that is gone.
    XPtr<XChFieldDef> RowField(int row) const;
    int RowFieldId(int row) const;
    void EnableContentsForComparison(int row);
    int SelectedComparison(int row) const;
    bool SelectComparison(int row, int code);
    bool SelectField(int row, int fieldId);
    int SelectedConnective(int row) const;
    void ShowModeControls();
    // Where the rows of mode 2 give way: the check boxes stay below the level line in wizard
    // mode with levels, and keep to the bottom otherwise.
    void SetUpLayout(bool manual);
    bool HandleTab(QObject* watched, bool shift);
    // The form fills the control: its own clicks, not its boxes', are the control's.
    bool HandleRightClick(QMouseEvent* event);
    // Whether the manual expression uses a formula field that the lists leave out.
    bool UsesExcludedField(CExpression* expression);
    bool AskYes(const QString& text);
    void Fail(const QString& text, QWidget* focus);
    XPtr<expression::IExprNode> MakeFieldOperand(int row, const QString& name, int valueTag,
                                                 int code);
    XPtr<expression::IExprNode> MakeValueConstant(const QString& text, int row, int valueTag,
                                                  XChFieldDef* field);
    bool FillRowsFromNode(expression::IExprNode* node, int& nextRow, bool isRight, int depth);
    bool SetRowField(expression::IExprNode* node, int row);
    bool SetRowValue(expression::IExprNode* node, int row);
    bool SetRowFromIsTest(expression::IExprNode* node, int row);
    QString FieldName(XObj* field) const;
    void OnFieldChosen(int row);
    void OnComparisonChosen(int row);
    void OnConnectiveChanged(int row);

    int m_mode;
    XPtr<XObj> m_fieldSource;
    XPtr<CExpression> m_held;
    bool m_groupCheck;
    bool m_includeFlagged;
    bool m_refersToExcluded = false;
    bool m_wizard = true;
    bool m_levelsAllowed = true;
    bool m_showMessages = true;
    bool m_enterPending = false;
    bool m_busy = true;
    bool m_switching = false;
    IConstantEdit* m_constantsContext;
    IUserPrompts* m_prompts = nullptr;
    IExpressionCtrlOwner* m_owner = nullptr;
    bool m_rightClickToOwner = false;
    bool m_keepMinimumSize = false;

    std::array<SRow, kMaxRows> m_rows;
    std::array<QComboBox*, kMaxRows - 1> m_connectives{};
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_limitTo = nullptr;
    QComboBox* m_levelKind = nullptr;
    QLabel* m_levelLabel = nullptr;
    QLineEdit* m_levelText = nullptr;
    QLabel* m_levelHint = nullptr;
    QLineEdit* m_manualText = nullptr;
    QLabel* m_manualLabel = nullptr;
    QRadioButton* m_wizardRadio = nullptr;
    QRadioButton* m_manualRadio = nullptr;
    QPushButton* m_constants = nullptr;
    QList<QWidget*> m_rowLabels;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_form = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_checks = nullptr;
    QSize m_templateSize;
};

}  // namespace ywx
