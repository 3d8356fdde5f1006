#pragma once

class IQvImage;

// A set of images, such as the images that a project shows.
class IQvImgFilter {
public:
    virtual bool Contains(IQvImage* image) = 0;

protected:
    ~IQvImgFilter() = default;
};
