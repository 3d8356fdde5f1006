#pragma once

#include <QStringList>

#include "view/CQVFieldRichEditor.h"

namespace ywx {

class CQVExtComboBox;
class CQVField;

// The editor of a field with a fixed list of choices: a drop-down list over the field. Whoever
// builds it gives it its choices.
class CQVComboEditor final : public CQVFieldRichEditor {
public:
    CQVComboEditor(CQVView* view, CQVField& element);

    void SetChoices(const QStringList& choices) { m_choices = choices; }
    const QStringList& GetChoices() const { return m_choices; }

    QWidget* Create(QWidget* parent, bool show) override;
    void Hide() override;
    void Show() override;
    bool Commit() override;
    bool OnKey(uint32_t code) override;
    void ApplyCharFormat(const CTextStyle& format, bool selection) override;
    void GetCharFormat(CTextStyle& format, bool selection) override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void Clear() override;
    bool CanPaste() override;
    bool CanCut() override { return true; }
    bool CanCopy() override { return true; }
    bool CanUndo() override { return false; }
    bool CanRedo() override { return false; }

    CQVExtComboBox* GetComboBox() const { return m_combo; }
    int GetStartIndex() const { return m_startIndex; }
    // Set by the list for the key it offers: Shift+Tab arrives as a key of its own.
    void SetBacktab(bool on) { m_backtab = on; }

private:
    // The value the choice gives the field.
    void ApplyChoice(const QString& text);

    CTextStyle m_listFormat{0};
    int m_startIndex = -1;
    QStringList m_choices;
    CQVExtComboBox* m_combo = nullptr;
    bool m_backtab = false;
};

}  // namespace ywx
