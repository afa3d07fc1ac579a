#pragma once

#include <QByteArray>
#include <QString>

// Every file the program writes for the user goes through saveFileBytes(), and every
// file or folder it makes in the mod folder passes targetInsideFolder() first.

// Why a save failed, for the caller's message.
struct SaveFailure
{
    QString file;            // the target, native separators
    QString reason;          // the system's words, e.g. "No space left on device"
    bool openFailed = false; // the file could not even be opened: nothing was written
};

// Where a save may write when the folder refuses the file written aside.
enum class SaveMode {
    Aside,
    // Also writes into the existing file itself when its folder cannot take another
    // file (no write permission, no free inode), and logs that it did. The old bytes
    // are read first (nothing is written when they cannot be) and put back when the new
    // ones do not all reach the disk; when even that fails, the reason says the file
    // may be damaged. A shorter text is padded with blanks until it is synced, then
    // cut, so the bytes must be a text that trailing blanks leave valid (XML). For the
    // program's own files only: a user's file is better refused than written over.
    AsideOrInPlace,
};

// Writes bytes to path so that the old file keeps its bytes unless every new byte has
// reached the disk: written aside through QSaveFile, each byte and the flush checked,
// then renamed over path. QSaveFile::commit() alone is not enough: on a full disk it
// can answer true after a failed write and leave an empty or cut file.
// On failure nothing but the old file (if any) is left at path, one Warning line naming
// the file and the reason is logged (callers log no second one), *failure (when given)
// is filled, and the answer is false. The folder of path must exist.
[[nodiscard]] bool saveFileBytes(const QString &path, const QByteArray &bytes, SaveFailure *failure,
                                 SaveMode mode = SaveMode::Aside);

// The same; *error (when given) gets the logged line, *openFailed (when given)
// whether the file could not even be opened.
[[nodiscard]] bool saveFileBytes(const QString &path, const QByteArray &bytes,
                                 QString *error = nullptr, bool *openFailed = nullptr);

// "<file>: <reason>", the one way every failure text and line names what failed and why.
[[nodiscard]] QString fileAndReason(const QString &file, const QString &reason);

// The user's text for a failed save: "Failed to open file for writing: <file>: <reason>"
// when it could not be opened, else "Failed to write file: <file>: <reason>".
[[nodiscard]] QString saveFailureText(const SaveFailure &failure);

// The cleaned target of relative below folder, with '/' separators, or an empty string
// when the folder is empty, relative is empty or absolute, or the cleaned target does
// not lie inside the cleaned folder (".." climbing out of it). Game paths may use '\'.
// A relative folder gives a target relative to the same working folder.
// Links are not resolved: a link the user made inside the folder is the user's choice.
[[nodiscard]] QString targetInsideFolder(const QString &folder, const QString &relative);

// Whether path lies inside folder (the folder itself excluded), both made absolute
// against the working folder and cleaned, so a relative folder and the absolute paths
// made from it compare alike.
[[nodiscard]] bool isInsideFolder(const QString &folder, const QString &path);

// Whether the mod folder is unset or names no existing folder: either way the user is
// asked to select one, and nothing is made in its place.
[[nodiscard]] bool modFolderMissing(const QString &modPath);

// Makes folder and its missing parents up to root, when folder is root or lies inside
// it and root exists. False, with a Warning line, when folder lies outside (the reason
// in *error), when root does not exist (*error gets the text that asks the user to
// select a mod folder: nothing is made above it) or when folder cannot be made (*error
// gets the user's text with the folder and the system's reason).
[[nodiscard]] bool makeFolderInside(const QString &root, const QString &folder,
                                    QString *error = nullptr);
