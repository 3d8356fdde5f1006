/*
 * Keeps a registry-like tree of keys and values in one INI file through QSettings. A root's name
 * is the outermost group, the parts of a subkey are the groups inside it, and values are the
 * entries. Single values go through ReadValue and WriteValue, while the operations on whole keys
 * work on the groups directly. Each operation opens the store anew, and changes are synced before
 * the result is reported. The only shared state is the file's path, which a mutex guards.
 */
#include "platform/settings/RegistryStore.h"

#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace qvplatform {

namespace {

// Windows value names are capped at 260 characters for the walks that copy and list them.
constexpr qsizetype kMaxNameLength = 260;
// The key an unnamed (default) value is kept under.
const QString kDefaultValueKey = QStringLiteral("@Default");

// Guards g_path alone. The path is handed out as a copy, so the store is opened and used without
// the lock.
QMutex g_pathLock;
QString g_path;

QString RootName(uint32_t root)
{
    switch (root) {
        case kRegClassesRoot:
            return QStringLiteral("HKEY_CLASSES_ROOT");
        case kRegCurrentUser:
            return QStringLiteral("HKEY_CURRENT_USER");
        case kRegLocalMachine:
            return QStringLiteral("HKEY_LOCAL_MACHINE");
        case kRegUsers:
            return QStringLiteral("HKEY_USERS");
        case kRegCurrentConfig:
            return QStringLiteral("HKEY_CURRENT_CONFIG");
        // An empty name means "no such root", and the helpers below rely on it to refuse. The
        // pseudo root kRegMachineOrUser has no name either and must be resolved before a group is
        // built.
        default:
            return {};
    }
}

// The group of a key: its root's name and the path's non-empty components.
QString GroupOf(uint32_t root, const QString& subkey)
{
    QString group = RootName(root);
    if (group.isEmpty()) {
        return {};
    }
    // Both slashes separate, and empty parts vanish: "Software\\App/View" under the current user
    // becomes "HKEY_CURRENT_USER/Software/App/View". An empty subkey leaves the root's own group.
    const QStringList parts = QString(subkey)
                                  .replace(QLatin1Char('/'), QLatin1Char('\\'))
                                  .split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        group += QLatin1Char('/') + part;
    }
    return group;
}

// A value name as a key of the file; "/" would make a group of it.
QString ValueKey(const QString& name)
{
    if (name.isEmpty()) {
        return kDefaultValueKey;
    }
    // A name "a/b" is stored as "a%2Fb". Reading and writing both come through here, so they agree
    // on the key.
    return QString(name).replace(QLatin1Char('/'), QStringLiteral("%2F"));
}

std::unique_ptr<QSettings> OpenStore()
{
    // The path is asked for at each opening, so a changed path takes effect with the next
    // operation.
    return std::make_unique<QSettings>(SettingsFilePath(), QSettings::IniFormat);
}

bool IsWritableRoot(uint32_t root)
{
    // The machine root can be read but not written; roots without a name are refused as well.
    return root != kRegLocalMachine && !RootName(root).isEmpty();
}

bool GroupExists(QSettings& store, const QString& group)
{
    if (group.isEmpty()) {
        return false;
    }
    // QSettings stores no empty groups, so a key exists only while it holds a value or a subkey.
    // The group must be ended again, or later keys on this store would be looked up below it.
    store.beginGroup(group);
    const bool exists = !store.childKeys().isEmpty() || !store.childGroups().isEmpty();
    store.endGroup();
    return exists;
}

// Reads a value under the root, the pseudo root trying the machine and then the user.
bool ReadValue(uint32_t root, const QString& subkey, const QString& name, QVariant& out)
{
    if (root == kRegMachineOrUser) {
        // The machine's value wins over the user's. The recursion is one level deep, as both calls
        // name real roots.
        return ReadValue(kRegLocalMachine, subkey, name, out) ||
               ReadValue(kRegCurrentUser, subkey, name, out);
    }
    const QString group = GroupOf(root, subkey);
    if (group.isEmpty()) {
        return false;
    }
    auto store = OpenStore();
    const QString key = group + QLatin1Char('/') + ValueKey(name);
    // Tells a missing value from an empty one; out is left alone when there is none.
    if (!store->contains(key)) {
        return false;
    }
    out = store->value(key);
    return true;
}

int32_t WriteValue(uint32_t root, const QString& subkey, const QString& name, const QVariant& value)
{
    if (root == kRegMachineOrUser) {
        // Writes through the pseudo root go to the user, while reads try the machine first. A
        // machine value of the same name therefore still hides what is written here.
        root = kRegCurrentUser;
    }
    if (!IsWritableRoot(root)) {
        return kRegAccessDenied;
    }
    auto store = OpenStore();
    store->setValue(GroupOf(root, subkey) + QLatin1Char('/') + ValueKey(name), value);
    // setValue only changes the copy in memory. The sync writes the file, so that the status can
    // tell whether it worked.
    store->sync();
    return store->status() == QSettings::NoError ? kRegOk : kRegAccessDenied;
}

QString JoinSubkey(const QString& parent, const QString& child)
{
    if (parent.isEmpty()) {
        return child;
    }
    // A parent that already ends in a backslash gets no second one: "A\\" and "B" give "A\\B", as
    // do "A" and "B".
    return parent.endsWith(QLatin1Char('\\')) ? parent + child : parent + QLatin1Char('\\') + child;
}

}  // namespace

QString SettingsFilePath()
{
    QMutexLocker lock(&g_pathLock);
    // The default is worked out on first use and kept. The lock is held throughout, so two threads
    // cannot both set it.
    if (g_path.isEmpty()) {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        g_path = QDir(folder).filePath(QStringLiteral("Drovannic/Quorvin Reader.ini"));
    }
    return g_path;
}

void SetSettingsFilePath(const QString& path)
{
    QMutexLocker lock(&g_pathLock);
    // An empty path brings back the default location at the next call of SettingsFilePath.
    g_path = path;
}

ERegRoot ParseRootKeyName(const QString& name)
{
    for (const uint32_t root :
         {kRegClassesRoot, kRegCurrentConfig, kRegCurrentUser, kRegLocalMachine, kRegUsers}) {
        // Only the full name in capitals matches; "HKCU" or a lower-case name gives kRegNone.
        if (name == RootName(root)) {
            return static_cast<ERegRoot>(root);
        }
    }
    return kRegNone;
}

bool ReadRegistryString(uint32_t root, const QString& subkey, const QString& name, QString& out)
{
    QVariant value;
    if (!ReadValue(root, subkey, name, value)) {
        return false;
    }
    out = value.toString();
    return true;
}

bool WriteRegistryString(uint32_t root, const QString& subkey, const QString& name,
                         const QString& text)
{
    return WriteValue(root, subkey, name, text) == kRegOk;
}

QString ReadRegistryText(uint32_t root, const QString& subkey, const QString& name)
{
    QString out;
    // A missing value and an empty one look alike here; ReadRegistryString tells them apart.
    return ReadRegistryString(root, subkey, name, out) ? out : QString();
}

int CRegistryLocation::ReadString(const QString& name, QString& out) const
{
    QString text;
    // The name limit is applied to the text as well: 259 characters are the most that is returned,
    // and a longer text is answered like a missing one, with out unchanged.
    if (!ReadRegistryString(m_root, m_subkey, name, text) || text.size() >= kMaxNameLength) {
        return -1;
    }
    out = text;
    return 0;
}

int32_t CRegistryLocation::ReadRegistryDword(const QString& name, uint32_t& out) const
{
    QVariant value;
    if (!ReadValue(m_root, m_subkey, name, value)) {
        return kRegNotFound;
    }
    bool ok = false;
    // Numbers are kept as decimal text, the form WriteRegistryDword writes. "-1", "0x10" and
    // "4294967296" are no such number and give kRegBadValue, which is distinct from a missing
    // value.
    const uint32_t number = value.toString().toUInt(&ok);
    if (!ok) {
        return kRegBadValue;
    }
    out = number;
    return kRegOk;
}

int32_t CRegistryLocation::WriteRegistryDword(const QString& name, uint32_t value) const
{
    return WriteValue(m_root, m_subkey, name, QString::number(value));
}

int32_t CRegistryLocation::WriteRegistryText(const QString& name, const QString& text) const
{
    return WriteValue(m_root, m_subkey, name, text);
}

bool CRegistryLocation::RegistryKeyExists() const
{
    auto store = OpenStore();
    return GroupExists(*store, GroupOf(m_root, m_subkey));
}

bool CRegistryLocation::DeleteRegistryKey() const
{
    const QString group = GroupOf(m_root, m_subkey);
    // The pseudo root is refused here and not turned into the user's, as WriteValue does. An empty
    // group must not reach remove, which would take it as the whole store.
    if (!IsWritableRoot(m_root) || group.isEmpty()) {
        return false;
    }
    auto store = OpenStore();
    if (!GroupExists(*store, group)) {
        return false;
    }
    // Removes the values of the key and everything below it; with an empty subkey that is the
    // whole root.
    store->remove(group);
    store->sync();
    return store->status() == QSettings::NoError;
}

int CRegistryLocation::GetLastKeyName(QString& out) const
{
    // A location at the root has no last name and answers 1, which CopyRegistryKey passes on.
    // Otherwise "Software\\App" gives "App", and a subkey without a backslash is its own last
    // name.
    if (m_subkey.isEmpty()) {
        out.clear();
        return 1;
    }
    const qsizetype at = m_subkey.lastIndexOf(QLatin1Char('\\'));
    out = at < 0 ? m_subkey : m_subkey.mid(at + 1);
    return 0;
}

int CRegistryLocation::ListRegistrySubkeys(QList<CRegistryLocation>& out, bool recursive) const
{
    auto store = OpenStore();
    const QString group = GroupOf(m_root, m_subkey);
    // A key that is not there gives -1; one with values but no subkeys gives 0 and adds nothing.
    // Results are appended to out, which is not cleared.
    if (!GroupExists(*store, group)) {
        return -1;
    }
    // An explicit work list: the depth of the walk is the file's, not the stack's.
    QList<CRegistryLocation> pending{*this};
    while (!pending.isEmpty()) {
        // Taking from the front and appending at the back walks level by level, so a key is listed
        // before its own subkeys.
        const CRegistryLocation here = pending.takeFirst();
        store->beginGroup(GroupOf(here.m_root, here.m_subkey));
        const QStringList children = store->childGroups();
        store->endGroup();
        for (const QString& child : children) {
            // A name of 260 characters still passes. A longer one is left out along with
            // everything below it, since it never joins the work list.
            if (child.size() > kMaxNameLength) {
                continue;
            }
            const CRegistryLocation location(m_root, JoinSubkey(here.m_subkey, child));
            out.append(location);
            if (recursive) {
                pending.append(location);
            }
        }
    }
    return 0;
}

int CRegistryLocation::CopyRegistryTree(const CRegistryLocation& source,
                                        const CRegistryLocation& destination)
{
    // Only the destination has to be writable, so the machine's keys can serve as a source.
    if (!IsWritableRoot(destination.m_root)) {
        return -1;
    }
    auto store = OpenStore();
    const QString from = GroupOf(source.m_root, source.m_subkey);
    const QString to = GroupOf(destination.m_root, destination.m_subkey);
    if (from.isEmpty() || to.isEmpty() || !GroupExists(*store, from)) {
        return -1;
    }
    // Every key below the source, with its relative path, read before anything is written so
    // that copying a key into itself ends.
    store->beginGroup(from);
    // The names are relative to the open group and include deeper levels, such as "View/Zoom".
    // They are already in stored form and are written back as they are, without ValueKey.
    const QStringList keys = store->allKeys();
    QList<QVariant> values;
    values.reserve(keys.size());
    for (const QString& key : keys) {
        values.append(store->value(key));
    }
    store->endGroup();
    // The copy merges: values of the same name are overwritten, and others in the destination
    // stay.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        store->setValue(to + QLatin1Char('/') + keys[i], values[i]);
    }
    store->sync();
    return store->status() == QSettings::NoError ? 0 : -1;
}

int CRegistryLocation::CopyRegistryKey(const CRegistryLocation& destinationParent) const
{
    QString last;
    if (GetLastKeyName(last) != 0) {
        return 1;
    }
    // The copy keeps the key's last name below the new parent: "Software\\App" copied to "Backup"
    // lands in "Backup\\App".
    const CRegistryLocation destination(destinationParent.m_root,
                                        JoinSubkey(destinationParent.m_subkey, last));
    return CopyRegistryTree(*this, destination);
}

}  // namespace qvplatform
