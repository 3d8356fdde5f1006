#include "platform/HeapPages.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace qvplatform {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugeHeap = "glibc.malloc.hugetlb=1";

// "[madvise]" is the one mode in which malloc's request makes a difference: "[always]" gives
// huge pages without it and "[never]" refuses them.
bool KernelGivesHugePagesOnRequest()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(file, modes);
    return modes.find("[madvise]") != std::string::npos;
}

bool SanitizedBuild()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace

void UseHugeHeapPages(char** argv)
{
#if defined(__GLIBC__)
    if (SanitizedBuild() || argv == nullptr || argv[0] == nullptr) {
        return;
    }
    const char* current = std::getenv(kTunables);
    // Set already (by us, before the exec, or by whoever started the program): never loop.
    if (current != nullptr && std::strstr(current, "glibc.malloc.hugetlb") != nullptr) {
        return;
    }
    if (!KernelGivesHugePagesOnRequest()) {
        return;
    }
    std::string value = kHugeHeap;
    if (current != nullptr && *current != '\0') {
        value = std::string(current) + ":" + kHugeHeap;
    }
    if (setenv(kTunables, value.c_str(), 1) != 0) {
        return;
    }
    execv("/proc/self/exe", argv);
    // Not run again: go on with the heap as it is, and leave the environment as it was.
    if (current != nullptr) {
        setenv(kTunables, current, 1);
    } else {
        unsetenv(kTunables);
    }
#else
    (void)argv;
#endif
}

}  // namespace qvplatform
