#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace qvplatform {

// The lock that every running copy of the program of one user holds while it reads a chart or
// template file for a preview: a lock file in the user's runtime folder, so that no other user
// can take or break it.
class CTemplateLock {
public:
    // The lock file of the current user; a test may name another.
    explicit CTemplateLock(const QString& path = DefaultPath());
    ~CTemplateLock();
    CTemplateLock(const CTemplateLock&) = delete;
    CTemplateLock& operator=(const CTemplateLock&) = delete;

    // Waits at most the time given (milliseconds; a negative time waits as long as it takes);
    // false when the wait ran out or the lock file cannot be made.
    bool Lock(int timeoutMs);
    void Unlock();
    bool IsLocked() const;

    static QString DefaultPath();

private:
    std::unique_ptr<QLockFile> m_file;
};

// Holds the lock for a scope; Locked tells whether it was taken.
class CTemplateLockScope {
public:
    CTemplateLockScope(CTemplateLock* lock, int timeoutMs)
        : m_lock(lock), m_locked(lock && lock->Lock(timeoutMs))
    {
    }
    ~CTemplateLockScope()
    {
        if (m_locked) {
            m_lock->Unlock();
        }
    }
    CTemplateLockScope(const CTemplateLockScope&) = delete;
    CTemplateLockScope& operator=(const CTemplateLockScope&) = delete;
    bool Locked() const { return m_locked; }

private:
    CTemplateLock* m_lock;
    bool m_locked;
};

}  // namespace qvplatform
