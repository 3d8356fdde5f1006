/*
 * Looks up display texts for style kinds, chart levels and field types. A style kind is first
 * checked against a selector over the named kinds, then read from a hash of translated texts that
 * is filled once. Level names are put together from string resources on demand and cached behind a
 * mutex, while field type names are loaded at each call. A style kind or field type without a name
 * gives an empty string, but a level below -1 gives a fixed text.
 */
#include "styles/StyleKindNames.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <iterator>
#include <map>

#include "styles/EXProperty.h"
#include "styles/FieldTypeWord.h"
#include "styles/IXPropSelector.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// Must equal the context written in the QT_TRANSLATE_NOOP entries below; under another context
// translate() finds no match and returns the source text.
constexpr char kKindNameContext[] = "StyleKinds";

// A kind needs an entry here and a row in kKindNames. With no entry here its row is never reached,
// and with no row its name is empty.
constexpr int32_t kNamedKinds[] = {
    kPropBranchStyle, kPropBranchSpacing, kPropPositionLayout, kPropLineStyle,
    kPropLineShadow,  kPropTextStyle,     kPropTextShadow,     kPropBoxStyle,
    kPropBoxShadow,   kPropImageStyle,    kPropPictureShadow,
};

struct CKindName {
    int kind;
    const char* plural;
    const char* singular;
};

// QT_TRANSLATE_NOOP only marks the texts for extraction and leaves them in the source language;
// Translated does the lookup at run time.
constexpr CKindName kKindNames[] = {
    {kPropBranchStyle, QT_TRANSLATE_NOOP("StyleKinds", "Branch Styles"),
     QT_TRANSLATE_NOOP("StyleKinds", "Branch Style")},
    {kPropBranchSpacing, QT_TRANSLATE_NOOP("StyleKinds", "Branch Spacings"),
     QT_TRANSLATE_NOOP("StyleKinds", "Branch Spacing")},
    {kPropPositionLayout, QT_TRANSLATE_NOOP("StyleKinds", "Position Layouts"),
     QT_TRANSLATE_NOOP("StyleKinds", "Position Layout")},
    {kPropLineStyle, QT_TRANSLATE_NOOP("StyleKinds", "Line (or Connector) Styles"),
     QT_TRANSLATE_NOOP("StyleKinds", "Line (or Connector) Style")},
    {kPropLineShadow, QT_TRANSLATE_NOOP("StyleKinds", "Line (or Connector) Shadows"),
     QT_TRANSLATE_NOOP("StyleKinds", "Line (or Connector) Shadow")},
    {kPropTextStyle, QT_TRANSLATE_NOOP("StyleKinds", "Text Styles"),
     QT_TRANSLATE_NOOP("StyleKinds", "Text Style")},
    {kPropTextShadow, QT_TRANSLATE_NOOP("StyleKinds", "Text Shadows"),
     QT_TRANSLATE_NOOP("StyleKinds", "Text Shadow")},
    {kPropBoxStyle, QT_TRANSLATE_NOOP("StyleKinds", "Box (or Stationary) Styles"),
     QT_TRANSLATE_NOOP("StyleKinds", "Box (or Stationary) Style")},
    {kPropBoxShadow, QT_TRANSLATE_NOOP("StyleKinds", "Box (or Stationary) Shadows"),
     QT_TRANSLATE_NOOP("StyleKinds", "Box (or Stationary) Shadow")},
    {kPropImageStyle, nullptr, nullptr},
    {kPropPictureShadow, QT_TRANSLATE_NOOP("StyleKinds", "Picture Shadow"),
     QT_TRANSLATE_NOOP("StyleKinds", "Picture Shadow")},
};

QString Translated(const char* text)
{
    // The null texts of kPropImageStyle become empty strings, so that kind has its two keys in the
    // map but no visible name.
    return text ? QCoreApplication::translate(kKindNameContext, text) : QString();
}

// Plural under 2 * kind, singular under 2 * kind + 1; filled on first use.
const QHash<int, QString>& KindNameMap()
{
    // Initialisation of a static local runs once, even with several threads. The texts keep the
    // language that was active at the first call; a translator installed later does not change
    // them.
    static const QHash<int, QString> map = [] {
        QHash<int, QString> m;
        for (const CKindName& n : kKindNames) {
            // Doubling keeps the two forms of neighbouring kinds apart: kind 6 uses keys 12 and
            // 13, kind 7 uses 14 and 15.
            m.insert(2 * n.kind, Translated(n.plural));
            m.insert(2 * n.kind + 1, Translated(n.singular));
        }
        return m;
    }();
    return map;
}

enum ELevelGroupString : int {
    kResGroups = 7004,
    kResAssistantBoxes = 7005,
    kResLevel = 7006,
    kResBoxes = 7007,
};

constexpr int kLevelGroups = -1;
constexpr int kLevelAssistants = 0;

struct CFieldTypeName {
    uint32_t typeWord;
    int longId;
    int shortId;  // 0: no short name
};

constexpr CFieldTypeName kFieldTypeNames[] = {
    {kTypeWordGeneral, 7008, 7020},
    {kTypeWordZipCode, 7009, 7021},
    {kTypeWordZipCode4, 7010, 7022},
    {kTypeWordPhone, 7011, 7023},
    {kTypeWordSocialSecurity, 7012, 7024},
    {kTypeWordTitle, 7013, 7025},
    {kTypeWordPersonName, 7014, 7026},
    {kTypeWordDate, 7015, 7027},
    {kTypeWordNumber, 7016, 7028},
    {kTypeWordMoney, 7017, 7029},
    {kTypeWordPercentage, 7018, 7030},
    {kTypeWordPicture, 7019, 7031},
    {kTypeWordEmail, 7044, 0},
};

}  // namespace

int GetNamedPropIds(const int32_t** out)
{
    if (out) {
        *out = kNamedKinds;
    }
    return static_cast<int>(std::size(kNamedKinds));
}

QString GetStyleKindName(int kind, bool plural)
{
    // Built on the first call and shared by later ones. If it could not be allocated it stays
    // null, and every kind then gets an empty name.
    static const XPtr<IXPropSelector> named =
        CreateIntersectSelector(static_cast<int>(std::size(kNamedKinds)), kNamedKinds);
    if (!named || !named->HasPropId(kind)) {
        return QString();
    }
    return KindNameMap().value(plural ? 2 * kind : 2 * kind + 1);
}

QString GetLevelGroupName(int level)
{
    // Rejected before the lock is taken, so invalid levels never enter the cache.
    if (level < kLevelGroups) {
        return QStringLiteral("Invalid level");
    }
    static QMutex lock;
    static std::map<int, QString> names;
    // Held across search, loading and insertion, so that no other thread can change the map in
    // between.
    QMutexLocker guard(&lock);
    const auto it = names.find(level);
    if (it != names.end()) {
        return it->second;
    }
    QString name;
    if (level == kLevelGroups) {
        name = LoadResString(kResGroups);
    } else if (level == kLevelAssistants) {
        name = LoadResString(kResAssistantBoxes);
    } else {
        // No space goes between the word and the number: level 3 gives "Level3 Boxes".
        name = LoadResString(kResLevel) + QString::number(level) + QLatin1Char(' ') +
               LoadResString(kResBoxes);
    }
    // Every name built stays for the life of the program, so callers may keep it.
    return names.emplace(level, name).first->second;
}

QString GetFieldTypeName(uint32_t typeWord, bool shortForm)
{
    for (const CFieldTypeName& n : kFieldTypeNames) {
        if (n.typeWord != typeWord) {
            continue;
        }
        // An e-mail field has a long name only; its short id of 0 gives an empty string rather
        // than a resource lookup.
        const int id = shortForm ? n.shortId : n.longId;
        return id != 0 ? LoadResString(id) : QString();
    }
    return QString();
}

}  // namespace ywx
