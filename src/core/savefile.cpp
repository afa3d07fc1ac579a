#include "core/savefile.h"

#include "core/internal/inplacehook.h"
#include "core/log.h"
#include "core/messagestrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace {

QString cleanFolder(const QString &folder)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

// Made absolute against the working folder: a relative mod folder (".", "mods") and the
// absolute folders made from it must compare alike.
QString absoluteFolder(const QString &folder)
{
    const QString clean = cleanFolder(folder);
    return clean.isEmpty() ? QString() : QDir::cleanPath(QDir(clean).absolutePath());
}

bool fail(const QString &reason, QString *error)
{
    logLine(reason, Warning);
    if (error) {
        *error = reason;
    }
    return false;
}

QString failureLine(const SaveFailure &failure)
{
    return (failure.openFailed ? QStringLiteral("Failed to open file for writing: ")
                               : QStringLiteral("Failed to write file: "))
           + fileAndReason(failure.file, failure.reason);
}

internal::InPlaceHook &inPlaceHook()
{
    static internal::InPlaceHook hook;
    return hook;
}

// Runs one step of an in-place save, unless the test hook fails or stops it. The step
// answers an empty text when done, else its reason; *stopped tells a stop from a failure.
template <typename Step>
bool runStep(internal::InPlaceStep step, QString &reason, bool *stopped, Step &&work)
{
    const internal::InPlaceAction action =
        inPlaceHook() ? inPlaceHook()(step) : internal::InPlaceAction::Run;
    if (action == internal::InPlaceAction::Stop) {
        *stopped = true;
        reason = QStringLiteral("Stopped before step %1").arg(int(step));
        return false;
    }
    reason = action == internal::InPlaceAction::Fail ? QString::fromLocal8Bit(std::strerror(EIO))
                                                     : work();
    return reason.isEmpty();
}

// From the start. A short write is tried again, so that a full disk shows as an error with
// its reason.
QString writeFromStart(QFile &file, const QByteArray &bytes)
{
    if (!file.seek(0)) {
        return file.errorString();
    }
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            return file.errorString();
        }
        done += written;
    }
    return QString();
}

QString syncFile(QFile &file)
{
    return ::fsync(file.handle()) == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errno));
}

QString cutAndSync(QFile &file, qint64 size)
{
    return file.resize(size) ? syncFile(file) : file.errorString();
}

// Writes over the file's own bytes, so that blocks it already holds are reused; when the
// new bytes do not all reach the disk, the old ones go back into the same blocks.
// A shorter text is padded with blanks to the old length and synced before the cut, so
// that a kill at any moment leaves one whole text: no tail of the old one after it.
bool saveInPlace(const QString &path, const QByteArray &bytes, SaveFailure &failure)
{
    using internal::InPlaceStep;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        failure.reason = file.errorString();
        return false;
    }
    const QString asideReason = failure.reason;
    failure.openFailed = false;
    bool stopped = false;

    // Without the old bytes nothing could be put back, so nothing is written.
    QByteArray old;
    if (!runStep(InPlaceStep::ReadOld, failure.reason, &stopped, [&] {
            old = file.readAll();
            return file.error() == QFileDevice::NoError && old.size() == file.size()
                       ? QString()
                       : file.errorString();
        })) {
        return false;
    }
    QByteArray padded = bytes;
    if (padded.size() < old.size()) {
        padded.append(old.size() - padded.size(), ' ');
    }
    if (runStep(InPlaceStep::Write, failure.reason, &stopped,
                [&] { return writeFromStart(file, padded); })
        && runStep(InPlaceStep::Sync, failure.reason, &stopped, [&] { return syncFile(file); })) {
        // The new text is whole on the disk: a failed cut only leaves blanks after it.
        QString cutReason;
        if (!runStep(InPlaceStep::Cut, cutReason, &stopped,
                     [&] { return cutAndSync(file, bytes.size()); })) {
            if (stopped) {
                failure.reason = cutReason;
                return false;
            }
            logLine(QStringLiteral("Could not cut the blanks after the new text: ") + failure.file
                        + QStringLiteral(": ") + cutReason,
                    Warning);
        }
        logLine(QStringLiteral("Saved in place, as no file could be made beside it (") + asideReason
                    + QStringLiteral("): ") + failure.file,
                Info);
        return true;
    }
    if (stopped) {
        return false;
    }
    QString restoreReason;
    if (!runStep(InPlaceStep::Restore, restoreReason, &stopped,
                 [&] {
                     const QString written = writeFromStart(file, old);
                     return written.isEmpty() ? cutAndSync(file, old.size()) : written;
                 })
        && !stopped) {
        // Said in the reason, so that both the log and the user's box carry it.
        failure.reason += QStringLiteral(". ")
                          + QCoreApplication::translate(
                                "SaveFile", "The old contents could not be put back: %1 may be "
                                            "damaged.")
                                .arg(QFileInfo(path).fileName());
    }
    return false;
}

} // namespace

void internal::setInPlaceHook(InPlaceHook hook)
{
    inPlaceHook() = std::move(hook);
}

bool saveFileBytes(const QString &path, const QByteArray &bytes, SaveFailure *failure,
                   SaveMode mode)
{
    SaveFailure found;
    found.file = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        found.openFailed = true;
        found.reason = file.errorString();
        if (mode == SaveMode::AsideOrInPlace && QFileInfo(path).isFile()
            && saveInPlace(path, bytes, found)) {
            return true;
        }
    } else if (file.write(bytes) != bytes.size() || !file.flush()
               || file.error() != QFileDevice::NoError) {
        // QSaveFile buffers: a full disk shows only at the flush, and commit() would not say.
        found.reason = file.errorString();
        file.cancelWriting();
    } else if (!file.commit()) {
        found.reason = file.errorString();
    } else {
        return true;
    }
    logLine(failureLine(found), Warning);
    if (failure) {
        *failure = found;
    }
    return false;
}

bool saveFileBytes(const QString &path, const QByteArray &bytes, QString *error, bool *openFailed)
{
    SaveFailure failure;
    const bool saved = saveFileBytes(path, bytes, &failure);
    if (openFailed) {
        *openFailed = !saved && failure.openFailed;
    }
    if (error && !saved) {
        *error = failureLine(failure);
    }
    return saved;
}

QString fileAndReason(const QString &file, const QString &reason)
{
    return file + QStringLiteral(": ") + reason;
}

QString saveFailureText(const SaveFailure &failure)
{
    return (failure.openFailed
                ? QCoreApplication::translate("SaveFile", "Failed to open file for writing: ")
                : QCoreApplication::translate("SaveFile", "Failed to write file: "))
           + fileAndReason(failure.file, failure.reason);
}

bool isInsideFolder(const QString &folder, const QString &path)
{
    const QString root = absoluteFolder(folder);
    if (root.isEmpty()) {
        return false;
    }
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    const QString target = absoluteFolder(path);
    return target.size() > prefix.size() && target.startsWith(prefix);
}

QString targetInsideFolder(const QString &folder, const QString &relative)
{
    QString game = QDir::fromNativeSeparators(relative);
    game.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (game.isEmpty() || game.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(game)) {
        return QString();
    }
    const QString root = cleanFolder(folder);
    if (root.isEmpty()) {
        return QString();
    }
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + game);
    return isInsideFolder(root, target) ? target : QString();
}

bool modFolderMissing(const QString &modPath)
{
    return modPath.isEmpty() || !QFileInfo(modPath).isDir();
}

bool makeFolderInside(const QString &root, const QString &folder, QString *error)
{
    const QString name = QDir::toNativeSeparators(folder);
    const bool isRoot = !root.isEmpty() && absoluteFolder(root) == absoluteFolder(folder);
    if (!isRoot && !isInsideFolder(root, folder)) {
        return fail(QStringLiteral("Refusing to create a folder outside the mod folder: ") + name,
                    error);
    }
    // mkpath would make the mod folder's missing parents too: above the mod folder.
    if (modFolderMissing(root)) {
        logLine(QStringLiteral("The mod folder does not exist: ") + QDir::toNativeSeparators(root),
                Warning);
        if (error) {
            const MessageStrings *strings = MessageStrings::instance();
            *error =
                strings
                    ? strings->selectModFolder
                    : QObject::tr("You must select a mod folder in the application preferences.");
        }
        return false;
    }
    // QDir::mkpath keeps the system's reason to itself.
    std::error_code code;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), code);
    if (code || !QFileInfo(folder).isDir()) {
        const QString reason = code ? QString::fromLocal8Bit(code.message().c_str())
                                    : QString::fromLocal8Bit(std::strerror(ENOTDIR));
        logLine(QStringLiteral("Failed to create directory: ") + fileAndReason(name, reason),
                Warning);
        if (error) {
            const MessageStrings *strings = MessageStrings::instance();
            *error = (strings ? strings->createDirectoryFailed
                              : QObject::tr("Failed to create directory"))
                     + QStringLiteral(": ") + fileAndReason(name, reason);
        }
        return false;
    }
    return true;
}
