#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "ui/controls/ScriptFonts.h"

class QAbstractItemModel;
class QObject;

namespace nmQVUI {

// What a box keeps for drawing each entry in a font suited to the script of its text: one key
// per entry in entry order (the entry's code-page set, or -1 for the box's own font) and the
// fonts by code-page set.
class CBoxStringDataSaver {
public:
    virtual ~CBoxStringDataSaver() = default;

    // The font kept for the set; null for none.
    virtual QFont* GetFontForCodePage(uint32_t codePages);

    // Records the entry the box added at the index; a negative index or one past the end
    // records nothing. Answers whether the entry gets a font of its own.
    bool OnItemAdded(int index, const QString& text);
    // Forgets the key of the entry; nothing for an index outside the entries.
    void OnItemDeleted(int index);
    // -1 for an index outside the entries.
    int32_t GetItemKey(int index) const;
    int GetKeyCount() const { return int(m_itemCodePages.size()); }
    // The font an entry is drawn in; null for the box's own.
    QFont* GetItemFont(int index);

    // Where fonts are looked for; null is the installed catalogue.
    void SetFontCatalogue(const ywx::CInstalledFontCatalogue* catalogue)
    {
        m_catalogue = catalogue;
    }

protected:
    // Keeps the keys in step with the rows of the box's model.
    void FollowModel(QObject* context, QAbstractItemModel* model);

    CodePageFontMap m_fonts;
    std::vector<int32_t> m_itemCodePages;
    const ywx::CInstalledFontCatalogue* m_catalogue = nullptr;
};

}  // namespace nmQVUI
