#include <gtest/gtest.h>

#include <QApplication>

namespace {

// The bars' widgets need an application object before the first test makes one.
class CToolbarTestAppEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QApplication::instance() != nullptr) {
            return;
        }
        static int argc = 1;
        static char name[] = "qv-toolbar-tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};

[[maybe_unused]] ::testing::Environment* const kToolbarTestApp =
    ::testing::AddGlobalTestEnvironment(new CToolbarTestAppEnvironment);

}  // namespace
