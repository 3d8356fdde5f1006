#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/io/BoundedFileRead.h"

namespace {

// A file is read whole when it holds no more than the limit, and refused (nothing handed out)
// when it holds more; an empty file is read as empty.
TEST(BoundedFileRead, ReadsWithinTheLimitAndRefusesPastIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct SCase {
        QByteArray content;
        int64_t limit;
        bool ok;
    };
    const SCase cases[] = {
        {"abcdef", 6, true}, {"abcdef", 100, true}, {"abcdef", 5, false}, {"", 0, true}};
    for (const SCase& c : cases) {
        const QString path = dir.filePath(QStringLiteral("f.bin"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        out.close();
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes("left over");
        EXPECT_EQ(qvplatform::ReadWholeFileWithin(in, c.limit, bytes), c.ok) << c.limit;
        EXPECT_EQ(bytes, c.ok ? c.content : QByteArray()) << c.limit;
    }
}

}  // namespace
