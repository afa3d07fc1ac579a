/*
 * Exercises FileManager's lookup of game files against a throwaway game tree built for each test:
 * the mod folder, loose files under res, packages listed in data/resources.cfg in document order,
 * and packages added later, with names matched regardless of case and slash direction. Packages
 * are made with the external zip tool and checked byte for byte against unzip; some are patched or
 * cut to test corrupt central directories, size bounds and unsupported methods. Each test starts
 * Log in init, then FileManager and Settings through startServices, and cleanup deletes them in
 * reverse. Message boxes are recorded instead of shown, and log text is compared exactly per
 * level.
 */
#include "core/dialogs.h"
#include "core/fatalerror.h"
#include "core/filemanager.h"
#include "core/log.h"
#include "core/settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates missing parent folders first. Returns true only when the file opened and every byte was
// written; an empty array writes an empty file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

// An unreadable path yields an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text that deflates well, with a few random bytes so no two members are alike.
QByteArray memberBytes(int size, quint32 seed)
{
    // Seeded by the caller, so the same size and seed always give the same bytes; bytesEqualUnzip
    // seeds with the size itself.
    QRandomGenerator random(seed);
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        bytes += "<armor>" + QByteArray::number(random.bounded(1000)) + "</armor>\n";
    }
    // Whole lines may overshoot the size, so the result is cut back to exactly size bytes; a size
    // of 0 gives an empty array.
    bytes.truncate(size);
    return bytes;
}

// Runs Info-ZIP zip in the folder, so the members are stored under the given names.
bool zip(const QString &package, const QString &folder, const QStringList &options,
         const QStringList &members)
{
    // zip runs in the staging folder, so the package path's own folder is created here.
    QDir().mkpath(QFileInfo(package).path());
    QProcess process;
    process.setWorkingDirectory(folder);
    // -q quiets output and -X leaves out extra file attributes; callers' options, for example -0,
    // -9 or -Z bzip2, come before the package and member names.
    process.start(QStringLiteral("zip"), QStringList {QStringLiteral("-q"), QStringLiteral("-X")}
                                             + options + QStringList {package} + members);
    // Waits up to 60 seconds; a crash, timeout or non-zero exit all count as failure.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

QByteArray unzipMember(const QString &package, const QString &member)
{
    QProcess process;
    // -p writes the member to standard output; on failure the result is simply empty.
    process.start(QStringLiteral("unzip"), {QStringLiteral("-p"), package, member});
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// Overwrites a 32-bit field of the member's central-directory entry
// (20: compressed size, 24: uncompressed size).
bool patchCentralEntry(const QString &package, const QByteArray &member, int fieldOffset,
                       quint32 value)
{
    // Only the central directory is touched; the local header before the data keeps whatever sizes
    // zip wrote.
    QByteArray bytes = readAll(package);
    // Scans for each central directory signature in turn, resuming 4 bytes past the previous one.
    for (int at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        // A central entry has 46 fixed bytes before its name; a shorter tail means a truncated or
        // false match.
        if (bytes.size() - at < 46) {
            return false;
        }
        // The name length is a little-endian 16-bit field at offset 28, and the name follows the
        // fixed part.
        const int nameLength = quint8(bytes[at + 28]) | quint8(bytes[at + 29]) << 8;
        if (bytes.mid(at + 46, nameLength) == member) {
            // Writes the value little-endian, so 0x12345678 becomes 78 56 34 12 at fieldOffset.
            for (int i = 0; i < 4; ++i) {
                bytes[at + fieldOffset + i] = char((value >> (8 * i)) & 0xff);
            }
            return writeFile(package, bytes);
        }
    }
    // Also false when no entry carries the member's name; only the first matching entry is ever
    // patched.
    return false;
}

int openDescriptorCount()
{
    // Each entry of /proc/self/fd is one open descriptor of this process, so only the difference
    // between two counts is compared.
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// Notices a reader blocked in open() of a named pipe: a writer's non-blocking open
// succeeds only while a reader waits. It then opens and closes the write end, so
// the reader sees an empty file and the test fails instead of hanging.
class FifoWatch
{
public:
    // Captures the list by value, so the thread does not depend on the caller's list staying
    // alive.
    explicit FifoWatch(const QStringList &fifos)
        : mThread([this, fifos]() {
            // Polls every 20 ms until the destructor sets mStop.
            while (!mStop) {
                for (const QString &fifo : fifos) {
                    // POSIX makes a non-blocking write-only open of a FIFO fail when no reader has
                    // it open, so success means some reader is inside open().
                    const int fd =
                        ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        mReaderBlocked = true;
                        ::close(fd);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    // Stops and joins the thread before the atomics it reads are destroyed.
    ~FifoWatch()
    {
        mStop = true;
        mThread.join();
    }
    bool readerBlocked() const { return mReaderBlocked; }

private:
    // Declared before mThread, so both flags are initialised before the constructor starts the
    // thread that reads them.
    std::atomic<bool> mStop {false};
    std::atomic<bool> mReaderBlocked {false};
    std::thread mThread;
};

} // namespace

class TestFileManager : public QObject
{
    Q_OBJECT

private:
    // A fresh temporary tree per test, removed in cleanup after the working directory has been
    // moved off it.
    std::unique_ptr<QTemporaryDir> mRoot;
    QString mOldCurrent;
    // Requests the handler in init recorded, in order; tests count them to see whether a fatal box
    // would have appeared.
    QList<MessageBoxRequest> mBoxes;

    QString path(const QString &relative) const { return mRoot->filePath(relative); }
    QString game() const { return path(QStringLiteral("game")); }
    // Ends in a slash, so package names are appended directly.
    QString packages() const { return game() + QStringLiteral("/res/packages/"); }
    QString staging() const { return path(QStringLiteral("staging")); }

    // Writes the members below a fresh staging folder and zips them into the package.
    void makePackage(const QString &package, const QList<QPair<QString, QByteArray>> &members,
                     const QStringList &options = {})
    {
        // Clears what the previous package left behind, so each package is zipped from a fresh
        // folder.
        QDir(staging()).removeRecursively();
        QStringList names;
        for (const auto &member : members) {
            // QVERIFY here returns only from this helper; a failure still marks the test as
            // failed.
            QVERIFY(writeFile(staging() + QLatin1Char('/') + member.first, member.second));
            names.append(member.first);
        }
        QVERIFY(zip(package, staging(), options, names));
    }

    void writeResources(const QByteArray &xml)
    {
        QVERIFY(writeFile(path(QStringLiteral("data/resources.cfg")), xml));
    }

    // Settings naming the game and mod folders, then the two services in the
    // program's order, so the valid game path opens the packages at once.
    void startServices(const QString &gamePath, const QString &modPath)
    {
        // The folders are inserted into the XML without escaping, which works for the temporary
        // paths used here.
        QByteArray xml = "<Settings><Version>1</Version><Paths><BrastelPath>" + gamePath.toUtf8()
                         + "</BrastelPath><ModPath>" + modPath.toUtf8()
                         + "</ModPath></Paths></Settings>";
        QVERIFY(writeFile(path(QStringLiteral("data/settings.cfg")), xml));
        // Pointers are not kept: the objects are reached through instance() and deleted in
        // cleanup. FileManager comes first, so Settings finds it when the valid game path makes it
        // open the packages.
        new FileManager();
        new Settings();
    }

    QStringList openPackageNames() const
    {
        QStringList names;
        // Lists the file names of the open package files in the order they were opened.
        for (QFile *file : FileManager::instance()->archiveFiles) {
            names.append(QFileInfo(file->fileName()).fileName());
        }
        return names;
    }

    static QByteArray contentOf(QBuffer *buffer)
    {
        // Takes ownership, so every buffer FileManager returns is deleted even when the test
        // compares only the marker text.
        std::unique_ptr<QBuffer> owned(buffer);
        if (!buffer) {
            return "<null>";
        }
        // Exactly read-only, not write or read-write, and positioned at the start; any other state
        // returns a marker string that QCOMPARE shows.
        if (!buffer->isOpen() || (buffer->openMode() & QIODevice::ReadWrite) != QIODevice::ReadOnly
            || buffer->pos() != 0) {
            return "<not open for reading>";
        }
        return buffer->readAll();
    }

private slots:
    void init()
    {
        mRoot = std::make_unique<QTemporaryDir>();
        QVERIFY(mRoot->isValid());
        // The working directory becomes bin_x64, so relative names in the tests resolve against
        // it.
        QVERIFY(QDir().mkpath(path(QStringLiteral("bin_x64"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("data"))));
        // A game folder needs this file; the "invalid" folder in emptyOrInvalidRootsAreNotProbed
        // lacks it and is rejected.
        QVERIFY(writeFile(game() + QStringLiteral("/Brastel.exe"), "MZ"));
        QVERIFY(QDir().mkpath(packages()));
        QVERIFY(QDir().mkpath(path(QStringLiteral("mod"))));
        mOldCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(path(QStringLiteral("bin_x64"))));
        mBoxes.clear();
        // Records every box and answers Ok at once, so no test waits on a dialog.
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            mBoxes.append(request);
            return int(QMessageBox::Ok);
        });
        // Log comes first, so the other services' messages are captured and can be compared per
        // level.
        new Log();
    }

    void cleanup()
    {
        // Deletion runs in reverse order of creation, with Log last so it outlives anything that
        // logs while being torn down.
        delete Settings::instance();
        delete FileManager::instance();
        delete Log::instance();
        setMessageBoxHandler({});
        // Clears the fatal-error flag so fatalErrorPending starts false in the next test.
        resetFatalErrorState();
        // The working directory is restored before the temporary tree is removed.
        QDir::setCurrent(mOldCurrent);
        mRoot.reset();
    }

    void firstHitWins_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        // all.txt exists in mod, loose res and first.pkg, and the mod copy wins; nomod.txt lacks a
        // mod copy, so loose res wins over first.pkg.
        QTest::newRow("mod before everything") << "all.txt" << QByteArray("mod");
        QTest::newRow("loose res before packages") << "nomod.txt" << QByteArray("res");
        // packed.txt is in all three packages: the first listed wins over second.pkg, and both
        // listed packages win over hangar.pkg, which is added afterwards.
        QTest::newRow("first listed package") << "packed.txt" << QByteArray("first");
        QTest::newRow("later package") << "second.txt" << QByteArray("second");
        QTest::newRow("hangar package last") << "hangar.txt" << QByteArray("hangar");
        QTest::newRow("nested member") << "a/b/c/deep.txt" << QByteArray("deep");
        // The lookup name uses backslashes and capitals, while the member is stored as
        // vehicles/german/tank.xml.
        QTest::newRow("backslashes and capitals")
            << "Vehicles\\German\\Tank.XML" << QByteArray("tank");
        QTest::newRow("upper-case member") << "textures/camo.dds" << QByteArray("camo");
        // Windows tools store members under names with backslashes.
        QTest::newRow("member stored with backslashes")
            << "vehicles/windows/hull.xml" << QByteArray("windows");
        QTest::newRow("loose name in any case")
            << "Vehicles\\German\\LOOSE.xml" << QByteArray("loose");
        QTest::newRow("mod name in any case") << "SCRIPTS/Mod_Only.TXT" << QByteArray("modonly");
        // Every letter from A to Z, each way round.
        QTest::newRow("member in lower case")
            << "ABCDEFGHIJKLMNOPQRSTUVWXYZ.TXT" << QByteArray("lower");
        QTest::newRow("member in upper case")
            << "abcdefghijklmnopqrstuvwxyz/az.txt" << QByteArray("upper");
        // Found nowhere: a null buffer and exactly one warning naming the file as requested.
        QTest::newRow("nowhere") << "missing.txt" << QByteArray("<null>");
    }

    void firstHitWins()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);

        QVERIFY(writeFile(path("mod/all.txt"), "mod"));
        QVERIFY(writeFile(path("mod/scripts/mod_only.txt"), "modonly"));
        QVERIFY(writeFile(game() + "/res/all.txt", "res"));
        QVERIFY(writeFile(game() + "/res/nomod.txt", "res"));
        QVERIFY(writeFile(game() + "/res/vehicles/german/loose.xml", "loose"));
        makePackage(packages() + "first.pkg", {{"all.txt", "first"},
                                               {"nomod.txt", "first"},
                                               {"packed.txt", "first"},
                                               {"a/b/c/deep.txt", "deep"},
                                               {"vehicles/german/tank.xml", "tank"},
                                               {"abcdefghijklmnopqrstuvwxyz.txt", "lower"}});
        makePackage(packages() + "second.pkg", {{"packed.txt", "second"},
                                                {"second.txt", "second"},
                                                {"TEXTURES/CAMO.DDS", "camo"},
                                                {"Vehicles\\Windows\\Hull.xml", "windows"},
                                                {"ABCDEFGHIJKLMNOPQRSTUVWXYZ/AZ.TXT", "upper"}});
        makePackage(packages() + "hangar.pkg",
                    {{"packed.txt", "hangar"}, {"second.txt", "hangar"}, {"hangar.txt", "hangar"}});
        writeResources("<Resources><Paths><Zip>first.pkg</Zip><Zip>second.pkg</Zip></Paths>"
                       "</Resources>");
        startServices(game(), path("mod"));
        // hangar.pkg is not in resources.cfg, so only the two listed packages open at start-up.
        QCOMPARE(openPackageNames(), (QStringList {"first.pkg", "second.pkg"}));
        QVERIFY(FileManager::instance()->addArchive(packages() + "hangar.pkg", true));

        // Every row runs against the same tree and services; only the requested name and expected
        // bytes change.
        QCOMPARE(contentOf(FileManager::instance()->openFile(name)), expected);
        const QString warnings = Log::instance()->text(Warning);
        if (expected == "<null>") {
            // The log text uses CRLF line ends and the name exactly as passed in.
            QCOMPARE(warnings, "[ Warning ] Could not open file: " + name + "\r\n");
        } else {
            QCOMPARE(warnings, QString());
        }
    }

    void bytesEqualUnzip_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("size");
        // Stored (-0) and deflated (-9) members, both empty variants, and a one-byte member at
        // zip's default method.
        QTest::newRow("stored") << QStringList {"-0"} << 70000;
        QTest::newRow("deflated") << QStringList {"-9"} << 300000;
        QTest::newRow("empty stored") << QStringList {"-0"} << 0;
        QTest::newRow("empty deflated") << QStringList {"-9"} << 0;
        QTest::newRow("one byte") << QStringList {} << 1;
    }

    void bytesEqualUnzip()
    {
        QFETCH(QStringList, options);
        QFETCH(int, size);
        const QString package = packages() + "bytes.pkg";
        // The member name has mixed case and several folders, and fileExistsInZips is asked with
        // it in upper case.
        const QString member = QStringLiteral("vehicles/velmora/V01/normal/lod0/Hull.primitives");
        makePackage(package, {{member, memberBytes(size, quint32(size))}}, options);
        writeResources("<Resources><Zip>bytes.pkg</Zip></Resources>");
        startServices(game(), QString());

        // unzip's own extraction is the reference; its size also confirms that the member really
        // holds size bytes.
        const QByteArray expected = unzipMember(package, member);
        QCOMPARE(expected.size(), size);
        QVERIFY(FileManager::instance()->fileExistsInZips(member.toUpper()));
        QCOMPARE(contentOf(FileManager::instance()->readFromZips(member)), expected);
        // A second read of the same member gives the same bytes.
        QCOMPARE(contentOf(FileManager::instance()->openFile(member)), expected);
        // No fatal box: the sizes in the central directory matched what was read.
        QVERIFY(mBoxes.isEmpty());
    }

    void gamePathChangeReopensThePackages()
    {
        const QString other = path("other");
        QVERIFY(writeFile(other + "/Brastel.exe", "MZ"));
        makePackage(packages() + "shared.pkg", {{"old.txt", "old"}});
        // A package with the same name under the other game folder, but with different contents.
        makePackage(other + "/res/packages/shared.pkg", {{"new.txt", "new"}});
        makePackage(packages() + "hangar.pkg", {{"hangar.txt", "hangar"}});
        QVERIFY(writeFile(game() + "/res/loose_old.txt", "old"));
        writeResources("<Resources><Zip>shared.pkg</Zip></Resources>");
        startServices(game(), QString());
        FileManager *files = FileManager::instance();
        // The second argument is true as at the other call sites; after the path change below,
        // this added package is closed along with the listed one.
        QVERIFY(files->addArchive(packages() + "hangar.pkg", true));
        QVERIFY(files->fileExistsInZips("old.txt"));
        QCOMPARE(contentOf(files->openFile("loose_old.txt")), QByteArray("old"));

        Settings::instance()->setBrastelPath(other);
        QCOMPARE(files->archives.size(), 2); // nothing happens before the save
        Settings::instance()->saveSettings();

        // Only the new folder's shared.pkg remains open: both old packages are closed, including
        // the one added by hand.
        QCOMPARE(files->archives.size(), 1);
        QCOMPARE(files->archiveFiles.size(), 1);
        QVERIFY(!files->fileExistsInZips("old.txt"));
        QVERIFY(!files->fileExistsInZips("hangar.txt"));
        QCOMPARE(contentOf(files->openFile("new.txt")), QByteArray("new"));
        // Loose files now resolve under the new game folder, so the old res file is no longer
        // found.
        QCOMPARE(contentOf(files->openFile("loose_old.txt")), QByteArray("<null>"));

        // closeAll empties both the archive list and the file list, and lookups into packages then
        // find nothing.
        files->closeAll();
        QVERIFY(files->archives.isEmpty());
        QVERIFY(files->archiveFiles.isEmpty());
        QVERIFY(!files->fileExistsInZips("new.txt"));
    }

    void resourceListIsReadInDocumentOrder()
    {
        // Each package holds x.txt whose content is its own name, so reading x.txt shows which
        // package answered first.
        for (const char *name : {"a.pkg", "b.pkg", "c.pkg", "d.pkg"}) {
            makePackage(packages() + name, {{"x.txt", name}});
        }
        QVERIFY(writeFile(packages() + "notazip.pkg", "this is not a zip file at all"));
        // Any depth, any shape; a missing and a broken package are skipped.
        writeResources("<R><Zip>c.pkg</Zip><G><H><Zip>a.pkg</Zip></H><Zip>missing.pkg</Zip>"
                       "</G><Zip>notazip.pkg</Zip><Zip>D.PKG</Zip><Other>b.pkg</Other></R>");
        startServices(game(), QString());

        // Zip elements count at any depth in document order; Other is ignored; D.PKG opens d.pkg
        // on disk; the missing and broken entries leave no gap.
        QCOMPARE(openPackageNames(), (QStringList {"c.pkg", "a.pkg", "d.pkg"}));
        QCOMPARE(contentOf(FileManager::instance()->readFromZips("x.txt")), QByteArray("c.pkg"));
        const QString native = QDir::toNativeSeparators(packages());
        // Start-up warnings give the package path with native separators, one line for each
        // package skipped.
        QCOMPARE(Log::instance()->text(Warning), "[ Warning ] Failed to add archive: " + native
                                                     + "missing.pkg\r\n"
                                                       "[ Warning ] Failed to add archive: "
                                                     + native + "notazip.pkg\r\n");
        QVERIFY(Log::instance()->text(Info).contains(
            "[ Info ] Loading zip archives.\r\n[ Info ] Adding file archive: " + native
            + "c.pkg\r\n"));
    }

    void resourceListFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        // With no resources.cfg written, its absence must give exactly one error, not a fatal
        // error.
        QTest::newRow("missing") << QByteArray() << "Could not open resource file.";
        QTest::newRow("malformed")
            << QByteArray("<R><Zip>a.pkg</R>") << "Could not set XML content.";
    }

    void resourceListFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        makePackage(packages() + "a.pkg", {{"x.txt", "x"}});
        if (!content.isEmpty()) {
            writeResources(content);
        }
        startServices(game(), QString());
        // Exactly one error line, no package opened, and no fatal error pending, so the program
        // continues without packages.
        QCOMPARE(Log::instance()->text(Error), "[ Error ] " + error + "\r\n");
        QVERIFY(FileManager::instance()->archives.isEmpty());
        QVERIFY(!fatalErrorPending);
    }

    void addArchiveFailures()
    {
        writeResources("<R/>");
        startServices(game(), QString());
        FileManager *files = FileManager::instance();
        const QString logBefore = Log::instance()->allText;
        // A path that does not exist fails without any log line; the log is compared in full, not
        // by level.
        QVERIFY(!files->addArchive(path("nothing.pkg"), true));
        QCOMPARE(Log::instance()->allText, logBefore);

        // A failed open leaves no descriptor behind and closes none twice.
        QVERIFY(writeFile(path("junk.pkg"), QByteArray(4096, 'J')));
        const int descriptors = openDescriptorCount();
        QVERIFY(!files->addArchive(path("junk.pkg"), true));
        QCOMPARE(Log::instance()->text(Warning),
                 "[ Warning ] Failed to add archive: " + path("junk.pkg") + "\r\n");
        QCOMPARE(openDescriptorCount(), descriptors);

        makePackage(path("good.pkg"), {{"g.txt", "g"}});
        QVERIFY(files->addArchive(path("good.pkg"), true));
        QCOMPARE(openDescriptorCount(), descriptors + 2); // the QFile's and zziplib's own
        files->closeAll();
        QCOMPARE(openDescriptorCount(), descriptors);
    }

    void openPackagesAreRecognisedByAnyName()
    {
        writeResources("<R/>");
        startServices(game(), QString());
        FileManager *files = FileManager::instance();
        // The file on disk keeps its capital H; only the lookups below change case.
        makePackage(packages() + "Hangar.pkg", {{"h.txt", "h"}});
        makePackage(packages() + "other.pkg", {{"o.txt", "o"}});
        QVERIFY(!files->isArchiveOpen(packages() + "Hangar.pkg"));
        QVERIFY(files->addArchive(packages() + "Hangar.pkg", true));

        QVERIFY(files->isArchiveOpen(packages() + "Hangar.pkg"));
        QVERIFY(files->isArchiveOpen(packages() + "hANGAR.PKG"));
        // The path is normalised first, so the .. segment still matches the open package.
        QVERIFY(files->isArchiveOpen(game() + "/res/../res/packages/hangar.pkg"));
        QVERIFY(!files->isArchiveOpen(packages() + "other.pkg"));
        QVERIFY(!files->isArchiveOpen(packages() + "missing.pkg"));
        // An empty path never matches, even with packages open.
        QVERIFY(!files->isArchiveOpen(QString()));
        files->closeAll();
        QVERIFY(!files->isArchiveOpen(packages() + "Hangar.pkg"));
    }

    void corruptPackagesDoNotCrash()
    {
        const QByteArray big = memberBytes(50000, 7);
        // Three members: two whose central sizes are patched below, and one left intact to show
        // the rest of the package still reads.
        makePackage(packages() + "broken.pkg",
                    {{"longer.txt", big}, {"negative.txt", big}, {"fine.txt", "fine"}}, {"-9"});
        // Offset 24 is the uncompressed size: claimed as 100 bytes more than the member really
        // inflates to.
        QVERIFY(patchCentralEntry(packages() + "broken.pkg", "longer.txt", 24, big.size() + 100));
        // 0xfffffff0 is −16 as a signed 32-bit value.
        QVERIFY(patchCentralEntry(packages() + "broken.pkg", "negative.txt", 24, 0xfffffff0u));
        // -Z bzip2 stores shared.txt with a method FileManager does not read; plain.pkg, listed
        // after it, holds the same name.
        makePackage(packages() + "bzip.pkg", {{"shared.txt", memberBytes(5000, 1)}},
                    {"-Z", "bzip2"});
        makePackage(packages() + "plain.pkg", {{"shared.txt", "from plain"}});
        // A package cut short: its central directory is gone.
        makePackage(packages() + "cut.pkg", {{"cut.txt", big}});
        QByteArray cut = readAll(packages() + "cut.pkg");
        // Half the file remains, which removes the central directory at the end, so this package
        // is not opened.
        QVERIFY(writeFile(packages() + "cut.pkg", cut.left(cut.size() / 2)));
        writeResources("<R><Zip>broken.pkg</Zip><Zip>bzip.pkg</Zip><Zip>plain.pkg</Zip>"
                       "<Zip>cut.pkg</Zip></R>");
        startServices(game(), QString());
        FileManager *files = FileManager::instance();
        // cut.pkg is missing from the list because it could not be opened; the other three opened
        // despite their bad members.
        QCOMPARE(openPackageNames(), (QStringList {"broken.pkg", "bzip.pkg", "plain.pkg"}));

        // A size larger than the data: the bytes that were there, and the fatal box.
        QCOMPARE(contentOf(files->readFromZips("longer.txt")), big);
        QCOMPARE(mBoxes.size(), 1);
        // The fatal box text, compared exactly, with the close notice on a second line.
        QCOMPARE(mBoxes.at(0).text, QStringLiteral("Size mismatch\nApplication will now close."));

        // A size that cannot be one: nothing, with a Warning, and no allocation.
        QCOMPARE(contentOf(files->readFromZips("negative.txt")), QByteArray("<null>"));
        QVERIFY(Log::instance()->text(Warning).contains("negative.txt"));
        // Still one box: the impossible size is refused with a warning, not the fatal box.
        QCOMPARE(mBoxes.size(), 1);

        // An unsupported method is not found in that package; the next one serves it.
        QCOMPARE(contentOf(files->openFile("shared.txt")), QByteArray("from plain"));
        QCOMPARE(contentOf(files->readFromZips("fine.txt")), QByteArray("fine"));
        files->closeAll();
        QVERIFY(files->addArchive(packages() + "bzip.pkg", true));
        // With only bzip.pkg open, the member counts as absent rather than unreadable.
        QVERIFY(!files->fileExistsInZips("shared.txt"));
        QCOMPARE(contentOf(files->readFromZips("shared.txt")), QByteArray("<null>"));
    }

    void membersOverTheBoundAreRefused_data()
    {
        QTest::addColumn<int>("size");        // the bytes zip stores, zeros
        QTest::addColumn<qint64>("declared"); // 0: the true size
        QTest::addColumn<qint64>("bound");    // 0: the program's own
        QTest::addColumn<int>("read");        // -1: refused
        // The program's default bound, and the size of the packages read when no bound is set.
        const qint64 full = FileManager::DefaultMaxMemberBytes;
        // A bound exactly equal to the size is allowed; one byte more is refused before reading.
        QTest::newRow("at the bound") << 100000 << qint64(0) << qint64(100000) << 100000;
        QTest::newRow("one byte over") << 100001 << qint64(0) << qint64(100000) << -1;
        // A size field that lies is believed no further than the bound.
        QTest::newRow("inflates past its size")
            << 100001 << qint64(100000) << qint64(100000) << 100000;
        // Refused on the declared size alone, although only 1000 bytes are stored.
        QTest::newRow("says more than it holds") << 1000 << qint64(100001) << qint64(100000) << -1;
        QTest::newRow("512 MiB and one byte") << 1000 << full + 1 << qint64(0) << -1;
        // Read, and found short: the fatal box says so.
        QTest::newRow("512 MiB") << 1000 << full << qint64(0) << 1000;
    }

    void membersOverTheBoundAreRefused()
    {
        QFETCH(int, size);
        QFETCH(qint64, declared);
        QFETCH(qint64, bound);
        QFETCH(int, read);
        const QString package = packages() + "big.pkg";
        makePackage(package, {{"vehicles/Hull.visual", QByteArray(size, '\0')}}, {"-9"});
        if (declared) {
            // Offset 24 is the uncompressed size in the central entry.
            QVERIFY(patchCentralEntry(package, "vehicles/Hull.visual", 24, quint32(declared)));
        }
        writeResources("<R><Zip>big.pkg</Zip></R>");
        startServices(game(), QString());
        FileManager *files = FileManager::instance();
        // Every package starts with the default bound; rows with a bound of 0 keep it.
        QCOMPARE(files->maxMemberBytes(), FileManager::DefaultMaxMemberBytes);
        if (bound) {
            files->setMaxMemberBytes(bound);
        }

        // Asked with a backslash and lower case, and the warnings below repeat this name as given.
        const QString name = QStringLiteral("vehicles\\hull.visual");
        const QByteArray bytes = contentOf(files->openFile(name));
        const QString warnings = Log::instance()->text(Warning);
        if (read < 0) {
            QCOMPARE(bytes, QByteArray("<null>"));
            // Refused: a size warning with the declared size, or the real one when nothing was
            // patched, followed by the usual not-found warning.
            QCOMPARE(warnings, QStringLiteral("[ Warning ] Too large to read: %1 in %2 (%3 bytes, "
                                              "more than %4)\r\n"
                                              "[ Warning ] Could not open file: %1\r\n")
                                   .arg(name, QDir::toNativeSeparators(package))
                                   .arg(declared ? declared : size)
                                   .arg(files->maxMemberBytes()));
        } else {
            QCOMPARE(bytes, QByteArray(read, '\0'));
            QCOMPARE(warnings, QString());
        }
        // A box appears only when a member was read and came up shorter than its patched claim;
        // rows without a patch have declared 0 and never show one.
        QCOMPARE(mBoxes.size(), read >= 0 && read < declared ? 1 : 0);
    }

    void namedPipesAreSkipped()
    {
        // A pipe in place of a listed package and of a loose file; the package
        // after it and the packaged copy of the file still serve.
        QVERIFY(::mkfifo(QFile::encodeName(packages() + "pipe.pkg").constData(), 0600) == 0);
        QVERIFY(QDir().mkpath(game() + "/res/scripts"));
        const QString loose = game() + "/res/scripts/list.xml";
        QVERIFY(::mkfifo(QFile::encodeName(loose).constData(), 0600) == 0);
        makePackage(packages() + "good.pkg", {{"scripts/list.xml", "packed"}});
        writeResources("<R><Zip>pipe.pkg</Zip><Zip>good.pkg</Zip></R>");

        // Started before the services, so any open() that would block on either pipe is released,
        // and readerBlocked records that it happened.
        FifoWatch watch({packages() + "pipe.pkg", loose});
        startServices(game(), QString());
        FileManager *files = FileManager::instance();
        // The pipe in the resource list was skipped, not opened, and good.pkg still opened after
        // it.
        QCOMPARE(openPackageNames(), QStringList {"good.pkg"});
        // The loose copy is a pipe and is skipped with a warning, so the packaged copy answers.
        QCOMPARE(contentOf(files->openFile("Scripts\\List.xml")), QByteArray("packed"));
        QCOMPARE(contentOf(files->openPlainFile(loose)), QByteArray("<null>"));
        QVERIFY(!files->addArchive(packages() + "pipe.pkg", true));
        // No open ever waited on a pipe, which means the pipes were rejected before being opened.
        QVERIFY(!watch.readerBlocked());

        const QString native = QDir::toNativeSeparators(packages());
        const QString skipped = "[ Warning ] Not a regular file, skipped: " + loose + "\r\n";
        // Four warnings in order: start-up with native separators, the skip during the lookup, the
        // skip from openPlainFile, and addArchive with the path as given.
        QCOMPARE(Log::instance()->text(Warning),
                 "[ Warning ] Failed to add archive: " + native
                     + "pipe.pkg (not a regular file)\r\n" + skipped + skipped
                     + "[ Warning ] Failed to add archive: " + packages()
                     + "pipe.pkg (not a regular file)\r\n");
    }

    void emptyOrInvalidRootsAreNotProbed()
    {
        // With the mod step joined to an empty path, this name would be /etc/hostname.
        QVERIFY(QFileInfo::exists("/etc/hostname"));
        writeResources("<R/>");
        const QString invalid = path("invalid");
        // A res file under the rejected folder; it must not be served, since the folder lacks
        // Brastel.exe.
        QVERIFY(writeFile(invalid + "/res/inside.txt", "inside"));
        startServices(invalid, QString());
        // Settings rejected the folder, so FileManager has no game root to search.
        QVERIFY(!Settings::instance()->brastelPathValid);
        QCOMPARE(contentOf(FileManager::instance()->openFile("etc/hostname")),
                 QByteArray("<null>"));
        QCOMPARE(contentOf(FileManager::instance()->openFile("inside.txt")), QByteArray("<null>"));
        // The name as given still counts, relative to the program's folder.
        QVERIFY(writeFile(path("bin_x64/here.txt"), "here"));
        // here.txt resolves against the working directory bin_x64.
        QCOMPARE(contentOf(FileManager::instance()->openFile("here.txt")), QByteArray("here"));
    }

    void plainFilesAndFolders()
    {
        // A FileManager on the stack without Settings: only Log from init exists.
        FileManager files;
        QVERIFY(writeFile(path("Some/Folder/File.TXT"), "plain"));
        // The file on disk is Some/Folder/File.TXT; case and backslashes are resolved against what
        // exists.
        QCOMPARE(contentOf(files.openPlainFile(path("some\\folder\\file.txt"))),
                 QByteArray("plain"));
        // A folder is not a file, and an empty path finds nothing.
        QCOMPARE(contentOf(files.openPlainFile(path("Some/Folder"))), QByteArray("<null>"));
        QCOMPARE(contentOf(files.openPlainFile(QString())), QByteArray("<null>"));
        // absoluteDirOf returns the folder of a file that need not exist; a relative name is
        // resolved against the working directory bin_x64.
        QCOMPARE(files.absoluteDirOf(path("Some/Folder/new.visual")), path("Some/Folder"));
        QCOMPARE(files.absoluteDirOf("x/y.txt"), path("bin_x64/x"));
        // No settings: only the name as given and the packages are searched.
        QCOMPARE(contentOf(files.openFile(path("Some/Folder/File.TXT"))), QByteArray("plain"));
    }
};

// Uses QTEST_MAIN, unlike the GUI-less shot test; the tests need message boxes and
// QMessageBox::Ok.
QTEST_MAIN(TestFileManager)
#include "test_filemanager.moc"
