/*
 * Tests the settings store that keeps data/settings.cfg beside the bin_x64 working folder. init
 * gives each slot a fresh temporary root, makes that folder current, captures message boxes in
 * mBoxes instead of showing them, and creates a Log. cleanup undoes all of this, so every slot
 * starts with no settings file and no queued fatal error. A typical slot writes a file with
 * settingsXml and writeFile, constructs Settings (which loads the file or creates one with
 * defaults), then checks fields, signals, log lines, queued fatal errors and the file's bytes.
 * Written files are checked with a stream reader in leafValues, which does not share the writer's
 * DOM code.
 */
#include "core/dialogs.h"
#include "core/fatalerror.h"
#include "core/internal/inplacehook.h"
#include "core/log.h"
#include "core/settings.h"

#include "support/fulldisk.h"
#include "support/readonlyfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using internal::InPlaceAction;
using internal::InPlaceStep;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare equal; callers compare the result against whole expected bytes.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the open succeeds and every byte is written. Truncate makes a shorter new content
// fully replace a longer old one, and tests wrap calls in QVERIFY so a failed setup stops the
// slot.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

// Every element that holds text, as "Group/Key=value" in document order, read
// with the stream reader so the check does not share the writer's DOM code.
QStringList leafValues(const QByteArray &xml, QString *error)
{
    QStringList values;
    QStringList path;
    QXmlStreamReader reader(xml);
    // text is null when no leaf is pending and empty-but-not-null once an element opens. After
    // "<Paths><ModPath></ModPath></Paths>" this yields "Paths/ModPath=" once: closing ModPath
    // records it and nulls text, so closing Paths is skipped.
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path.append(reader.name().toString());
            text = QLatin1String(""); // not null: an empty element still counts
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            text += reader.text();
        } else if (reader.isEndElement()) {
            // The root is never recorded, and path.mid(1) drops its name, so
            // <Settings><Version>1</Version> gives "Version=1".
            if (reader.name() != QLatin1String("Settings") && !text.isNull()) {
                values.append(path.mid(1).join(QLatin1Char('/')) + QLatin1Char('=') + text);
            }
            text = QString();
            path.removeLast();
        }
    }
    // Values read before the error are still returned; *error is only written on failure, so
    // callers pass an empty string and compare it afterwards.
    if (reader.hasError()) {
        *error = reader.errorString();
    }
    return values;
}

// A minimal version-1 file whose game path names a folder that does not exist, with the caller's
// bytes inside SceneSettings. It has no RendererCommon, so renderer numbers read back as 0. The
// literal "nowhere" is swapped for a real folder by validStoredPathIsAnnouncedWhileLoading.
QByteArray settingsXml(const QByteArray &sceneSettings)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><Version>1</Version>"
           "<Paths><BrastelPath>nowhere</BrastelPath></Paths>"
           "<SceneSettings>"
           + sceneSettings + "</SceneSettings></Settings>\n";
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so init can make a new temporary root for each slot; cleanup resets it only
    // after the old working folder is restored, so the folder being removed is no longer current.
    std::unique_ptr<QTemporaryDir> mRoot;
    QString mOldCurrent;
    // Every request passed to the message box handler, in the order shown; tests check both the
    // count and the contents.
    QList<MessageBoxRequest> mBoxes;

    QString dataDir() const { return mRoot->filePath(QStringLiteral("data")); }
    QString settingsPath() const { return dataDir() + QStringLiteral("/settings.cfg"); }

    // A game folder with the game's executable, named in the given case.
    QString makeGame(const QString &name, const QString &exeName = QStringLiteral("Brastel.exe"))
    {
        // Only the file's existence under the given name matters here; the "MZ" bytes just keep it
        // non-empty, and exeName lets a slot vary the letter case.
        const QString game = mRoot->filePath(name);
        QDir().mkpath(game);
        writeFile(game + QLatin1Char('/') + exeName, "MZ");
        return game;
    }

    // Shared by the first-run test and the sample-script test, so both pin the same defaults. The
    // screenshot default depends on the temporary data folder, so it is rebuilt here with native
    // separators.
    void verifyDefaultsExceptPaths(const Settings &s)
    {
        QCOMPARE(s.imageEditorPath, QString());
        QCOMPARE(s.shaderDir, QStringLiteral("../data/shaders/glsl150"));
        QCOMPARE(s.rendererName, QStringLiteral("OpenGL 3.2"));
        QCOMPARE(s.screenshotPath, QDir::toNativeSeparators(dataDir() + "/screenshots"));
        QCOMPARE(s.textureFilter, QStringLiteral("Anisotropic 4x"));
        QCOMPARE(s.msaa, QStringLiteral("4x"));
        QCOMPARE(s.shadowMapSize, 2048);
        QCOMPARE(s.shadowMapSamples, 8.0f);
        QCOMPARE(s.vsync, 1);
        QCOMPARE(s.showShadows, false);
        QCOMPARE(s.showTankInfo, true);
        QCOMPARE(s.showGrid, false);
        QCOMPARE(s.showHangar, true);
        QCOMPARE(s.showRenderInfo, false);
        QCOMPARE(s.disableTranslate, false);
        QCOMPARE(s.sceneSet, QStringLiteral("premium"));
        QCOMPARE(s.lighting, QStringLiteral("bumpmap"));
        QCOMPARE(s.viewportColor, QColor(128, 128, 128, 255));
        QCOMPARE(s.ambientLight, 127);
        QCOMPARE(s.screenshotAlpha, false);
        QCOMPARE(s.screenshotTimeStamp, true);
        QCOMPARE(s.mouseInvertX, false);
        QCOMPARE(s.mouseInvertY, false);
        QCOMPARE(s.overwriteTextures, false);
        QCOMPARE(s.verticalTabs, false);
        QCOMPARE(s.nativeFileDialog, true);
    }

private slots:
    void init()
    {
        // The data folder is found from the working folder: <root>/bin_x64 -> <root>/data.
        mRoot = std::make_unique<QTemporaryDir>();
        QVERIFY(mRoot->isValid());
        QVERIFY(QDir().mkpath(mRoot->filePath(QStringLiteral("bin_x64"))));
        QVERIFY(QDir().mkpath(dataDir()));
        // Kept so cleanup can put the process's working folder back.
        mOldCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(mRoot->filePath(QStringLiteral("bin_x64"))));
        mBoxes.clear();
        // The handler answers Ok, so code that waits for a reply goes on as if the user had
        // clicked it.
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            mBoxes.append(request);
            return int(QMessageBox::Ok);
        });
        // Made with new because cleanup deletes it through Log::instance(); tests read its text
        // per level.
        new Log();
    }

    void cleanup()
    {
        // Cleared first, because a hook set by inPlaceSaveCutShortStillLoads captures that slot's
        // locals by reference.
        internal::setInPlaceHook({});
        delete Settings::instance();
        delete Log::instance();
        setMessageBoxHandler({});
        // Clears any fatal error queued by the slot, so the next slot can check that
        // pendingFatalError is empty.
        resetFatalErrorState();
        QDir::setCurrent(mOldCurrent);
        mRoot.reset();
    }

    void firstRunWritesTheCompleteDefaults()
    {
        // The fresh data folder has no settings.cfg, so construction takes the first-run path: one
        // warning in the log, one warning box, a screenshots folder, and a file written with
        // defaults.
        Settings settings;
        QVERIFY(settings.firstRun);
        QCOMPARE(settings.settingsFile, QDir::toNativeSeparators(settingsPath()));
        QCOMPARE(
            Log::instance()->text(Warning),
            QStringLiteral("[ Warning ] Could not locate settings file, creating a new one.\r\n"));
        QCOMPARE(mBoxes.size(), 1);
        QCOMPARE(mBoxes.at(0).icon, QMessageBox::Warning);
        QCOMPARE(mBoxes.at(0).title, QStringLiteral("Hullscope"));
        QCOMPARE(mBoxes.at(0).text,
                 QStringLiteral("Could not locate settings file, creating a new one.\nThe "
                                "preferences dialog will now be shown, please make sure the "
                                "Brastel path is correct."));
        QCOMPARE(mBoxes.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(mBoxes.at(0).windowIcon, QStringLiteral(":/icons/Hullscope_ico_32.png"));
        QVERIFY(QFileInfo(dataDir() + QStringLiteral("/screenshots")).isDir());
        // The default game path does not exist on the test machine, so it must not count as valid.
        QVERIFY(!settings.brastelPathValid);
        QCOMPARE(pendingFatalError, QString());

        const QByteArray xml = readAll(settingsPath());
        // Only the declaration, the root and the one-space indentation are pinned byte for byte;
        // everything else is compared as leaf values.
        QVERIFY(
            xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n <Version>1"));
        QString error;
        const QStringList values = leafValues(xml, &error);
        QCOMPARE(error, QString());
        const QString screenshots = QDir::toNativeSeparators(dataDir() + "/screenshots");
        // The writer's element order is fixed. ShadowMapSamples is written as "8" from 8.0f, and
        // ViewportColor as four space-separated numbers r g b a.
        const QStringList expected = {
            "Version=1",
            "Paths/BrastelPath=c:\\Games\\Brastel",
            "Paths/ModPath=",
            "Paths/ImageEditor=",
            "Paths/Screenshots=" + screenshots,
            "RendererSystems/Renderer/Name=OpenGL 3.2",
            "RendererSystems/Renderer/ShaderDir=../data/shaders/glsl150",
            "RendererCommon/TextureFilter=Anisotropic 4x",
            "RendererCommon/MSAA=4x",
            "RendererCommon/ShadowMap=2048",
            "RendererCommon/ShadowMapSamples=8",
            "RendererCommon/VSync=1",
            "SceneSettings/MouseInvertX=false",
            "SceneSettings/MouseInvertY=false",
            "SceneSettings/ViewportColor=128 128 128 255",
            "SceneSettings/AmbientLight=127",
            "SceneSettings/ShowHangar=true",
            "SceneSettings/ShowGrid=false",
            "SceneSettings/ShowTankInfo=true",
            "SceneSettings/ShowShadows=false",
            "SceneSettings/SceneSet=premium",
            "SceneSettings/Lighting=bumpmap",
            "SceneSettings/ScreenshotAlpha=false",
            "SceneSettings/ScreenshotTimeStamp=true",
            "SceneSettings/ShowRenderInfo=false",
            "SceneSettings/OverwriteTextures=false",
            "SceneSettings/VerticalTabs=false",
            "SceneSettings/NativeFileDialog=true",
            "SceneSettings/DisableTranslate=false",
        };
        QCOMPARE(values, expected);

        // Read back, the defaults are what is in memory.
        QCOMPARE(settings.brastelPath, QStringLiteral("c:\\Games\\Brastel"));
        QCOMPARE(settings.modPath, QString());
        verifyDefaultsExceptPaths(settings);
    }

    void anExistingFileIsNotAFirstRun()
    {
        // An existing file with an empty SceneSettings section.
        QVERIFY(writeFile(settingsPath(), settingsXml("")));
        Settings settings;
        QVERIFY(!settings.firstRun);
        QVERIFY(mBoxes.isEmpty());
        QCOMPARE(Log::instance()->text(Warning), QString());
        // Identical bytes show that loading an existing file does not rewrite it.
        QCOMPARE(readAll(settingsPath()), settingsXml(""));
    }

    // Absent elements read as false, 0 or empty rather than as the first-run defaults. The rows
    // also pin the text rules: "TRUE" and "untrue" give true, "yes" gives false, three colour
    // numbers give an invalid QColor, 10.9 is read as 10, and "0x10" is not read as hex.
    void valuesAreReadWithoutDefaults_data()
    {
        QTest::addColumn<QByteArray>("scene");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("missing ShowTankInfo is false")
            << QByteArray() << "showTankInfo" << QVariant(false);
        QTest::newRow("missing AmbientLight is 0") << QByteArray() << "ambientLight" << QVariant(0);
        QTest::newRow("missing SceneSet is empty")
            << QByteArray() << "sceneSet" << QVariant(QString());
        QTest::newRow("TRUE") << QByteArray("<ShowGrid>TRUE</ShowGrid>") << "showGrid"
                              << QVariant(true);
        QTest::newRow("untrue") << QByteArray("<ShowGrid>untrue</ShowGrid>") << "showGrid"
                                << QVariant(true);
        QTest::newRow("yes") << QByteArray("<ShowGrid>yes</ShowGrid>") << "showGrid"
                             << QVariant(false);
        QTest::newRow("three colour numbers")
            << QByteArray("<ViewportColor>10 20 30</ViewportColor>") << "viewportColor"
            << QVariant(QColor());
        QTest::newRow("fractional red")
            << QByteArray("<ViewportColor>10.9 20 30 255</ViewportColor>") << "viewportColor"
            << QVariant(QColor(10, 20, 30, 255));
        QTest::newRow("ambient decimal")
            << QByteArray("<AmbientLight>0x10</AmbientLight>") << "ambientLight" << QVariant(0);
    }

    void valuesAreReadWithoutDefaults()
    {
        QFETCH(QByteArray, scene);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        QVERIFY(writeFile(settingsPath(), settingsXml(scene)));
        Settings settings;
        QVariant actual;
        // QFETCH cannot name a member, so the field is chosen by name; an unknown name leaves
        // actual invalid and the comparison fails.
        if (field == QLatin1String("showTankInfo")) {
            actual = settings.showTankInfo;
        } else if (field == QLatin1String("showGrid")) {
            actual = settings.showGrid;
        } else if (field == QLatin1String("ambientLight")) {
            actual = settings.ambientLight;
        } else if (field == QLatin1String("sceneSet")) {
            actual = settings.sceneSet;
        } else if (field == QLatin1String("viewportColor")) {
            actual = settings.viewportColor;
        }
        QCOMPARE(actual, expected);
        // settingsXml has no RendererCommon, so this holds in every row.
        QCOMPARE(settings.shadowMapSize, 0); // no RendererCommon at all
        QCOMPARE(pendingFatalError, QString());
    }

    void gamePathIsAnnouncedAfterItIsSaved()
    {
        const QString game = makeGame(QStringLiteral("game"));
        const QString other = makeGame(QStringLiteral("other"), QStringLiteral("BRASTEL.EXE"));
        QVERIFY(writeFile(settingsPath(), settingsXml("")));
        Settings settings;
        // Connected after construction, so only emissions from later calls are counted.
        QSignalSpy changed(&settings, &Settings::brastelPathChanged);
        QVERIFY(!settings.brastelPathValid);

        // The path is checked at once, but the signal waits for a save: the counts go 0, then 1
        // after the first save, and stay 1 after a second save with nothing changed.
        settings.setBrastelPath(game);
        QVERIFY(settings.brastelPathValid);
        QCOMPARE(changed.size(), 0);
        settings.saveSettings();
        QCOMPARE(changed.size(), 1);
        settings.saveSettings();
        QCOMPARE(changed.size(), 1);

        // The executable's name in another letter case counts.
        settings.setBrastelPath(QDir::toNativeSeparators(other).replace('/', '\\'));
        QVERIFY(settings.brastelPathValid);
        settings.saveSettings();
        QCOMPARE(changed.size(), 2);

        // An invalid path is never announced: two saves leave the count at 2.
        settings.setBrastelPath(mRoot->filePath(QStringLiteral("missing")));
        QVERIFY(!settings.brastelPathValid);
        settings.saveSettings();
        settings.saveSettings();
        QCOMPARE(changed.size(), 2);

        // An empty path is never valid (it would name the root's executable).
        QVERIFY(!settings.checkBrastelPath(QString()));
    }

    void validStoredPathIsAnnouncedWhileLoading()
    {
        const QString game = makeGame(QStringLiteral("game"));
        QByteArray xml = settingsXml("");
        // Puts the real game folder into the stored path.
        xml.replace("nowhere", game.toUtf8());
        QVERIFY(writeFile(settingsPath(), xml));
        // Nothing is connected yet while the constructor runs; the validity shows the emission.
        Settings settings;
        QVERIFY(settings.brastelPathValid);
        QSignalSpy changed(&settings, &Settings::brastelPathChanged);
        // Loading again with the spy connected shows the emission that the constructor made
        // unobserved.
        settings.loadSettings();
        QCOMPARE(changed.size(), 1);
    }

    void slotsEmitTheirSignals()
    {
        QVERIFY(writeFile(settingsPath(), settingsXml("")));
        Settings settings;
        QSignalSpy mouse(&settings, &Settings::mouseInvertChanged);
        QSignalSpy mod(&settings, &Settings::modPathChanged);
        QSignalSpy filter(&settings, &Settings::textureFilterChanged);
        QSignalSpy msaa(&settings, &Settings::msaaChanged);
        QSignalSpy shadow(&settings, &Settings::shadowMapSizeChanged);

        // One call sets both flags and emits a single signal.
        settings.setMouseInvert(true, false);
        QVERIFY(settings.mouseInvertX);
        QVERIFY(!settings.mouseInvertY);
        QCOMPARE(mouse.size(), 1);

        // Each setter emits its own signal once, and none of them writes the file.
        settings.setModPath(QStringLiteral("m"));
        settings.setTextureFilter(QStringLiteral("Trilinear"));
        settings.setMsaa(QStringLiteral("8x"));
        settings.setShadowMapSize(1024);
        QCOMPARE(mod.size(), 1);
        QCOMPARE(filter.size(), 1);
        QCOMPARE(msaa.size(), 1);
        QCOMPARE(shadow.size(), 1);
        QCOMPARE(settings.shadowMapSize, 1024);
        // Nothing was saved.
        QCOMPARE(readAll(settingsPath()), settingsXml(""));
    }

    void unreadableFilesAreQueuedAsFatal_data()
    {
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<QString>("text");
        // A file cut off inside unclosed elements, and a folder standing where the file should be.
        QTest::newRow("malformed") << false << "Could not set XML content.";
        QTest::newRow("a folder") << true << "Could not open settings file.";
    }

    void unreadableFilesAreQueuedAsFatal()
    {
        QFETCH(bool, asFolder);
        QFETCH(QString, text);
        if (asFolder) {
            // A directory named settings.cfg exists, so the file cannot be opened for reading.
            QVERIFY(QDir().mkpath(settingsPath()));
        } else {
            QVERIFY(writeFile(settingsPath(), "<Settings><Paths>"));
        }
        Settings settings;
        // The path exists, so this is not a first run, and the error is only logged and queued,
        // with no box shown.
        QVERIFY(!settings.firstRun);
        QCOMPARE(Log::instance()->text(Error), "[ Error ] " + text + "\r\n");
        QVERIFY(fatalErrorPending);
        QCOMPARE(pendingFatalError, text);
        QVERIFY(mBoxes.isEmpty());
    }

    // A full data folder keeps the old file whole, so the next start still reads it.
    void fullDiskKeepsTheOldFile()
    {
        // The require macro decides whether this machine can run the slot before anything is
        // filled.
        FullDisk disk(dataDir());
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        const QByteArray old = settingsXml("<ShowGrid>true</ShowGrid>");
        QVERIFY(writeFile(settingsPath(), old));
        // Filled after the old file is written, so the old bytes exist on disk.
        disk.fill();
        {
            Settings settings;
            settings.setShowGrid(false);
            SaveFailure failure;
            // The optional out-parameter receives the reason, and saveFailureText turns it into
            // "Could not write settings file.\n", the path, ": " and the system message.
            QVERIFY(!settings.saveSettings(&failure));
            QCOMPARE(Settings::saveFailureText(failure),
                     QStringLiteral("Could not write settings file.\n") + settingsPath()
                         + QStringLiteral(": No space left on device"));
            // Within a session the failure is neither queued as fatal nor shown; only a log
            // warning names the file.
            QVERIFY(!fatalErrorPending);
            QVERIFY(!fatalErrorQuitRequested());
            QVERIFY(mBoxes.isEmpty());
            QVERIFY(Log::instance()->text(Warning).contains(settingsPath()));
            QVERIFY(!settings.showGrid);
        }
        // The disk is still full here, yet the old bytes are intact and the next Settings reads
        // ShowGrid as true.
        QCOMPARE(readAll(settingsPath()), old);
        Settings again;
        QVERIFY(again.showGrid);
    }

    // During a session a failed save is the caller's to report: the program goes on with
    // the settings in memory.
    void unwritableFileInASessionIsNotFatal()
    {
        const QString game = makeGame(QStringLiteral("game"));
        QVERIFY(writeFile(settingsPath(), settingsXml("<ShowGrid>true</ShowGrid>")));
        Settings settings;
        QSignalSpy changed(&settings, &Settings::brastelPathChanged);
        settings.setBrastelPath(game);
        settings.setShowGrid(false);

        // A folder in place of the file makes the save fail at the open, which sets
        // failure.openFailed.
        QVERIFY(QFile::remove(settingsPath()));
        QVERIFY(QDir().mkpath(settingsPath()));
        SaveFailure failure;
        QVERIFY(!settings.saveSettings(&failure));

        QVERIFY(failure.openFailed);
        QVERIFY2(Settings::saveFailureText(failure).startsWith(
                     QStringLiteral("Could not open settings file.\n") + settingsPath()
                     + QStringLiteral(": ")),
                 qPrintable(Settings::saveFailureText(failure)));
        QVERIFY(mBoxes.isEmpty());
        QVERIFY(!fatalErrorQuitRequested());
        QCOMPARE(Log::instance()->text(Error), QString());
        // Exactly one warning names the file.
        QCOMPARE(Log::instance()->text(Warning).count(settingsPath()), 1);
        QCOMPARE(settings.brastelPath, game);
        QCOMPARE(settings.showGrid, false);
        // The path check and the pending announcement still run.
        QCOMPARE(changed.size(), 1);
    }

    // A data folder that takes no new file but holds a writable settings.cfg: saved in
    // place, as before saves went aside.
    void readOnlyDataFolderStillSaves()
    {
        QVERIFY(writeFile(settingsPath(), settingsXml("<ShowGrid>true</ShowGrid>")));
        {
            Settings settings;
            settings.setShowGrid(false);
            // Made read-only after construction, so the folder rejects new files while the
            // existing settings.cfg stays writable.
            ReadOnlyFolder folder(dataDir());
            HULLSCOPE_REQUIRE_READ_ONLY(folder);
            QVERIFY(settings.saveSettings());
        }
        QVERIFY(mBoxes.isEmpty());
        QCOMPARE(Log::instance()->text(Warning), QString());
        // The inner scope has ended before this, and the new value is read back.
        Settings again;
        QVERIFY(!again.showGrid);
    }

    // A save in place cut short before a step, as by a kill, leaves XML with its root that
    // the next start reads: the old settings or the new ones. Where even the old text
    // cannot be put back, the user is told.
    void inPlaceSaveCutShortStillLoads_data()
    {
        QTest::addColumn<QByteArray>("oldMod");
        QTest::addColumn<int>("stopBefore");   // an InPlaceStep, -1 for none
        QTest::addColumn<bool>("failRestore"); // with the sync
        QTest::addColumn<QString>("text");     // the user's, <file> for the file
        // 2000 'o's make the new file shorter than the old one, and a single "o" makes it longer;
        // each size is stopped before the write, the sync and the cut, or not at all.
        for (const QByteArray &old : {QByteArray(2000, 'o'), QByteArray("o")}) {
            const QByteArray name = old.size() > 1 ? "shorter, " : "longer, ";
            QTest::newRow(name + "before the write")
                << old << int(InPlaceStep::Write) << false << "";
            QTest::newRow(name + "before the sync") << old << int(InPlaceStep::Sync) << false << "";
            QTest::newRow(name + "before the cut") << old << int(InPlaceStep::Cut) << false << "";
            QTest::newRow(name + "done") << old << -1 << false << "";
        }
        // Both the sync and the restore fail, so the save fails and the old text cannot be written
        // back either.
        QTest::newRow("shorter, the restore fails")
            << QByteArray(2000, 'o') << -1 << true
            << "Could not write settings file.\n<file>: Input/output error. The old contents "
               "could not be put back: settings.cfg may be damaged.";
    }
    void inPlaceSaveCutShortStillLoads()
    {
        QFETCH(QByteArray, oldMod);
        QFETCH(int, stopBefore);
        QFETCH(bool, failRestore);
        QFETCH(QString, text);
        // A file holding only ModPath, so its length is set by oldMod.
        QVERIFY(writeFile(settingsPath(), "<?xml version=\"1.0\"?>\n<Settings><Paths><ModPath>"
                                              + oldMod + "</ModPath></Paths></Settings>\n"));
        {
            Settings settings;
            settings.setModPath(QStringLiteral("new"));
            ReadOnlyFolder folder(dataDir());
            HULLSCOPE_REQUIRE_READ_ONLY(folder);
            // Called before each step: Stop at the chosen step; Fail at Sync and Restore when
            // failRestore is set; Run otherwise.
            internal::setInPlaceHook([&](InPlaceStep step) {
                return int(step) == stopBefore ? InPlaceAction::Stop
                       : failRestore && (step == InPlaceStep::Sync || step == InPlaceStep::Restore)
                           ? InPlaceAction::Fail
                           : InPlaceAction::Run;
            });
            SaveFailure failure;
            // True only when no step was stopped or failed.
            QCOMPARE(settings.saveSettings(&failure), stopBefore < 0 && !failRestore);
            if (!text.isEmpty()) {
                QCOMPARE(Settings::saveFailureText(failure),
                         text.replace("<file>", settingsPath()));
            }
        }
        // Whatever step was reached, the file must still be XML with a Settings root and no error
        // after it.
        QXmlStreamReader reader(readAll(settingsPath()));
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name().toString(), QStringLiteral("Settings"));
        reader.skipCurrentElement();
        // Reads to the end, or until the reader turns invalid, so trailing damage would show in
        // errorString.
        while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) { }
        QCOMPARE(reader.errorString(), QString());
        Settings again;
        QCOMPARE(pendingFatalError, QString());
        // Only a stop before the write keeps the old ModPath; every later stop must already load
        // "new", including the shorter case stopped before the cut.
        QCOMPARE(again.modPath,
                 stopBefore == int(InPlaceStep::Write) ? QString::fromUtf8(oldMod) : "new");
    }

    // Without its first file the program cannot start.
    void firstRunThatCannotSaveIsFatal_data()
    {
        QTest::addColumn<bool>("full"); // else the data folder is read-only
        QTest::addColumn<QString>("text");
        QTest::newRow("read-only folder") << false << "Could not open settings file.";
        QTest::newRow("full disk") << true << "Could not write settings file.";
    }
    void firstRunThatCannotSaveIsFatal()
    {
        QFETCH(bool, full);
        QFETCH(QString, text);
        // Both holders live at function scope so that whichever variant is chosen lasts through
        // construction.
        std::unique_ptr<FullDisk> disk;
        std::unique_ptr<ReadOnlyFolder> folder;
        if (full) {
            disk = std::make_unique<FullDisk>(dataDir());
            HULLSCOPE_REQUIRE_FULL_DISK(*disk);
            disk->fill();
        } else {
            folder = std::make_unique<ReadOnlyFolder>(dataDir());
            HULLSCOPE_REQUIRE_READ_ONLY(*folder);
        }
        Settings settings;
        // The folder is made writable again right after the failed first save; a full disk stays
        // full until the end of the slot.
        folder.reset();
        QVERIFY(settings.firstRun);
        // The first box is the first-run warning and the second is the critical one that ends the
        // program.
        QCOMPARE(mBoxes.size(), 2);
        QCOMPARE(mBoxes.at(1).icon, QMessageBox::Critical);
        QCOMPARE(mBoxes.at(1).text, text + QStringLiteral("\nApplication will now close."));
        QVERIFY(fatalErrorQuitRequested());
        QVERIFY(Log::instance()->text(Error).startsWith("[ Error ] " + text + "\r\n"));
        // A failed first save leaves no partial file behind.
        QVERIFY(!QFileInfo::exists(settingsPath()));
    }

    void everyFieldSurvivesARoundTrip()
    {
        {
            Settings settings;
            // A non-ASCII path, and a path containing & and <, must survive XML escaping.
            settings.setBrastelPath(QStringLiteral("D:\\Spiele\\Brästel"));
            settings.setModPath(QStringLiteral("/home/u/mod & <more>"));
            settings.setImageEditorPath(QStringLiteral("/usr/bin/gimp"));
            settings.setScreenshotPath(QStringLiteral("/tmp/shots"));
            // These two fields are assigned directly, with no setter.
            settings.shaderDir = QStringLiteral("../data/shaders/other");
            settings.rendererName = QStringLiteral("OpenGL 4");
            settings.setTextureFilter(QStringLiteral("Trilinear"));
            settings.setMsaa(QStringLiteral("Off"));
            settings.setShadowMapSize(4096);
            settings.setShadowMapSamples(2.5f);
            settings.setVsync(0);
            settings.setShadowEnabled(true);
            settings.setShowTankInfo(false);
            settings.setShowGrid(true);
            settings.setShowHangar(false);
            settings.setShowRenderInfo(true);
            settings.setTranslateDisable(true);
            settings.setSceneSet(QStringLiteral("basic"));
            settings.setLighting(QStringLiteral("disabled"));
            settings.setViewportColor(QColor(1, 2, 3, 4));
            // A negative value must come back unchanged.
            settings.setAmbientLight(-5);
            settings.setScreenshotAlpha(true);
            settings.setScreenshotTimeStamp(false);
            settings.setMouseInvert(false, true);
            settings.setOverwriteTexture(true);
            settings.setVerticalTabs(true);
            settings.setNativeFileDialog(false);
            settings.saveSettings();
        }
        Settings s;
        QVERIFY(!s.firstRun);
        QCOMPARE(s.brastelPath, QStringLiteral("D:\\Spiele\\Brästel"));
        QCOMPARE(s.modPath, QStringLiteral("/home/u/mod & <more>"));
        QCOMPARE(s.imageEditorPath, QStringLiteral("/usr/bin/gimp"));
        QCOMPARE(s.screenshotPath, QStringLiteral("/tmp/shots"));
        QCOMPARE(s.shaderDir, QStringLiteral("../data/shaders/other"));
        QCOMPARE(s.rendererName, QStringLiteral("OpenGL 4"));
        QCOMPARE(s.textureFilter, QStringLiteral("Trilinear"));
        QCOMPARE(s.msaa, QStringLiteral("Off"));
        QCOMPARE(s.shadowMapSize, 4096);
        QCOMPARE(s.shadowMapSamples, 2.5f);
        QCOMPARE(s.vsync, 0);
        QCOMPARE(s.showShadows, true);
        QCOMPARE(s.showTankInfo, false);
        QCOMPARE(s.showGrid, true);
        QCOMPARE(s.showHangar, false);
        QCOMPARE(s.showRenderInfo, true);
        QCOMPARE(s.disableTranslate, true);
        QCOMPARE(s.sceneSet, QStringLiteral("basic"));
        QCOMPARE(s.lighting, QStringLiteral("disabled"));
        QCOMPARE(s.viewportColor, QColor(1, 2, 3, 4));
        QCOMPARE(s.ambientLight, -5);
        QCOMPARE(s.screenshotAlpha, true);
        QCOMPARE(s.screenshotTimeStamp, false);
        QCOMPARE(s.mouseInvertX, false);
        QCOMPARE(s.mouseInvertY, true);
        QCOMPARE(s.overwriteTextures, true);
        QCOMPARE(s.verticalTabs, true);
        QCOMPARE(s.nativeFileDialog, false);
    }

    void nativeFileDialogChoiceReachesTheChoosers()
    {
        QVERIFY(
            writeFile(settingsPath(), settingsXml("<NativeFileDialog>false</NativeFileDialog>")));
        Settings settings;
        QList<bool> native;
        // Records only whether each chooser request asked for the native dialog, and returns no
        // file.
        setFileChooserHandler([&](const FileChooserRequest &request) {
            native.append(request.native);
            return QString();
        });
        // The first chooser sees the false read from the file; after the setter, with no save, the
        // next one sees true.
        chooseOpenFile(nullptr, QString(), QString(), QString(), {});
        settings.setNativeFileDialog(true);
        chooseDirectory(nullptr, QString(), QString(), {});
        setFileChooserHandler({});
        QCOMPARE(native, (QList<bool> {false, true}));
    }

    void sampleSettingsScriptWritesTheProgramsDefaults()
    {
        const QString sample = mRoot->filePath(QStringLiteral("sample"));
        // Makes the game folder with its executable, so the path the script writes is valid.
        makeGame(QStringLiteral("sample/Brastel"));
        QVERIFY(QDir().mkpath(sample + QStringLiteral("/mod")));

        QProcess python;
        // The script takes the target settings path and the sample root; its location comes from a
        // build-time macro.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral(HULLSCOPE_TOOLS_DIR "/samplegame/write_settings.py"),
                      settingsPath(), sample});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        const QByteArray written = readAll(settingsPath());

        const QString gamePath = QDir(sample).absoluteFilePath(QStringLiteral("Brastel"));
        const QString modPath = QDir(sample).absoluteFilePath(QStringLiteral("mod"));
        {
            Settings settings;
            QVERIFY(!settings.firstRun);
            QVERIFY(mBoxes.isEmpty());
            QCOMPARE(settings.brastelPath, gamePath);
            QCOMPARE(settings.modPath, modPath);
            QVERIFY(settings.brastelPathValid);
            verifyDefaultsExceptPaths(settings);

            // Saved again unchanged, the program writes the very same bytes.
            settings.saveSettings();
            QCOMPARE(readAll(settingsPath()), written);
        }

        // And the first-run file differs from it only in the two paths.
        QVERIFY(QFile::remove(settingsPath()));
        {
            Settings defaults;
            QVERIFY(defaults.firstRun);
        }
        // Built by swapping the two path elements back to their first-run values.
        QByteArray expected = written;
        expected.replace("<BrastelPath>" + gamePath.toUtf8() + "</BrastelPath>",
                         "<BrastelPath>c:\\Games\\Brastel</BrastelPath>");
        expected.replace("<ModPath>" + modPath.toUtf8() + "</ModPath>", "<ModPath></ModPath>");
        QCOMPARE(readAll(settingsPath()), expected);
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
