#pragma once

// A folder that takes no new file, even from root: its write bits are cleared and, for
// the guard's life, the calling thread drops CAP_DAC_OVERRIDE, so that root meets the
// permission checks a user meets. Files inside keep their own bits, so an existing
// writable file stays writable. Elsewhere (no capabilities to drop) the bits alone do.
// The bits and the capability come back when the guard goes.

#include <QFile>
#include <QString>
#include <QtTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder)
        : mFolder(folder)
        , mPermissions(QFile::permissions(folder))
    {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        mHeader.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &mHeader, mSaved) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2] = {mSaved[0], mSaved[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        mLowered = ::syscall(SYS_capset, &mHeader, lowered) == 0;
    }

    ~ReadOnlyFolder()
    {
        if (mLowered) {
            ::syscall(SYS_capset, &mHeader, mSaved);
        }
        QFile::setPermissions(mFolder, mPermissions);
    }

    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Whether a new file in the folder is refused (what the test needs).
    bool refusesNewFiles() const
    {
        QFile probe(mFolder + QStringLiteral("/.probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            return false;
        }
        return true;
    }

private:
    QString mFolder;
    QFile::Permissions mPermissions;
    __user_cap_header_struct mHeader {};
    __user_cap_data_struct mSaved[2] {};
    bool mLowered = false;
};

#define HULLSCOPE_REQUIRE_READ_ONLY(folder)                                                        \
    do {                                                                                           \
        if (!(folder).refusesNewFiles()) {                                                         \
            QSKIP("Cannot make a folder that refuses new files here");                             \
        }                                                                                          \
    } while (false)
