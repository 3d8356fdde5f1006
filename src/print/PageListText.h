#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace ywx {

// The page list typed in the print dialog: page numbers and ranges separated by commas, such as
// "1,3,5-12". A range keeps the marker -1 between its two ends, and an open range ("5-") ends
// with it.

// Whether the text is a page list; blanks round it are allowed.
bool IsValidPageList(const QString& text);
// Parses a valid text into the list (appended); false, leaving the list as it was, for an
// invalid one.
bool ParsePageList(const QString& text, std::vector<int32_t>& out);
// The text of a list: 1, 3, -1, 5 reads "1,3-5".
QString FormatPageList(const std::vector<int32_t>& list);

}  // namespace ywx
