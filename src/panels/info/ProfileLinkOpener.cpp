/*
 * Keeps the link opener in one function-local static that starts empty; OpenProfileLink tests it
 * before the call, because calling an empty std::function throws.
 */
#include "panels/info/ProfileLinkOpener.h"

#include <utility>

namespace ywx {

namespace {

ProfileLinkOpener& CurrentProfileLinkOpener()
{
    static ProfileLinkOpener opener;
    return opener;
}

}  // namespace

ProfileLinkOpener SetProfileLinkOpener(ProfileLinkOpener opener)
{
    return std::exchange(CurrentProfileLinkOpener(), std::move(opener));
}

bool OpenProfileLink(const QString& link, bool onWorker)
{
    const ProfileLinkOpener& opener = CurrentProfileLinkOpener();
    return opener && opener(link, onWorker);
}

}  // namespace ywx
