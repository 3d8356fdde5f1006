#pragma once

#include <QHash>
#include <map>

#include "ui/controls/CCustomDrawTreeCtrl.h"
#include "ui/controls/ScriptFonts.h"

namespace nmQVUI {

// A tree that draws each item in a font suited to the script of its text. An item's font is
// looked for once; the record goes with the item.
class CCustomUnicodeTreeCtrl : public CCustomDrawTreeCtrl {
public:
    explicit CCustomUnicodeTreeCtrl(QWidget* parent = nullptr);
    ~CCustomUnicodeTreeCtrl() override;

    bool WantsItemNotifications() override { return true; }
    const QFont* ItemFont(QTreeWidgetItem* item, uint32_t state, uint32_t param) override;

    // How many items have a record.
    int GetRecordCount() const { return int(m_itemCodePages.size()); }
    void SetFontCatalogue(const ywx::CInstalledFontCatalogue* catalogue)
    {
        m_catalogue = catalogue;
    }

private:
    // Records are keyed by a number each item gets once, never by its address, which a later
    // item may reuse.
    quint64 RecordKeyOf(QTreeWidgetItem* item, bool make);
    void ForgetItem(QTreeWidgetItem* item);

    CodePageFontMap m_fonts;
    QHash<quint64, int32_t> m_itemCodePages;
    quint64 m_nextKey = 1;
    const ywx::CInstalledFontCatalogue* m_catalogue = nullptr;
};

// The font an outside provider gives a tree item, by the tree's provider key and the item's
// key; 0 with a font when it has one.
class ITreeFontProvider {
public:
    virtual ~ITreeFontProvider() = default;
    virtual int GetFont(int providerKey, int itemKey, const QFont*& font) = 0;
};

// A tree that asks an outside provider for the fonts of items that carry a key.
class CCPHolderCustomTreeCtrl : public CCustomDrawTreeCtrl {
public:
    CCPHolderCustomTreeCtrl(ITreeFontProvider* provider, int providerKey,
                            QWidget* parent = nullptr);

    // Adds an item under the parent (the top level for null) after the given sibling (first
    // for null), recording the key when it is 0 or more.
    QTreeWidgetItem* InsertItem(const QString& text, QTreeWidgetItem* parent,
                                QTreeWidgetItem* after, int itemKey);
    void SetProviderKey(int key) { m_providerKey = key; }
    int GetProviderKey() const { return m_providerKey; }

    bool WantsItemNotifications() override { return true; }
    const QFont* ItemFont(QTreeWidgetItem* item, uint32_t state, uint32_t param) override;

private:
    ITreeFontProvider* m_provider;
    int m_providerKey;
};

}  // namespace nmQVUI
