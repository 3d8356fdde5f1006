#pragma once

#include "storage/filters/IDecryptor.h"

namespace ywx {

// The password prompt of an open request. The application implements it with its password
// dialog: it asks the user, refuses an empty entry ("Password cannot be empty."), hands every
// confirmed entry to TryPassword and asks again after a refusal, until a password fits (true) or
// the user cancels (false). The password is never logged or kept by the prompt.
class XPasswordPrompt {
public:
    virtual ~XPasswordPrompt() = default;
    // userNameForm asks for a user name and a password and offers the decryptor the text
    // user name, CR, password, CR.
    virtual bool AskPassword(IDecryptor& decryptor, bool userNameForm) = 0;
};

}  // namespace ywx
