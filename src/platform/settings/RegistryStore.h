#pragma once

#include <QList>
#include <QString>
#include <cstdint>

namespace qvplatform {

// The program's settings: what Windows keeps in the registry lives in one INI file in the
// user's configuration folder. Each root key is a top-level group of that file and a subkey path
// ("A\B\C") the groups below it. The local-machine root holds what the installation provides:
// it is read, never written.
enum ERegRoot : uint32_t {
    kRegNone = 0,
    kRegClassesRoot = 0x80000000u,
    kRegCurrentUser = 0x80000001u,
    kRegLocalMachine = 0x80000002u,
    kRegUsers = 0x80000003u,
    kRegCurrentConfig = 0x80000005u,
    // The local machine, falling back to the current user; for RegOpenOrCreateKey's callers.
    kRegMachineOrUser = 0x81000001u,
};

// Windows error codes the registry calls answer.
enum ERegError : int32_t {
    kRegOk = 0,
    kRegNotFound = 2,
    kRegAccessDenied = 5,
    kRegBadValue = 13,
};

// The settings file; tests and the application may point it elsewhere before first use.
QString SettingsFilePath();
void SetSettingsFilePath(const QString& path);

// The root named "HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER",
// "HKEY_LOCAL_MACHINE" or "HKEY_USERS" (exactly), else kRegNone.
ERegRoot ParseRootKeyName(const QString& name);

// A string value; an empty value name is the key's default value. False when missing.
bool ReadRegistryString(uint32_t root, const QString& subkey, const QString& name, QString& out);
// False for the read-only local-machine root and an unwritable file.
bool WriteRegistryString(uint32_t root, const QString& subkey, const QString& name,
                         const QString& text);
// The string value, or an empty text.
QString ReadRegistryText(uint32_t root, const QString& subkey, const QString& name);

// A key named by a root and a subkey path.
class CRegistryLocation {
public:
    CRegistryLocation() = default;
    CRegistryLocation(uint32_t root, const QString& subkey) : m_root(root), m_subkey(subkey) {}
    CRegistryLocation(const QString& rootName, const QString& subkey)
        : m_root(ParseRootKeyName(rootName)), m_subkey(subkey)
    {
    }

    uint32_t Root() const { return m_root; }
    const QString& Subkey() const { return m_subkey; }

    // 0, or -1 when the value cannot be read (at most 260 characters are taken).
    int ReadString(const QString& name, QString& out) const;
    // kRegOk, or the error.
    int32_t ReadRegistryDword(const QString& name, uint32_t& out) const;
    int32_t WriteRegistryDword(const QString& name, uint32_t value) const;
    int32_t WriteRegistryText(const QString& name, const QString& text) const;
    bool RegistryKeyExists() const;
    // Removes the key with all its subkeys and values.
    bool DeleteRegistryKey() const;
    // The last component of the path, or the whole path; 1 and an empty text for an empty path.
    int GetLastKeyName(QString& out) const;
    // Appends a location per subkey (recursively when asked); -1 when the key does not exist.
    int ListRegistrySubkeys(QList<CRegistryLocation>& out, bool recursive) const;

    // Copies every subkey and value of source into destination; 0, or -1 on failure.
    static int CopyRegistryTree(const CRegistryLocation& source,
                                const CRegistryLocation& destination);
    // Copies this key, under its last path component, into the destination parent; 1 for an
    // empty path.
    int CopyRegistryKey(const CRegistryLocation& destinationParent) const;

private:
    uint32_t m_root = kRegNone;
    QString m_subkey;
};

}  // namespace qvplatform
