#pragma once

#include "styles/ILSLegacyItem.h"

namespace ywx {
class CShadowStyle;
class CTextStyle;
}  // namespace ywx

namespace ywxls {

// An item of the older box layout that shows a fixed text.
class ILSLabel : public virtual ILSItem {
public:
    virtual bool GetTextShadow(ywx::CShadowStyle& style) = 0;
    virtual bool GetTextStyle(ywx::CTextStyle& style) = 0;

protected:
    ~ILSLabel() override = default;
};

}  // namespace ywxls
