#pragma once

#include <cstdint>
#include <vector>

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class XObj;
class XUpdator;

// What a committed change record says of one model object: its flags and its change code, both
// read from the flag word the record collected for the object. No record, no object, or an
// object the record did not collect answers 0.
uint32_t GetObjectChangeFlags(XUpdator* change, XObj* object);
uint32_t GetObjectChangeCode(XUpdator* change, XObj* object);

// Appends the positions the record changed with any bit of the mask (mask 1: created, 2:
// deleted) that belong to the owner: owned by it, or lying on it as their sub-chart or chart.
// A deleted position, which belongs to nothing any more, is taken whatever its owner when the
// mask asks for deletions and left out otherwise. chart, when given, is the owner's chart: its
// positions count as the owner's too when the owner is a sub-chart of it. Answers whether any
// was appended.
bool CollectChildObjects(XUpdator* change, uint32_t mask, std::vector<XPtr<XObj>>& out,
                         CDataUnknown* owner, CDataUnknown* chart = nullptr);

}  // namespace ywx
