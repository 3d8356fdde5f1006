/*
 * Holds image addresses in a set without owning them, so adding one twice counts once and null is
 * never contained.
 */
#include "styles/CQvImgFilter.h"

#include "core/CDataUnknown.h"

namespace ywx {

CQvImgFilter::CQvImgFilter(CDataUnknown* factory) : m_factory(factory) {}

bool CQvImgFilter::Contains(IQvImage* image)
{
    return image && m_images.count(image) != 0;
}

void CQvImgFilter::Add(IQvImage* image)
{
    if (image) {
        m_images.insert(image);
    }
}

}  // namespace ywx
