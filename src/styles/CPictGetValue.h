#pragma once

#include <cstdint>

#include "storage/XWriteFailure.h"
#include "undo/XAction.h"

namespace ywx {

class CPictureImage;

// Turns the stored properties of a shared picture back into a picture value.
class CPictGetValue final : public XAction, public XWriteFailure {
public:
    explicit CPictGetValue(CPictureImage* target) : m_target(target) {}

    void OnProperty(int32_t propertyId, const void* value, int32_t length) override;
    void OnPropertyOnDemand(XOnDmnd& value) override { value.WriteTo(*this); }
    void OnWriteFailed(int /*fileResult*/) override { m_failed = true; }

    // Whether bytes the picture needed could not be read.
    bool Failed() const { return m_failed; }

private:
    CPictureImage* m_target;
    bool m_failed = false;
};

}  // namespace ywx
