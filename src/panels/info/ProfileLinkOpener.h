#pragma once

#include <QString>
#include <functional>

namespace ywx {

// Opens the link of a profile line. The application sets the opener it trusts; until it does,
// every link answers "not opened", so the user is told it could not be opened rather than
// nothing happening. onWorker asks for the opening to run off the user-interface thread.
using ProfileLinkOpener = std::function<bool(const QString& link, bool onWorker)>;

// Replaces the opener; an empty function restores the one that opens nothing. Answers the
// previous opener.
ProfileLinkOpener SetProfileLinkOpener(ProfileLinkOpener opener);
bool OpenProfileLink(const QString& link, bool onWorker);

}  // namespace ywx
