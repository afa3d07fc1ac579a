// Every writer of the window on a full mod or screenshot folder (a small tmpfs, filled):
// the .visual editor, texture extraction, OBJ export, the camouflage copy and bake, the
// screenshot dialog and the quick screenshot each show their failure text and leave the
// old file's bytes; and a tank folder that the game's list places outside the mod
// folder is refused with nothing made.
#include "windowtestsupport.h"

#include "tools/screenshotui.h"
#include "tools/visualeditwidget.h"

#include "tank/tankinfo.h"

#include "render/mesh.h"
#include "render/visual.h"

#include "gamedata/database.h"

#include "support/fulldisk.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>

// Each test follows the same order: it writes "old <name>" markers, fills the disk, runs one
// writer, then checks the box text and that every marker still holds its bytes.
class TestFullDiskGl : public QObject
{
    Q_OBJECT

    WindowFixture f;
    // Set only after the GL check and f.start() have passed, so cleanupTestCase stops the fixture
    // only when it was started.
    bool mGl = false;

    QString modPath() const { return f.mod.path(); }

    // Writes "old <name>" into each file (and its folders) below the mod folder.
    static void writeMarkers(const QString &root, const QStringList &names)
    {
        for (const QString &name : names) {
            // The copy is needed because replace() changes the string in place; backslashes become
            // slashes so that game-style names work as file paths.
            const QString path = root + QLatin1Char('/') + QString(name).replace('\\', '/');
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            // Each file gets its own bytes, for example "old a/b.dds" for "a/b.dds", so a file
            // left empty, cut short or swapped with another fails verifyMarkers.
            QVERIFY(writeFile(path, "old " + name.toUtf8()));
        }
    }
    // Reads each marker back and compares all of its bytes, so a partly written or truncated file
    // fails here.
    static void verifyMarkers(const QString &root, const QStringList &names)
    {
        for (const QString &name : names) {
            QFile file(root + QLatin1Char('/') + QString(name).replace('\\', '/'));
            // The file name becomes the failure message, so a missing file is named.
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            QCOMPARE(file.readAll(), "old " + name.toUtf8());
        }
    }
    // The files below the mod folder, relative, leaving the filler out.
    QStringList modFiles() const
    {
        QStringList names;
        // Walks every file in every subfolder of the mod folder.
        QDirIterator it(modPath(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Paths are kept relative so that writeMarkers and verifyMarkers can join them to the
            // root again.
            const QString name = QDir(modPath()).relativeFilePath(it.next());
            // The ".filler" file is left out, so writing markers never touches the file that keeps
            // the disk full.
            if (name != QLatin1String(".filler")) {
                names.append(name);
            }
        }
        return names;
    }

private slots:
    // Starts the window once and loads Warden; every test below works on this one loaded tank.
    void initTestCase()
    {
        HULLSCOPE_REQUIRE_WINDOW_GL();
        QVERIFY(f.start());
        mGl = true;
        QVERIFY(f.load(QStringLiteral("Warden")));
    }

    // Clears the recorded boxes and queued answers, and sets overwriteTextures again, so no test
    // inherits another test's state.
    void init()
    {
        f.boxes.clear();
        f.answers.clear();
        Settings::instance()->overwriteTextures = true;
    }

    void cleanupTestCase()
    {
        if (mGl) {
            f.stop();
        }
    }

    void visualEditorSave()
    {
        // The disk is filled only after the markers are written, so the markers get space while
        // the writer under test gets none.
        FullDisk disk(modPath());
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        auto *editor = static_cast<VisualEditWidget *>(MainWindow::visualEditor());
        editor->ui.visualTab->setCurrentIndex(1);
        // The target is the visual file of part 1 of the tank model, which is the file the editor
        // saves over.
        const QString game = f.loader()->partMesh(1, f.loader()->tankModel)->visual->fileName;
        writeMarkers(modPath(), {game});
        disk.fill();
        editor->saveVisual();
        // The path in the message uses native separators, so the expected text is built the same
        // way.
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Failed to write file: ")
                                            + QDir::toNativeSeparators(modPath() + '/' + game)
                                            + QStringLiteral(": No space left on device")});
        verifyMarkers(modPath(), {game});
    }

    void textureExtraction()
    {
        FullDisk disk(modPath(), 1024);
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        const QStringList names = f.loader()->tankInfo->allFiles();
        QVERIFY(!names.isEmpty());
        writeMarkers(modPath(), names);
        disk.fill();
        // The tank is selected after the disk is filled.
        QVERIFY(f.select(QStringLiteral("Warden")));
        f.ui().mTankListView->extractTextures();
        // Which file failed, and why.
        const QString shown = f.boxTexts().last();
        QVERIFY2(
            shown.startsWith(QStringLiteral("Failed to extract textures\nFailed to write file: ")
                             + QDir::toNativeSeparators(modPath() + '/'))
                && shown.endsWith(QStringLiteral(": No space left on device")),
            qPrintable(shown));
        // A failed extraction must not also report success.
        QVERIFY(!f.boxTexts().contains(QStringLiteral("Extraction completed.")));
        verifyMarkers(modPath(), names);
    }

    void objExport()
    {
        // The first export runs while there is still space and creates the real output files; the
        // markers then overwrite exactly those files.
        FullDisk disk(modPath(), 16 * 1024);
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        QVERIFY(f.select(QStringLiteral("Warden")));
        f.ui().mTankListView->exportTankMesh();
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Export tank completed.")});
        const QStringList names = modFiles();
        QVERIFY(!names.isEmpty());
        writeMarkers(modPath(), names);
        disk.fill();
        // Drops the first run's "completed" box so that only the failing run's boxes are compared.
        f.boxes.clear();
        f.ui().mTankListView->exportTankMesh();
        // The first part's first file fails; the others are tried and fail alike.
        QCOMPARE(f.boxTexts(),
                 QStringList {
                     QStringLiteral("Failed to export tank: Warden\nFailed to write file: ")
                     + QDir::toNativeSeparators(
                         modPath()
                         + QStringLiteral("/vehicles/velmora/V04_Warden/normal/lod0/Chassis_0.obj"))
                     + QStringLiteral(": No space left on device")});
        verifyMarkers(modPath(), names);
    }

    void camouflageCopy()
    {
        FullDisk disk(modPath());
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        const QString member = QStringLiteral("vehicles/camouflage/velmora_summer_1.dds");
        writeMarkers(modPath(), {member});
        disk.fill();
        // exportGameFile reports the failed write through its false return as well as through the
        // box.
        QVERIFY(!MainWindow::exportGameFile(f.window.get(), member));
        QCOMPARE(f.boxTexts().last(), QStringLiteral("Failed to write file: ")
                                          + QDir::toNativeSeparators(modPath() + '/' + member)
                                          + QStringLiteral(": No space left on device"));
        verifyMarkers(modPath(), {member});
    }

    void camouflageBake()
    {
        FullDisk disk(modPath());
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        const QStringList diffuses = f.loader()->tankInfo->camoTextures();
        QVERIFY(diffuses.size() > 1);
        writeMarkers(modPath(), diffuses);
        disk.fill();
        // radioButton_12 is clicked before the bake and radioButton_13 at the end, so later tests
        // do not run with this one selected.
        f.ui().radioButton_12->click();
        f.boxes.clear();
        // Records every status bar message during the bake, including ones that are later
        // replaced.
        QSignalSpy status(f.window->statusBar(), &QStatusBar::messageChanged);
        f.ui().pushButton_15->click();
        // The first overwrite is asked for; its write fails and the bake stops there.
        const QString first = QDir::toNativeSeparators(modPath() + '/' + diffuses.first());
        const QStringList texts = f.boxTexts();
        // Exactly two boxes are expected: the overwrite question for the first file and its
        // failure; a third box would mean the bake went on.
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.first(),
                 QStringLiteral("WARNING! ") + first
                     + QStringLiteral(" already exists.\nAre you sure you want to overwrite this "
                                      "file?"));
        QVERIFY2(
            texts.last().startsWith(QStringLiteral("Failed to save camo bake file: ") + first
                                    + QLatin1Char('\n'))
                && texts.last().contains(QStringLiteral("No space left on device"))
                && texts.last().endsWith(QStringLiteral("\nThe remaining files were not baked.")),
            qPrintable(texts.last()));
        QCOMPARE(f.boxes.last().icon, QMessageBox::Warning);
        QStringList messages;
        for (const QList<QVariant> &signal : std::as_const(status)) {
            messages.append(signal.first().toString());
        }
        QVERIFY(!messages.contains(QStringLiteral("Saving baked camo file: Done")));
        // No "saving" message for the second texture shows that the bake stopped after the first
        // one failed.
        QVERIFY(!messages.contains(QStringLiteral("Saving baked camo file: ")
                                   + QDir::toNativeSeparators(modPath() + '/' + diffuses.at(1))));
        // The bar does not go on saying that a file is being saved.
        QCOMPARE(f.window->statusBar()->currentMessage(), QString());
        verifyMarkers(modPath(), diffuses);
        f.ui().radioButton_13->click();
    }

    // Declined overwrites are no failure, but nothing was written: no "complete".
    void camouflageBakeAllDeclined()
    {
        FullDisk disk(modPath());
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        const QStringList diffuses = f.loader()->tankInfo->camoTextures();
        writeMarkers(modPath(), diffuses);
        disk.fill();
        f.ui().radioButton_12->click();
        // Queues one Cancel answer for each texture, so every overwrite question is declined.
        f.answers = QList<int>(diffuses.size(), QMessageBox::Cancel);
        f.boxes.clear();
        QSignalSpy status(f.window->statusBar(), &QStatusBar::messageChanged);
        f.ui().pushButton_15->click();
        // One question per texture plus one final information box; for example, three textures
        // give four boxes.
        QCOMPARE(f.boxes.size(), diffuses.size() + 1);
        QCOMPARE(f.boxes.last().icon, QMessageBox::Information);
        QCOMPARE(f.boxes.last().text,
                 QStringLiteral("Camouflage bake export: nothing was written."));
        for (const QList<QVariant> &signal : std::as_const(status)) {
            QVERIFY(signal.first().toString() != QStringLiteral("Saving baked camo file: Done"));
        }
        verifyMarkers(modPath(), diffuses);
        f.ui().radioButton_13->click();
    }

    void screenshots()
    {
        const QString shots = modPath() + QStringLiteral("/shots");
        // The shots subfolder gets its own FullDisk, which is filled after shot.png is written.
        FullDisk disk(shots, 256);
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        const QString file = shots + QStringLiteral("/shot.png");
        writeMarkers(shots, {QStringLiteral("shot.png")});
        disk.fill();
        setFileChooserHandler([file](const FileChooserRequest &) { return file; });
        {
            ScreenShotUI dialog(f.window.get(), f.view());
            dialog.ui.widthSpinBox->setValue(256);
            dialog.ui.heightSpinBox->setValue(256);
            dialog.accept();
        }
        setFileChooserHandler({});
        // Unlike the mod-folder writers, this message shows the path exactly as given, without
        // native separators.
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Screenshot save operation failed.\n")
                                            + file + QStringLiteral(": No space left on device")});
        verifyMarkers(shots, {QStringLiteral("shot.png")});

        // The quick screenshot's folder is just as full.
        Settings *s = Settings::instance();
        // The old settings are restored right after the call and before any QCOMPARE, so a failing
        // compare cannot leave them changed.
        const QString oldPath = s->screenshotPath;
        const bool oldTimeStamp = s->screenshotTimeStamp;
        s->screenshotPath = shots;
        // With no time stamp the file name is the tank name alone, Warden.png.
        s->screenshotTimeStamp = false;
        f.boxes.clear();
        f.window->takeScreenshotFile();
        s->screenshotPath = oldPath;
        s->screenshotTimeStamp = oldTimeStamp;
        QCOMPARE(f.boxTexts(),
                 QStringList {QStringLiteral("Failed to save screenshot.\n") + shots
                              + QStringLiteral("/Warden.png: No space left on device")});
        // Only shot.png is present, so the failed save left no partial Warden.png behind.
        QCOMPARE(QDir(shots).entryList(QDir::Files), QStringList {QStringLiteral("shot.png")});
    }

    // The tank list names the tank's folder; one climbing out with ".." is refused.
    void tankFolderOutsideTheModFolder()
    {
        // Points Warden's Path column at a folder two levels above the mod folder.
        QSqlQuery update(Database::instance()->db);
        QVERIFY(update.prepare(
            QStringLiteral("UPDATE Tanks_Tbl SET Path = :path WHERE TranslatedName = 'Warden'")));
        update.bindValue(QStringLiteral(":path"), QStringLiteral("../../escape/x"));
        QVERIFY(update.exec());
        // cleanPath resolves the ".." parts; for example, if tankDirectory returns
        // "../../escape/x" and the mod folder is /t/a/mod, the result is /t/escape/x, which is not
        // under the mod folder.
        const QString escaped =
            QDir::cleanPath(modPath() + '/' + Database::instance()->tankDirectory("Warden"));
        QVERIFY(!escaped.startsWith(modPath()));
        QVERIFY(f.select(QStringLiteral("Warden")));
        // All three slots must refuse the folder with the same box, each checked on its own.
        for (const char *slot : {"createDirectory", "openDirectory", "exportTankMesh"}) {
            f.boxes.clear();
            // invokeMethod returns false when no slot has that name, so a renamed slot fails here.
            QVERIFY(QMetaObject::invokeMethod(f.ui().mTankListView, slot));
            QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Failed to create directory")});
        }
        QVERIFY(Log::instance()->text(Warning).contains(
            QStringLiteral("Refusing a tank folder outside the mod folder: ")
            + QDir::toNativeSeparators(modPath() + '/'
                                       + Database::instance()->tankDirectory("Warden"))));
        // Neither the escaped folder nor its parent "escape" was created.
        QVERIFY(!QFileInfo::exists(escaped));
        QVERIFY(!QFileInfo::exists(QDir::cleanPath(modPath() + QStringLiteral("/../../escape"))));
        // No folder was opened.
        QVERIFY(f.urls.urls.isEmpty());
    }
};

HULLSCOPE_WINDOW_TEST_MAIN(TestFullDiskGl)
#include "test_fulldisk_gl.moc"
