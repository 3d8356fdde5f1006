#pragma once

#include <QSize>

namespace nmQVUI::View {

// Where a stepping scroll bar learns how far one line and one page move: sizes in pixels as
// (horizontal, vertical); a bar takes the component along itself.
class IGetScrollData {
public:
    virtual QSize GetLineSize() = 0;
    virtual QSize GetPageSize() = 0;
    virtual ~IGetScrollData() = default;
};

}  // namespace nmQVUI::View
