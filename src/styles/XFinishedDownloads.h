#pragma once

namespace ywx {

class CProject;

// Takes the project's queue of finished picture downloads and tells every object whose
// picture finished. Installed once at start-up by the pictures code; the project runs it with
// its recording off.
using FinishedDownloadsProcessor = void (*)(CProject& project);

inline FinishedDownloadsProcessor& FinishedDownloadsProcessorSlot()
{
    static FinishedDownloadsProcessor processor = nullptr;
    return processor;
}

// Answers the processor installed before.
inline FinishedDownloadsProcessor SetFinishedDownloadsProcessor(
    FinishedDownloadsProcessor processor)
{
    const FinishedDownloadsProcessor old = FinishedDownloadsProcessorSlot();
    FinishedDownloadsProcessorSlot() = processor;
    return old;
}

}  // namespace ywx
