#pragma once

namespace ywx {

// The password text that a load hands the decryptor before it asks the user. It is a setting so
// that it lives in one place; the program ships it empty, which makes every protected project
// prompt for its password.
inline constexpr char kStoredPasswordSettingKey[] = "Files/StoredProjectPassword";
inline constexpr char kStoredPasswordSettingDefault[] = "";

}  // namespace ywx
