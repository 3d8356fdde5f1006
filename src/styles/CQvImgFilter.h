#pragma once

#include <set>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "util/IQvImgFilter.h"

namespace ywx {

class CDataUnknown;

// The images that the pictures of one project use, collected by CPictureUrl::CollectUsage. It
// keeps the project's factory alive while it is held.
class CQvImgFilter final : public CObj, public IQvImgFilter {
public:
    explicit CQvImgFilter(CDataUnknown* factory);

    bool Contains(IQvImage* image) override;
    // Adds the image; null is ignored.
    void Add(IQvImage* image);
    size_t Count() const { return m_images.size(); }

protected:
    ~CQvImgFilter() override = default;

private:
    XPtr<CDataUnknown> m_factory;
    std::set<IQvImage*> m_images;
};

}  // namespace ywx
