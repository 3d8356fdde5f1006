#pragma once

#include "ui/toolbars/IToolFiller.h"

namespace nmQVUI::DataFilling {

class CItemInit;

// One toolbar of a filler's list. It holds a counted reference to its initialiser.
class CToolItem : public IItem {
public:
    CToolItem() = default;
    ~CToolItem() override;
    CToolItem(const CToolItem&) = delete;
    CToolItem& operator=(const CToolItem&) = delete;

    // Both forward to the initialiser; nothing without one.
    void InitBar(ToolBar::CQVExtToolBar* bar) override;
    void UpdateBar(ToolBar::CQVExtToolBar* bar) override;
    int GetBarId() const override { return m_barId; }
    QString GetCaption() const override { return m_caption; }
    int GetKind() const override { return m_kind; }

    // Takes a reference to the new initialiser and drops the one to the old.
    void SetInitializer(CItemInit* init);
    CItemInit* GetInitializer() const { return m_init; }
    void SetKind(int kind) { m_kind = kind; }
    void SetBarId(int barId) { m_barId = barId; }
    void SetCaption(const QString& caption) { m_caption = caption; }

private:
    QString m_caption;
    int m_barId = 0;
    int m_kind = 0;
    CItemInit* m_init = nullptr;
};

}  // namespace nmQVUI::DataFilling
