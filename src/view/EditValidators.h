#pragma once

#include <QString>
#include <memory>

#include "core/XVariant.h"

class QTextEdit;

namespace ywx {

class IEditorSite;
class XChField;
class XIFHolder;
class XLocaleInfo;

// Stands between an edit control and what it edits: answers and performs the control's edit
// commands and can lock the control so that its text is only selected as a whole.
class CQVEditValidator {
public:
    CQVEditValidator() = default;
    CQVEditValidator(const CQVEditValidator&) = delete;
    CQVEditValidator& operator=(const CQVEditValidator&) = delete;
    virtual ~CQVEditValidator() = default;

    virtual bool IsLocked() { return m_locked; }
    // Whether a typed character or a key is swallowed.
    virtual bool FilterChar(char32_t character, int repeat, int flags) = 0;
    virtual bool FilterKey(int key, int repeat, int flags) = 0;
    virtual void Attach(QTextEdit* control, IEditorSite* site);
    virtual bool CanUndo() { return false; }
    virtual bool CanRedo() { return false; }
    virtual bool CanPaste() { return false; }
    virtual bool CanCut() { return false; }
    virtual bool CanCopy() { return false; }
    virtual bool Undo() { return false; }
    virtual bool Redo() { return false; }
    virtual void Paste() {}
    virtual void Cut() {}
    virtual void Clear() {}
    virtual void OnDoubleClick() {}

    QTextEdit* GetControl() const { return m_control; }

protected:
    bool m_locked = false;
    QTextEdit* m_control = nullptr;
    IEditorSite* m_site = nullptr;
};

// A validator of one field's value: shows the value as the text the user edits and turns the
// edited text back into a value.
class CQVEditFieldValidator : public CQVEditValidator {
public:
    CQVEditFieldValidator(XChField* field, XIFHolder* application);

    bool FilterChar(char32_t, int, int) override { return false; }
    bool FilterKey(int, int, int) override { return false; }
    bool CanUndo() override;
    bool CanRedo() override;
    bool CanPaste() override;
    bool CanCut() override;
    bool CanCopy() override;
    bool Undo() override;
    bool Redo() override;
    void Paste() override;
    void Cut() override;
    void Clear() override;

    // The control's text as a value: an empty text gives an empty value; false, with the value
    // left as it was, when the text is no value of the field's kind.
    virtual bool GetValue(XVariant& out) = 0;
    virtual void GetDisplayText(QString& out) { out = m_displayText; }
    // Replaces the whole text as one undoable step and puts the caret at the position.
    virtual void SetText(const QString& text, int caret);
    virtual void OnPastedText(const QString& /*text*/) {}

protected:
    QString ControlText() const;
    XLocaleInfo* Locale() const;
    // The field's current value; false when it has none.
    bool ReadValue(XVariant& out) const;

    XChField* m_field;
    XIFHolder* m_application;
    QString m_displayText;
};

class CQVNameValidator final : public CQVEditFieldValidator {
public:
    CQVNameValidator(XChField* field, XIFHolder* application);
    bool GetValue(XVariant& out) override;
};

// Postal codes, telephone and social security numbers: the text as typed.
class CQVSpecialTextValidator final : public CQVEditFieldValidator {
public:
    CQVSpecialTextValidator(XChField* field, XIFHolder* application);
    bool GetValue(XVariant& out) override;
};

class CQVDateTimeValidator final : public CQVEditFieldValidator {
public:
    CQVDateTimeValidator(XChField* field, XIFHolder* application);
    bool GetValue(XVariant& out) override;
};

// Numbers: a calculated field's value is locked.
class CQVDoubleValidator : public CQVEditFieldValidator {
public:
    using CQVEditFieldValidator::CQVEditFieldValidator;
    void Paste() override;
    void Cut() override;
    void Clear() override;

protected:
    void LockWhenCalculated();
};

class CQVAmountValidator final : public CQVDoubleValidator {
public:
    CQVAmountValidator(XChField* field, XIFHolder* application);
    bool GetValue(XVariant& out) override;
};

class CQVMoneyValidator final : public CQVDoubleValidator {
public:
    CQVMoneyValidator(XChField* field, XIFHolder* application);
    bool GetValue(XVariant& out) override;
};

// The validator for a field by its type; none for plain text, pictures and the like.
std::unique_ptr<CQVEditFieldValidator> CreateFieldValidator(XChField* field,
                                                            XIFHolder* application);

}  // namespace ywx
