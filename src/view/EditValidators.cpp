/*
 * Supplies the text a field editor starts with and turns the edited text back into a typed value.
 * The concrete validators build their display text in the constructor from the field's value,
 * without needing a control. Attach must come before the edit commands and GetValue, which work on
 * the control's text; with no control the commands do nothing. GetValue writes its output only on
 * success, taking empty text as an empty value. CreateFieldValidator picks the class from the
 * field's base type.
 */
#include "view/EditValidators.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "styles/CAmountStyle.h"
#include "styles/CDateTimeStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/FieldTypeWord.h"
#include "text/DateTimeFormatTable.h"
#include "util/XLocaleInfo.h"
#include "view/AmountText.h"
#include "view/FieldValueCompare.h"

namespace ywx {

namespace {

// Names are shown as stored: format 0 leaves them unchanged.
constexpr int32_t kNameAsStored = 0;

XPtr<XChFieldDef> DefinitionOf(XChField* field)
{
    XPtr<XChFieldDef> definition;
    if (field) {
        field->GetFieldDef(definition);
    }
    return definition;
}

// Whether dates shown in the pattern show their year; "%x" follows the user's short date.
bool PatternShowsYear(const QString& pattern, XLocaleInfo* locale)
{
    if (pattern == QLatin1String("%x")) {
        // Without a locale the short date is empty, so "%x" then counts as showing no year.
        const QString shortDate = locale ? locale->GetLocaleText(kLocaleSShortDate) : QString();
        return shortDate.contains(QLatin1Char('y')) || shortDate.contains(QLatin1Char('Y'));
    }
    return pattern.contains(QLatin1String("%y")) || pattern.contains(QLatin1String("%Y"));
}

}  // namespace

// ---- CQVEditValidator ----

void CQVEditValidator::Attach(QTextEdit* control, IEditorSite* site)
{
    // Both pointers are kept but not owned: nothing here deletes them, so the control must stay
    // alive while commands are used.
    m_control = control;
    m_site = site;
}

// ---- CQVEditFieldValidator ----

CQVEditFieldValidator::CQVEditFieldValidator(XChField* field, XIFHolder* application)
    : m_field(field), m_application(application)
{
}

bool CQVEditFieldValidator::CanUndo()
{
    return m_control && m_control->document()->isUndoAvailable();
}

bool CQVEditFieldValidator::CanRedo()
{
    return m_control && m_control->document()->isRedoAvailable();
}

bool CQVEditFieldValidator::CanPaste()
{
    return m_control && m_control->canPaste();
}

bool CQVEditFieldValidator::CanCut()
{
    // The lock stops cutting but not copying, so a calculated value can still be copied.
    return !m_locked && CanCopy();
}

bool CQVEditFieldValidator::CanCopy()
{
    return m_control && m_control->textCursor().hasSelection() && !ControlText().isEmpty();
}

bool CQVEditFieldValidator::Undo()
{
    if (!CanUndo()) {
        return false;
    }
    m_control->undo();
    return true;
}

bool CQVEditFieldValidator::Redo()
{
    if (!CanRedo()) {
        return false;
    }
    m_control->redo();
    return true;
}

void CQVEditFieldValidator::Paste()
{
    // Pasted text arrives plain, whatever the clipboard offers.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_control && clipboard) {
        m_control->insertPlainText(clipboard->text());
    }
}

void CQVEditFieldValidator::Cut()
{
    if (m_control && !m_locked) {
        m_control->cut();
    }
}

void CQVEditFieldValidator::Clear()
{
    if (m_control && !m_locked) {
        // Only the selection goes, and unlike Cut this leaves the clipboard alone. The cursor is a
        // copy, but its edits reach the document.
        m_control->textCursor().removeSelectedText();
    }
}

void CQVEditFieldValidator::SetText(const QString& text, int caret)
{
    if (!m_control) {
        return;
    }
    // While blocked, the control emits no textChanged for this replacement. The earlier state is
    // put back afterwards, not simply false, so a caller that had already blocked the signals
    // keeps them blocked.
    const bool wasBlocked = m_control->blockSignals(true);
    QTextCursor cursor(m_control->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    m_control->blockSignals(wasBlocked);
    // The count includes the closing paragraph separator: "abc" counts 4, so the last caret place
    // is 3. A caret of 10 ends up at 3 and a negative one at 0; an empty document counts 1 and
    // allows only 0.
    const int last = m_control->document()->characterCount() - 1;
    cursor.setPosition(std::clamp(caret, 0, std::max(0, last)));
    m_control->setTextCursor(cursor);
}

QString CQVEditFieldValidator::ControlText() const
{
    return m_control ? m_control->toPlainText() : QString();
}

XLocaleInfo* CQVEditFieldValidator::Locale() const
{
    return m_application ? m_application->GetLocaleInfoIf() : nullptr;
}

bool CQVEditFieldValidator::ReadValue(XVariant& out) const
{
    return ReadFieldValue(m_field, out);
}

// ---- Concrete validators ----

CQVNameValidator::CQVNameValidator(XChField* field, XIFHolder* application)
    : CQVEditFieldValidator(field, application)
{
    XVariant value;
    XLocaleInfo* locale = Locale();
    if (ReadValue(value) && value.Kind() == kVarText && locale) {
        locale->FormatPersonName(m_displayText, value.Text(), kNameAsStored);
    }
}

bool CQVNameValidator::GetValue(XVariant& out)
{
    // Outer blanks are dropped, so a name made of spaces alone becomes an empty value.
    const QString text = ControlText().trimmed();
    if (text.isEmpty()) {
        out.Clear();
    } else {
        out.SetString(text);
    }
    return true;
}

CQVSpecialTextValidator::CQVSpecialTextValidator(XChField* field, XIFHolder* application)
    : CQVEditFieldValidator(field, application)
{
    XVariant value;
    if (ReadValue(value) && value.Kind() == kVarText) {
        m_displayText = value.Text();
    }
}

bool CQVSpecialTextValidator::GetValue(XVariant& out)
{
    // There is no trimming here: blanks around the text are stored, and spaces alone still make a
    // value.
    const QString text = ControlText();
    if (text.isEmpty()) {
        out.Clear();
    } else {
        out.SetString(text);
    }
    return true;
}

CQVDateTimeValidator::CQVDateTimeValidator(XChField* field, XIFHolder* application)
    : CQVEditFieldValidator(field, application)
{
    XPtr<XChFieldDef> definition = DefinitionOf(field);
    CDateTimeStyle style(CDateTimeStyle::kMaskFormat);
    QString pattern;
    // The format is used only if its mask bit is set after the call and it holds a text; otherwise
    // the pattern stays empty.
    if (definition && definition->GetDateTimeStyle(style) &&
        (style.mask & CDateTimeStyle::kMaskFormat) && style.format.Kind() == kVarText) {
        pattern = style.format.Text();
    }
    XVariant value;
    ReadValue(value);
    XLocaleInfo* locale = Locale();
    // A pattern with a year, such as "%m/%d/%Y", takes the field's own formatted display. One
    // without a year formats the date here through the pattern's picture, and then a value that is
    // no date, or a missing locale, leaves the text empty.
    if (PatternShowsYear(pattern, locale)) {
        m_displayText = FieldDisplayText(field, value);
        return;
    }
    if (value.Kind() == kVarDate && locale) {
        locale->FormatDate(m_displayText, value.GetDouble(), PatternToPicture(pattern));
    }
}

bool CQVDateTimeValidator::GetValue(XVariant& out)
{
    const QString text = ControlText();
    if (text.isEmpty()) {
        out.Clear();
        return true;
    }
    XLocaleInfo* locale = Locale();
    double date = 0;
    // A missing locale is refused like an unreadable date, since the text cannot be parsed without
    // one.
    if (!locale || !locale->ParseDate(text, date)) {
        return false;
    }
    out.SetTypedDouble(date, kVarDate);
    return true;
}

// Locks formula fields. The inherited constructors do not do this, so a derived constructor has to
// call it itself.
void CQVDoubleValidator::LockWhenCalculated()
{
    XPtr<XChFieldDef> definition = DefinitionOf(m_field);
    m_locked = definition && definition->GetKind() == kFieldDefKindFormula;
}

// The base Paste has no lock test; without this override pasted text would get into a calculated
// field.
void CQVDoubleValidator::Paste()
{
    if (!m_locked) {
        CQVEditFieldValidator::Paste();
    }
}

void CQVDoubleValidator::Cut()
{
    if (!m_locked) {
        CQVEditFieldValidator::Cut();
    }
}

void CQVDoubleValidator::Clear()
{
    if (!m_locked) {
        CQVEditFieldValidator::Clear();
    }
}

CQVAmountValidator::CQVAmountValidator(XChField* field, XIFHolder* application)
    : CQVDoubleValidator(field, application)
{
    LockWhenCalculated();
    XVariant value;
    XPtr<XChFieldDef> definition = DefinitionOf(field);
    // A failed read or an empty value leaves the display text empty, so the editor opens blank.
    if (ReadValue(value) && value.Kind() != kVarEmpty) {
        CAmountStyle style(CAmountStyle::kAllFieldsMask);
        // The style starts with its full mask. When the definition supplies no style the mask is
        // zeroed, so that the unfilled fields do not count as given.
        if (!definition || !definition->GetAmountStyle(style)) {
            style.mask = 0;
        }
        FormatAmountText(value, style, m_displayText, Locale());
    }
}

bool CQVAmountValidator::GetValue(XVariant& out)
{
    const QString text = ControlText().trimmed();
    if (text.isEmpty()) {
        out.Clear();
        return true;
    }
    // The style is fetched the same way as in the constructor, so that the text is read under the
    // same rules it was shown with.
    CAmountStyle style(CAmountStyle::kAllFieldsMask);
    XPtr<XChFieldDef> definition = DefinitionOf(m_field);
    if (!definition || !definition->GetAmountStyle(style)) {
        style.mask = 0;
    }
    double number = 0;
    if (!ParseAmountText(text, style, number, Locale())) {
        return false;
    }
    out.SetTypedDouble(number, kVarNumber);
    return true;
}

CQVMoneyValidator::CQVMoneyValidator(XChField* field, XIFHolder* application)
    : CQVDoubleValidator(field, application)
{
    LockWhenCalculated();
    XVariant value;
    XPtr<XChFieldDef> definition = DefinitionOf(field);
    if (ReadValue(value) && value.Kind() != kVarEmpty) {
        CMoneyStyle style(CMoneyStyle::kAllFieldsMask);
        if (!definition || !definition->GetMoneyStyle(style)) {
            style.mask = 0;
        }
        FormatMoneyText(value, style, m_displayText, Locale());
    }
}

bool CQVMoneyValidator::GetValue(XVariant& out)
{
    const QString text = ControlText().trimmed();
    if (text.isEmpty()) {
        out.Clear();
        return true;
    }
    CMoneyStyle style(CMoneyStyle::kAllFieldsMask);
    XPtr<XChFieldDef> definition = DefinitionOf(m_field);
    if (!definition || !definition->GetMoneyStyle(style)) {
        style.mask = 0;
    }
    // Money is carried as a 64-bit integer, while plain numbers are doubles.
    int64_t money = 0;
    if (!ParseMoneyText(text, style, money, Locale())) {
        return false;
    }
    out = XVariant::InitAmount(money);
    return true;
}

std::unique_ptr<CQVEditFieldValidator> CreateFieldValidator(XChField* field, XIFHolder* application)
{
    if (!field) {
        return nullptr;
    }
    const uint32_t typeWord = field->GetTypeWord();
    switch (field->GetBaseType()) {
        case kValueKindText: {
            const int32_t subKind = FieldTypeOfTypeWord(typeWord);
            // This is a range test, so it relies on no other kind being numbered between these
            // two. Ordinary text gets null, and callers must be ready for that.
            if (subKind >= kFieldTypeZipCode && subKind <= kFieldTypeSocialSecurity) {
                return std::make_unique<CQVSpecialTextValidator>(field, application);
            }
            return nullptr;
        }
        case kValueKindPersonName:
            return std::make_unique<CQVNameValidator>(field, application);
        case kValueKindMoney:
            return std::make_unique<CQVMoneyValidator>(field, application);
        case kValueKindNumber:
            return std::make_unique<CQVAmountValidator>(field, application);
        case kValueKindDate:
            return std::make_unique<CQVDateTimeValidator>(field, application);
        default:
            return nullptr;
    }
}

}  // namespace ywx
