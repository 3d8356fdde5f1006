#pragma once

#include <QString>

namespace ywx {

// A decryptor that a password prompt feeds until a password fits.
class IDecryptor {
public:
    virtual ~IDecryptor() = default;
    // Tries one password; true when it opened the protected data.
    virtual bool TryPassword(const QString& password) = 0;
};

}  // namespace ywx
