// The checked save helper and the one containment rule for the mod folder.

#include "core/internal/inplacehook.h"
#include "core/log.h"
#include "core/savefile.h"

#include "support/fulldisk.h"
#include "support/readonlyfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using internal::InPlaceAction;
using internal::InPlaceStep;

namespace {

// A file that cannot be opened reads as "<missing>", so the comparison fails and shows why.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The log writes to ../data from the current folder.
        QVERIFY(QDir(mRoot.path()).mkpath(QStringLiteral("bin_x64")));
        // The working folder becomes mRoot/bin_x64, so the log's ../data folder lies inside the
        // temporary folder.
        QVERIFY(QDir::setCurrent(mRoot.path() + QStringLiteral("/bin_x64")));
        // The Log is made after the folder change and is reached through Log::instance until
        // cleanupTestCase deletes it.
        new Log();
    }
    void cleanupTestCase() { delete Log::instance(); }
    // Clears the in-place hook after each test, so a hook set by inPlaceSteps reaches no later
    // test.
    void cleanup() { internal::setInPlaceHook({}); }

    void targetInsideFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");
        // The expected value is the joined path with forward slashes. It is empty when the
        // relative part leaves the folder, lands on the folder itself, is absolute, or when either
        // input is empty.
        QTest::newRow("plain") << "/m/mod"
                               << "vehicles/a/b.dds"
                               << "/m/mod/vehicles/a/b.dds";
        QTest::newRow("backslashes") << "/m/mod/"
                                     << "vehicles\\a\\b.dds"
                                     << "/m/mod/vehicles/a/b.dds";
        QTest::newRow("dot-dot inside") << "/m/mod"
                                        << "a/../b"
                                        << "/m/mod/b";
        QTest::newRow("climbs out") << "/m/mod"
                                    << "../../escape/x"
                                    << "";
        // "/m/mod2" starts with the text "/m/mod" but is a sibling, so containment must compare
        // whole path parts, not a string prefix.
        QTest::newRow("sibling with the prefix") << "/m/mod"
                                                 << "../mod2/x"
                                                 << "";
        // "a/.." resolves to the folder itself, which does not count as inside it.
        QTest::newRow("the folder itself") << "/m/mod"
                                           << "a/.."
                                           << "";
        QTest::newRow("absolute") << "/m/mod"
                                  << "/etc/passwd"
                                  << "";
        QTest::newRow("no relative") << "/m/mod"
                                     << ""
                                     << "";
        QTest::newRow("no folder") << ""
                                   << "vehicles/a"
                                   << "";
        // A hand-edited ModPath relative to the program's folder.
        QTest::newRow("dot folder") << "."
                                    << "vehicles/a"
                                    << "vehicles/a";
        QTest::newRow("dot folder, climbs out") << "."
                                                << "../a"
                                                << "";
    }
    void targetInsideFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        QCOMPARE(::targetInsideFolder(folder, relative), expected);
        // Absolute rows are skipped here: joining "/m/mod" and "/etc/passwd" gives
        // "/m/mod//etc/passwd", which does lie inside the folder.
        if (!relative.startsWith(QLatin1Char('/'))) {
            // isInsideFolder must agree with targetInsideFolder: a joined path is inside exactly
            // when a target was returned. For example, "" plus "/vehicles/a" is not inside "".
            QCOMPARE(isInsideFolder(folder, folder + QStringLiteral("/") + relative),
                     !expected.isEmpty());
        }
    }

    // A relative folder and the absolute paths made from it compare alike.
    void isInsideFolderMixesForms_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path"); // "@" is the working folder
        QTest::addColumn<bool>("inside");
        QTest::newRow("relative in absolute") << "mods"
                                              << "@/mods/a" << true;
        // Given as "." and as the absolute working folder, the folder still does not count as
        // inside itself.
        QTest::newRow("dot is not inside itself") << "."
                                                  << "@" << false;
        QTest::newRow("absolute in relative") << "@/mods"
                                              << "mods/a/../b" << true;
        QTest::newRow("relative sibling") << "mods"
                                          << "@/mods2/a" << false;
    }
    void isInsideFolderMixesForms()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(bool, inside);
        // "@" becomes the working folder, which is mRoot/bin_x64 after initTestCase.
        folder.replace(QLatin1Char('@'), QDir::currentPath());
        path.replace(QLatin1Char('@'), QDir::currentPath());
        QCOMPARE(isInsideFolder(folder, path), inside);
    }

    // A mod folder that is gone is not made again, nor are its parents.
    void makeFolderNeedsTheModFolder()
    {
        const QString mod = mRoot.path() + QStringLiteral("/gone/mod");
        // Both a subfolder and the missing mod folder itself are refused with the same text for
        // the user.
        for (const QString &folder : {mod + QStringLiteral("/a"), mod}) {
            QString error;
            QVERIFY(!makeFolderInside(mod, folder, &error));
            QCOMPARE(error, QStringLiteral(
                                "You must select a mod folder in the application preferences."));
        }
        QVERIFY(!QFileInfo::exists(mRoot.path() + QStringLiteral("/gone")));
        // The warning names the missing folder with native separators.
        QVERIFY(Log::instance()->text(Warning).contains(
            QStringLiteral("The mod folder does not exist: ") + QDir::toNativeSeparators(mod)));
    }

    void makeFolderRefusesOutsideAndMakesInside()
    {
        const QString mod = mRoot.path() + QStringLiteral("/mod");
        QVERIFY(QDir().mkpath(mod));
        QString error;
        // The ".." in the target climbs out of the mod folder, so the call is refused and logged,
        // and nothing is made.
        QVERIFY(!makeFolderInside(mod, mod + QStringLiteral("/../escape/x"), &error));
        QVERIFY(error.contains(QStringLiteral("outside the mod folder")));
        QVERIFY(!QFileInfo::exists(mRoot.path() + QStringLiteral("/escape")));
        QVERIFY(Log::instance()->text(Warning).contains(QStringLiteral("escape")));
        QVERIFY(makeFolderInside(mod, mod + QStringLiteral("/a/b")));
        QVERIFY(QFileInfo(mod + QStringLiteral("/a/b")).isDir());
        // Asking for the mod folder itself, which exists, counts as success.
        QVERIFY(makeFolderInside(mod, mod));
    }

    // The user's text names the folder that could not be made and the system's reason.
    void makeFolderSaysWhy_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only mod folder") << "read-only"
                                              << "Permission denied";
        QTest::newRow("a file where a folder goes") << "file"
                                                    << "Not a directory";
        QTest::newRow("a file in the way above") << "file above"
                                                 << "Not a directory";
        QTest::newRow("no inode left") << "inodes"
                                       << "No space left on device";
    }
    void makeFolderSaysWhy()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        const QString mod = mRoot.path() + QStringLiteral("/why");
        // Removes what an earlier row left, so each row starts from an empty folder.
        QDir(mod).removeRecursively();
        QVERIFY(QDir().mkpath(mod));
        // The root folder and one more take every inode.
        FullDisk disk(mod, 64, obstacle == QLatin1String("inodes") ? 2 : 0);
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        const QString file = mod + QStringLiteral("/a");
        QString folder = file + QStringLiteral("/b");
        // Both "file" rows put a file at mod/a. For "file" the target is that file's own path; for
        // "file above" the target mod/a/b lies beneath it.
        if (obstacle.startsWith(QLatin1String("file"))) {
            QVERIFY(saveFileBytes(file, "in the way"));
            if (obstacle == QLatin1String("file")) {
                folder = file;
            }
        } else if (obstacle == QLatin1String("inodes")) {
            // This file takes the last inode, so making the folder finds none left.
            QVERIFY(saveFileBytes(mod + QStringLiteral("/last"), "the last inode"));
        }
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (obstacle == QLatin1String("read-only")) {
            readOnly = std::make_unique<ReadOnlyFolder>(mod);
            HULLSCOPE_REQUIRE_READ_ONLY(*readOnly);
        }
        QString error;
        const bool made = makeFolderInside(mod, folder, &error);
        readOnly.reset();
        QVERIFY(!made);
        // The expected text has the form "Failed to create directory: <native path>: <reason>".
        // The user's error and the warning log must both hold it.
        const QString text = QStringLiteral("Failed to create directory: ")
                             + QDir::toNativeSeparators(folder) + QStringLiteral(": ") + reason;
        QCOMPARE(error, text);
        QVERIFY(Log::instance()->text(Warning).contains(text));
    }

    void saveReplacesTheFile()
    {
        const QString path = mRoot.path() + QStringLiteral("/ok.txt");
        QVERIFY(saveFileBytes(path, "first"));
        // The second save replaces the first content rather than adding to it.
        QVERIFY(saveFileBytes(path, "second"));
        QCOMPARE(readAll(path), QByteArray("second"));
    }

    // Below Qt's write buffer and above it: commit() alone answers true for both.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("fits the buffer") << 2000;
        QTest::newRow("longer than the buffer") << 40000;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, size);
        const QString folder = mRoot.path() + QStringLiteral("/full");
        FullDisk disk(folder);
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        const QString path = folder + QStringLiteral("/a.visual");
        // The old copy is saved before the disk is filled, so there is a file for the failed save
        // to keep.
        QVERIFY(saveFileBytes(path, "old copy"));
        disk.fill();

        QString error;
        QVERIFY(!saveFileBytes(path, QByteArray(size, 'x'), &error));
        QVERIFY2(error.contains(QStringLiteral("a.visual")), qPrintable(error));
        QCOMPARE(readAll(path), QByteArray("old copy"));
        // Hidden files are counted, and only two are left, a.visual and the filler, so the failed
        // save left no file of its own behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QVERIFY(Log::instance()->text(Warning).contains(path));

        // What the user is told, and the one log line of each failure.
        const QString line = QStringLiteral("Failed to write file: ") + path
                             + QStringLiteral(": No space left on device");
        // Counting before the call lets the check prove this failure logs its line exactly once.
        const int before = Log::instance()->text(Warning).count(line);
        SaveFailure failure;
        QVERIFY(!saveFileBytes(path, QByteArray(size, 'x'), &failure));
        QCOMPARE(failure.file, path);
        QCOMPARE(failure.reason, QStringLiteral("No space left on device"));
        // The open succeeded and the write is what failed, so openFailed stays false.
        QVERIFY(!failure.openFailed);
        QCOMPARE(saveFailureText(failure), line);
        QCOMPARE(Log::instance()->text(Warning).count(line), before + 1);
        QCOMPARE(readAll(path), QByteArray("old copy"));
    }

    // Where the folder takes no new file, only the program's own files are written in
    // place, over the blocks the old file holds; what does not fit leaves the old bytes.
    void inPlaceOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<bool>("noInode"); // else the folder is read-only
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("text"); // the user's text, with <file> for the file
        const QString refused = QStringLiteral("Failed to open file for writing: <file>: ");
        const QString noSpace =
            QStringLiteral("Failed to write file: <file>: No space left on device");
        // With Aside only, the read-only folder refuses the new file, and the open fails with
        // Permission denied.
        QTest::newRow("read-only, aside") << false << false << false << 10 << 20 << false
                                          << refused + QStringLiteral("Permission denied");
        // In place, 9000 bytes replace 10, since only the folder is read-only and the file itself
        // can still be written; the next row writes 10 bytes over 9000.
        QTest::newRow("read-only, in place") << true << false << false << 10 << 9000 << true << "";
        QTest::newRow("read-only, in place, shorter")
            << true << false << false << 9000 << 10 << true << "";
        // Without a free inode, opening a new file beside the old one fails with No space left on
        // device.
        QTest::newRow("no inode, aside") << false << true << false << 10 << 20 << false
                                         << refused + QStringLiteral("No space left on device");
        QTest::newRow("no inode, in place") << true << true << false << 10 << 20 << true << "";
        // The old file holds one page of the full disk.
        QTest::newRow("full, in place, the old page")
            << true << false << true << 10 << 4096 << true << "";
        // 4097 bytes need a second page on the full disk, so the save fails and the old 10 bytes
        // stay whole.
        QTest::newRow("full, in place, a byte more")
            << true << false << true << 10 << 4097 << false << noSpace;
    }
    void inPlaceOnlyWhenAsked()
    {
        QFETCH(bool, inPlace);
        QFETCH(bool, noInode);
        QFETCH(bool, full);
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        QFETCH(bool, saved);
        QFETCH(QString, text);
        const QString folder = mRoot.path() + QStringLiteral("/own");
        // The root folder, the old file and, when full, the filler take every inode.
        FullDisk disk(folder, 64, noInode ? 2 : 0);
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        const QString path = folder + QStringLiteral("/settings.cfg");
        const QByteArray old(oldSize, 'o');
        QVERIFY(saveFileBytes(path, old));
        if (full) {
            disk.fill();
        }
        std::unique_ptr<ReadOnlyFolder> readOnly;
        // Every row that is not about inodes makes the folder read-only instead.
        if (!noInode) {
            readOnly = std::make_unique<ReadOnlyFolder>(folder);
            HULLSCOPE_REQUIRE_READ_ONLY(*readOnly);
        }
        const QByteArray bytes(newSize, 'n');
        SaveFailure failure;
        const bool answer = saveFileBytes(path, bytes, &failure,
                                          inPlace ? SaveMode::AsideOrInPlace : SaveMode::Aside);
        readOnly.reset();
        QCOMPARE(answer, saved);
        // A failed save leaves the old bytes whole; a successful one leaves exactly the new bytes.
        QCOMPARE(readAll(path), saved ? bytes : old);
        if (!saved) {
            QCOMPARE(saveFailureText(failure), QString(text).replace("<file>", path));
        }
        // Besides the filler, only settings.cfg may remain, whichever path was taken; no side file
        // is left behind.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral(".filler"));
        QCOMPARE(left, QStringList {QStringLiteral("settings.cfg")});
    }

    // Stopped before a step as by a kill, the file holds one whole text: the old one, or
    // the new one with blanks up to the old length until the cut. A failed step leaves the
    // old text, unless that cannot be put back, which is said; a failed cut leaves the new
    // text with its blanks, which still counts as saved.
    void inPlaceSteps_data()
    {
        QTest::addColumn<int>("newSize");    // the old text has 100 bytes
        QTest::addColumn<int>("stopBefore"); // an InPlaceStep, -1 for none
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QString>("line"); // logged, <file> for the file; empty: not checked
        const QByteArray old(100, 'o');
        const QString inPlace = QStringLiteral(
            "[ Info ] Saved in place, as no file could be made beside it (Permission denied): "
            "<file>");
        // The new text is 99, 100 and 101 bytes long, shorter than, equal to and longer than the
        // old 100. For 99, padded is 99 'n' bytes then one blank.
        for (const int size : {99, 100, 101}) {
            const QByteArray padded = QByteArray(size, 'n') + QByteArray(100 - size, ' ');
            const QByteArray name = QByteArray::number(size) + " bytes, ";
            // Stopped before the write, the file still holds the old text.
            QTest::newRow(name + "before the write")
                << size << int(InPlaceStep::Write) << QList<int>() << old << "";
            // Once the write has run, stopping before the sync or the cut leaves the new text
            // padded with blanks to the old length.
            QTest::newRow(name + "before the sync")
                << size << int(InPlaceStep::Sync) << QList<int>() << padded << "";
            QTest::newRow(name + "before the cut")
                << size << int(InPlaceStep::Cut) << QList<int>() << padded << "";
            // A finished save leaves the exact new text and logs the Info line saying it was saved
            // in place.
            QTest::newRow(name + "done")
                << size << -1 << QList<int>() << QByteArray(size, 'n') << inPlace;
        }
        const QString failed =
            QStringLiteral("[ Warning ] Failed to write file: <file>: Input/output error");
        const QByteArray padded = QByteArray(90, 'n') + QByteArray(10, ' ');
        // Builds a list holding just one failing step.
        const auto fail = [](InPlaceStep step) { return QList<int> {int(step)}; };
        QTest::newRow("the read fails") << 90 << -1 << fail(InPlaceStep::ReadOld) << old << failed;
        QTest::newRow("the write fails") << 90 << -1 << fail(InPlaceStep::Write) << old << failed;
        QTest::newRow("the sync fails") << 90 << -1 << fail(InPlaceStep::Sync) << old << failed;
        // When both the sync and the restore fail, the padded new text stays, and the warning adds
        // that the file may be damaged.
        QTest::newRow("the sync and the restore fail")
            << 90 << -1 << (fail(InPlaceStep::Sync) << int(InPlaceStep::Restore)) << padded
            << failed + ". The old contents could not be put back: settings.cfg may be damaged.";
        // A failed cut still counts as saved; the padded text stays and its own warning is logged.
        QTest::newRow("the cut fails") << 90 << -1 << fail(InPlaceStep::Cut) << padded
                                       << "[ Warning ] Could not cut the blanks after the new "
                                          "text: <file>: Input/output error";
    }
    void inPlaceSteps()
    {
        QFETCH(int, newSize);
        QFETCH(int, stopBefore);
        QFETCH(QList<int>, failing);
        QFETCH(QByteArray, left);
        QFETCH(QString, line);
        const QString path = mRoot.path() + QStringLiteral("/inplace/settings.cfg");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(saveFileBytes(path, QByteArray(100, 'o')));
        // The read-only folder takes no new file beside the old one, so the save must take the
        // in-place path.
        ReadOnlyFolder folder(QFileInfo(path).path());
        HULLSCOPE_REQUIRE_READ_ONLY(folder);
        // The hook is asked before each step. A Stop for that step wins over a Fail; every other
        // step runs.
        internal::setInPlaceHook([&](InPlaceStep step) {
            return int(step) == stopBefore       ? InPlaceAction::Stop
                   : failing.contains(int(step)) ? InPlaceAction::Fail
                                                 : InPlaceAction::Run;
        });
        if (!line.isEmpty()) {
            // Each log line ends in "\r\n", so the count matches whole lines only.
            line = line.replace("<file>", path) + "\r\n";
        }
        // allText is used because the Info line of a finished save must be counted too.
        const int logged = Log::instance()->allText.count(line);
        SaveFailure failure;
        const bool saved =
            saveFileBytes(path, QByteArray(newSize, 'n'), &failure, SaveMode::AsideOrInPlace);
        // Saved only when no stop was asked for and no step failed other than the cut.
        QCOMPARE(saved,
                 stopBefore < 0 && (failing.isEmpty() || failing.contains(int(InPlaceStep::Cut))));
        QCOMPARE(readAll(path), left);
        if (!line.isEmpty()) {
            QCOMPARE(Log::instance()->allText.count(line), logged + 1);
        }
    }

private:
    // Holds the working folder, the log's data folder and every file the tests make.
    QTemporaryDir mRoot;
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "test_savefile.moc"
