#pragma once

#include <QString>
#include <cstdint>

#include "util/PictureAddress.h"

class CQvImg;
class IDwnldNotify;
class IQvImage;
class IQvStreamMgr;

// The picture manager of one owner: the part of it that the data store uses.
class IQvImgMgr {
public:
    virtual IQvStreamMgr* GetStreamManager() = 0;
    virtual IDwnldNotify* GetNotifySink() = 0;
    virtual void SetNotifySink(IDwnldNotify* sink) = 0;
    // Destroys the manager.
    virtual void Delete() = 0;

    // The picture of a file path or of a web address, keyed by the text exactly as given; with
    // create a new one is made when there is none. Null when there is none.
    virtual IQvImage* GetFilePicture(const QString& /*path*/, bool /*create*/) { return nullptr; }
    virtual IQvImage* GetUrlPicture(const QString& /*address*/, bool /*create*/) { return nullptr; }
    // The picture of a stored stream; made when there is none and the format is not 0.
    virtual IQvImage* GetStoredPicture(int32_t /*streamId*/, uint32_t /*format*/)
    {
        return nullptr;
    }

    // What a typed-in text names as a picture: IQvImage::kImagePath, IQvImage::kImageUrl, or 0
    // for neither. The text alone decides; nothing is opened.
    virtual int32_t ClassifyAddress(const QString& text) { return ClassifyPictureAddress(text); }

    // Runs the completion of a finished download that the owner took from its queue; answers
    // the image it finished, or null.
    virtual IQvImage* CompleteFinished(CQvImg* /*picture*/) { return nullptr; }

protected:
    ~IQvImgMgr() = default;
};

// How picture managers are made; installed once at start-up by the pictures code.
using ImgMgrMaker = IQvImgMgr* (*)(IQvStreamMgr* store, int32_t downloadLimit, bool ownsStore);

inline ImgMgrMaker& ImgMgrMakerSlot()
{
    static ImgMgrMaker maker = nullptr;
    return maker;
}

// Installs the maker; answers the one installed before.
inline ImgMgrMaker SetImgMgrMaker(ImgMgrMaker maker)
{
    const ImgMgrMaker old = ImgMgrMakerSlot();
    ImgMgrMakerSlot() = maker;
    return old;
}

// A new picture manager, or null when none can be made. A manager given no store makes its own
// and deletes it with itself.
inline IQvImgMgr* CreateImgMgr(IQvStreamMgr* store, int32_t downloadLimit, bool ownsStore)
{
    const ImgMgrMaker maker = ImgMgrMakerSlot();
    return maker ? maker(store, downloadLimit, ownsStore) : nullptr;
}
