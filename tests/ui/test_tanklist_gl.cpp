// The tank list of the main window on the sample game: loading by key and double
// click, its context menu, and the mod-folder operations (open, create, extract, edit,
// UV map, export) with their checks, questions and failures, the window they leave and
// the dialogs' parent; the folder openers (with the screenshot folder's); the copy of a
// camouflage texture out of the packages. Boxes are answered through the dialog seam.
#include "windowtestsupport.h"

#include "tank/tankinfo.h"

#include "gamedata/database.h"

#include "support/readonlyfolder.h"

#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStatusBar>

// A Qt Test object whose private slots run in declaration order against one main window that
// initTestCase starts once and cleanupTestCase stops. Some checks count log lines from the start
// of the run, so they depend on that order. init resets the shared state and the mod folder before
// every row, so each case sees only its own boxes, answers and opened URLs.
class TestTankListGl : public QObject
{
    Q_OBJECT

    WindowFixture f;
    // Set only after the GL requirement and start() have both passed, because a failing QVERIFY
    // returns from initTestCase early. cleanupTestCase stops only a window that really started.
    bool mGl = false;

    QString modPath() const { return f.mod.path(); }
    // Joins the mod folder with the database's relative folder for the tank. For Warden the
    // expected messages below show the relative part as "vehicles/velmora/V04_Warden".
    QString tankFolder(const QString &name)
    {
        return modPath() + QLatin1Char('/') + Database::instance()->tankDirectory(name);
    }
    // Empties the mod folder between cases.
    void emptyMod()
    {
        // The folder is removed and made again, not just emptied. modPath is written back because
        // checksComeInOrder and editTexture clear it and later cases need it set.
        QDir(modPath()).removeRecursively();
        QDir().mkpath(modPath());
        Settings::instance()->modPath = modPath();
    }

    // What a load shows in the window: turret and gun boxes, rotation ranges, the
    // newest recent tank, the armour table and results, the status bar.
    QStringList windowState()
    {
        // The list is compared whole. A change in any box item, range, enabled flag, recent entry,
        // armour row count, result text or status message makes two states differ.
        Ui_MainWindow &ui = f.ui();
        QStringList state;
        // Each combo box adds all of its item texts and then its current text, so both the choices
        // and the selection count.
        for (const QComboBox *box : {ui.turretComboBox, ui.gunComboBox}) {
            for (int i = 0; i < box->count(); ++i) {
                state.append(box->itemText(i));
            }
            state.append(box->currentText());
        }
        // Each spin adds its minimum, maximum and enabled flag as one string, in the form "min to
        // max, enabled".
        for (const QDoubleSpinBox *spin : {ui.turretRotationSpin, ui.gunRotationSpin}) {
            state.append(QStringLiteral("%1 to %2, %3")
                             .arg(spin->minimum())
                             .arg(spin->maximum())
                             .arg(spin->isEnabled()));
        }
        state.append(ui.menuRecent_Tanks->actions().value(0)->text());
        const QAbstractItemModel *armour = ui.armorTableView->model();
        // A missing model is written as -1, so "no table" stays distinct from an empty table with
        // 0 rows.
        state.append(QString::number(armour ? armour->rowCount() : -1));
        state.append(ui.armorResultsText->toPlainText());
        // Only the text before the first " in: " is kept. A message "A in: B" compares as "A", so
        // whatever follows " in: " cannot make two loads differ.
        state.append(
            f.window->statusBar()->currentMessage().section(QStringLiteral(" in: "), 0, 0));
        return state;
    }

private slots:
    void initTestCase()
    {
        HULLSCOPE_REQUIRE_WINDOW_GL();
        QVERIFY(f.start());
        mGl = true;
        // No frames needed: keep the frame loop off the shared cores.
        f.view()->paintBlocked = true;
    }

    // Qt Test calls this before every test function and before every data row.
    void init()
    {
        f.boxes.clear();
        f.answers.clear();
        f.urls.urls.clear();
        emptyMod();
    }

    void cleanupTestCase()
    {
        // Qt Test still calls cleanupTestCase when initTestCase fails or skips, so stop() is
        // guarded by mGl.
        if (mGl) {
            f.stop();
        }
    }

    // Without a mod folder only its warning shows, before the selection is looked at;
    // the UV map needs no mod folder, only a selection.
    void checksComeInOrder_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<bool>("needsModFolder");
        for (const char *slot : {"openDirectory", "createDirectory", "extractTextures",
                                 "editTexture", "exportTankMesh"}) {
            // Five of the six operations share the mod-folder check. The row name is the slot that
            // invokeMethod calls by name.
            QTest::newRow(slot) << QByteArray(slot) << true;
        }
        QTest::newRow("generateUVMap") << QByteArray("generateUVMap") << false;
    }

    void checksComeInOrder()
    {
        QFETCH(QByteArray, slot);
        QFETCH(bool, needsModFolder);
        TankListView *list = f.ui().mTankListView;
        // An invalid index clears the selection, so both passes reach the selection check with no
        // tank chosen.
        list->setCurrentIndex(QModelIndex());
        Settings::instance()->modPath.clear();
        // invokeMethod returns false when no invokable method has this name, so a renamed slot
        // fails here rather than passing silently.
        QVERIFY(QMetaObject::invokeMethod(list, slot.constData()));
        QCOMPARE(f.boxTexts(),
                 QStringList {needsModFolder ? QStringLiteral("You must select a mod folder in the "
                                                              "application preferences.")
                                             : QStringLiteral("You must select a tank.")});
        QCOMPARE(f.boxes.at(0).icon, QMessageBox::Warning);
        QCOMPARE(f.boxes.at(0).title, QStringLiteral("Hullscope"));
        f.boxes.clear();
        // With the mod folder back, all six slots must stop at the selection check. For
        // generateUVMap both passes give the same message.
        Settings::instance()->modPath = modPath();
        QVERIFY(QMetaObject::invokeMethod(list, slot.constData()));
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("You must select a tank.")});
        f.boxes.clear();
    }

    void keysAndDoubleClickLoad()
    {
        TankListView *list = f.ui().mTankListView;
        QVERIFY(f.select(QStringLiteral("Warden")));
        // Unloading and clearing the flag mean the Return key itself has to load the tank for the
        // next two checks to pass.
        f.loader()->unload();
        f.loader()->loaded = false;
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(f.loader()->tankName, QStringLiteral("Warden"));
        QVERIFY(f.loader()->loaded);

        QVERIFY(f.select(QStringLiteral("Sprite")));
        // A keypad Enter carries KeypadModifier. It must load just as Return does.
        QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f.loader()->tankName, QStringLiteral("Sprite"));

        QVERIFY(f.select(QStringLiteral("Warden")));
        const QPoint row = list->visualRect(list->currentIndex()).center();
        // A right-button double click leaves the earlier load in place, so the tank name is still
        // Sprite.
        QTest::mouseDClick(list->viewport(), Qt::RightButton, {}, row);
        QCOMPARE(f.loader()->tankName, QStringLiteral("Sprite"));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        QCOMPARE(f.loader()->tankName, QStringLiteral("Warden"));
        QVERIFY(f.boxes.isEmpty());
    }

    // Below the last row the menu still opens, with the six operations in order, and
    // they act on the current row.
    void contextMenuBelowTheLastRow()
    {
        TankListView *list = f.ui().mTankListView;
        QVERIFY(f.select(QStringLiteral("Warden")));
        // The last row of the real model. The click point sits 10 pixels below its bottom-left
        // corner.
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        const QPoint below = list->visualRect(last).bottomLeft() + QPoint(5, 10);
        // The point must still be inside the viewport, which requires the list to be shorter than
        // its viewport. Otherwise the event would not land on empty list space.
        QVERIFY(list->viewport()->rect().contains(below));
        QStringList shown;
        // The zero timer fires only once the event loop runs again. That happens while the menu is
        // open inside sendEvent. The lambda records the actions and closes the menu, which lets
        // sendEvent return.
        QTimer::singleShot(0, this, [&]() {
            QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *action : menu->actions()) {
                shown.append(action->text());
            }
            // "Create tank directory" on the current row.
            menu->actions().at(1)->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, below,
                                list->viewport()->mapToGlobal(below));
        QApplication::sendEvent(list->viewport(), &event);
        QCOMPARE(shown, QStringList({"Open tank directory", "Create tank directory",
                                     "Extract all tank textures", "Edit tank textures",
                                     "Generate UV Map", "Export tank mesh"}));
        // The folder belongs to Warden, the current row, even though the click fell below every
        // row.
        QVERIFY(QFileInfo(tankFolder(QStringLiteral("Warden"))).isDir());
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Create directory completed.")});
        f.boxes.clear();
    }

    // A tank made current by an operation is shown as "Load" would show it.
    void operationLoadsLikeLoad()
    {
        QVERIFY(f.load(QStringLiteral("Warden")));
        const QStringList loaded = windowState();
        // Sprite must give a different state, or the final comparison would prove nothing.
        QVERIFY(f.load(QStringLiteral("Sprite")));
        QVERIFY(windowState() != loaded);
        // Overwriting the results text means the final match shows that the operation redrew the
        // results, rather than leaving Sprite's text in place.
        f.ui().armorResultsText->setPlainText(QStringLiteral("a shot at Sprite"));
        QVERIFY(f.select(QStringLiteral("Warden")));
        // Warden is only selected, not loaded. Creating its folder must make it current and redraw
        // the window exactly as the first load did.
        f.ui().mTankListView->createDirectory();
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Create directory completed.")});
        f.boxes.clear();
        QCOMPARE(windowState(), loaded);
    }

    // The tool dialogs belong to the main window even when the Tanks dock floats.
    void dialogsBelongToTheWindow_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::newRow("texture picker") << QByteArray("editTexture");
        QTest::newRow("UV map") << QByteArray("generateUVMap");
    }

    void dialogsBelongToTheWindow()
    {
        QFETCH(QByteArray, slot);
        QVERIFY(f.select(QStringLiteral("Warden")));
        QDockWidget *dock = f.ui().TanksDock;
        // Floating makes the dock a window of its own. A dialog parented to the dock's window
        // would then differ from the main window.
        dock->setFloating(true);
        QWidget *parent = nullptr;
        // The dialog runs its own loop inside the invoked slot. Polling every 10 ms finds it
        // there, records its parent, and rejects it so invokeMethod can return.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&]() {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                parent = dialog->parentWidget();
                dialog->reject();
            }
        });
        poll.start(10);
        QVERIFY(QMetaObject::invokeMethod(f.ui().mTankListView, slot.constData()));
        poll.stop();
        dock->setFloating(false);
        QCOMPARE(parent, f.window.get());
        QVERIFY(f.boxes.isEmpty());
    }

    // A folder the desktop does not open leaves a warning line naming it.
    void unopenedFolderIsLogged_data()
    {
        QTest::addColumn<bool>("screenshots");
        QTest::newRow("tank directory") << false;
        QTest::newRow("screenshot directory") << true;
    }

    void unopenedFolderIsLogged()
    {
        QFETCH(bool, screenshots);
        QVERIFY(f.select(QStringLiteral("Warden")));
        // The folder already exists, so openDirectory goes straight to the desktop instead of
        // asking first.
        QVERIFY(QDir().mkpath(tankFolder(QStringLiteral("Warden"))));
        // The screenshot folder is expected with a trailing separator and the tank folder without
        // one, both in native form.
        const QString folder = QDir::toNativeSeparators(
            screenshots ? Settings::instance()->screenshotPath + QDir::separator()
                        : tankFolder(QStringLiteral("Warden")));
        const QString line = QStringLiteral("Failed to open folder: ") + folder;
        // Counting before and after isolates this call from any earlier lines that have the same
        // text.
        const int before = WindowFixture::logCount(line, Warning);
        // A handler without its slot makes the desktop answer that nothing opened.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &f.urls, "missing");
        // The missing slot makes Qt warn. ignoreMessage keeps that warning from failing the run,
        // and the test fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such method .*missing"));
        if (screenshots) {
            f.window->openScreenshotDir();
        } else {
            f.ui().mTankListView->openDirectory();
        }
        // The handler is global to the application, so "open" is restored for the later cases that
        // read the opened URLs.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &f.urls, "open");
        QCOMPARE(WindowFixture::logCount(line, Warning), before + 1);
        QVERIFY(f.boxes.isEmpty());
    }

    void openDirectoryOffersToCreate()
    {
        TankListView *list = f.ui().mTankListView;
        QVERIFY(f.select(QStringLiteral("Warden")));
        const QString folder = tankFolder(QStringLiteral("Warden"));
        const QString question = QStringLiteral(
            "Warden directory does not exist in the mod folder.\nWould you like to create it?");

        f.answers = {QMessageBox::Cancel};
        list->openDirectory();
        QCOMPARE(f.boxTexts(), QStringList {question});
        // Ok and Cancel are offered, and Cancel is the default, so pressing Enter creates nothing.
        QCOMPARE(f.boxes.at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(f.boxes.at(0).defaultButton, QMessageBox::Cancel);
        QVERIFY(f.urls.urls.isEmpty());
        QVERIFY(!QFileInfo::exists(folder));

        // With no answer queued, the question is accepted: the folder is created, logged once, and
        // then opened.
        f.boxes.clear();
        const int created = WindowFixture::logCount(QStringLiteral("Created directory: "));
        list->openDirectory();
        QCOMPARE(f.boxTexts(), QStringList({question, "Create directory completed."}));
        // The log line carries the folder as tankFolder builds it, and only one such line is
        // added.
        QCOMPARE(WindowFixture::logCount(QStringLiteral("Created directory: ") + folder),
                 created + 1);
        QCOMPARE(f.urls.urls, QList<QUrl> {QUrl::fromLocalFile(folder)});

        // Already there: opened at once; create says so and logs nothing.
        f.boxes.clear();
        f.urls.urls.clear();
        list->openDirectory();
        QVERIFY(f.boxes.isEmpty());
        QCOMPARE(f.urls.urls.size(), 1);
        // Creating an existing folder shows a box but adds no "Created directory" line.
        list->createDirectory();
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Directory already exists.")});
        QCOMPARE(WindowFixture::logCount(QStringLiteral("Created directory: ")), created + 1);
        f.boxes.clear();
    }

    // A file where a folder must go: only the failure and its log line, and nothing
    // is opened afterwards.
    void failedCreationStopsTheOpen()
    {
        QVERIFY(f.select(QStringLiteral("Warden")));
        // A plain file named "vehicles" at the mod root blocks every folder beneath that name.
        QVERIFY(writeFile(modPath() + QStringLiteral("/vehicles"), "in the way"));
        const int created = WindowFixture::logCount(QStringLiteral("Created directory: "));
        f.ui().mTankListView->openDirectory();
        // The first box, the question whether to create the folder, is skipped. The remaining box
        // must be the failure alone, ending with the system's reason.
        QCOMPARE(f.boxTexts().mid(1),
                 QStringList {QStringLiteral("Failed to create directory: ")
                              + QDir::toNativeSeparators(tankFolder(QStringLiteral("Warden")))
                              + QStringLiteral(": Not a directory")});
        // The count is absolute, not a difference. It holds because no earlier case in declaration
        // order logs this text.
        QCOMPARE(WindowFixture::logCount(QStringLiteral("Failed to create directory: "), Warning),
                 1);
        QCOMPARE(WindowFixture::logCount(QStringLiteral("Created directory: ")), created);
        QVERIFY(f.urls.urls.isEmpty());
        f.boxes.clear();
    }

    // A tank that cannot be made current stops the operation with one message.
    void failedLoadStopsTheOperation()
    {
        TankListView *list = f.ui().mTankListView;
        // The real model is kept so it can be put back after the list shows one unknown name.
        QAbstractItemModel *listed = list->model();
        QStringListModel unknown({QStringLiteral("Nobody")});
        list->setModel(&unknown);
        list->setCurrentIndex(unknown.index(0, 0));
        list->exportTankMesh();
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Failed to load tank: Nobody")});
        // An operation that stops at the load writes nothing, so the freshly emptied mod folder
        // stays empty.
        QVERIFY(QDir(modPath()).isEmpty());
        list->setModel(listed);
        f.boxes.clear();
    }

    void exportWritesEveryFormIntoAFreshModFolder_data()
    {
        // The data function reads the window's buttons. This works because Qt Test runs it after
        // initTestCase has started the window.
        QTest::addColumn<QAbstractButton *>("form");
        QTest::addColumn<QString>("subfolder");
        QTest::newRow("undamaged")
            << static_cast<QAbstractButton *>(f.ui().UndamagedBtn) << "normal/lod0";
        QTest::newRow("destroyed")
            << static_cast<QAbstractButton *>(f.ui().DamagedBtn) << "crash/lod0";
        QTest::newRow("collision")
            << static_cast<QAbstractButton *>(f.ui().CollisionBtn) << "collision";
    }

    void exportWritesEveryFormIntoAFreshModFolder()
    {
        QFETCH(QAbstractButton *, form);
        QFETCH(QString, subfolder);
        QVERIFY(f.select(QStringLiteral("Warden")));
        // Clicking the form's button chooses which form is exported. The export must then write
        // into that form's subfolder.
        form->click();
        f.ui().mTankListView->exportTankMesh();
        // Undamaged is restored so that later cases start in the undamaged form.
        f.ui().UndamagedBtn->click();
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Export tank completed.")});
        f.boxes.clear();
        const QDir folder(tankFolder(QStringLiteral("Warden")) + QLatin1Char('/') + subfolder);
        const QStringList objs = folder.entryList({QStringLiteral("*.obj")}, QDir::Files);
        QCOMPARE(objs.size(), 4);
        for (const QString &obj : objs) {
            // Each exported file is checked by the external assimp tool. It must be on PATH, exit
            // with 0 within a minute, and print a face count.
            QProcess assimp;
            assimp.start(QStringLiteral("assimp"), {QStringLiteral("info"), folder.filePath(obj)});
            QVERIFY(assimp.waitForFinished(60000));
            const QByteArray out = assimp.readAllStandardOutput();
            QCOMPARE(assimp.exitCode(), 0);
            QVERIFY2(out.contains("Faces:"), out.constData());
        }
    }

    // A file that cannot be written is a failure, never "completed".
    void failedExportIsReported()
    {
        QVERIFY(f.select(QStringLiteral("Warden")));
        // A first export creates the files, so the second one runs into the directory that
        // replaces one of them.
        f.ui().mTankListView->exportTankMesh();
        f.boxes.clear();
        const QString folder =
            tankFolder(QStringLiteral("Warden")) + QStringLiteral("/normal/lod0");
        const QStringList objs = QDir(folder).entryList({QStringLiteral("*.obj")}, QDir::Files);
        QVERIFY(!objs.isEmpty());
        QVERIFY(QFile::remove(folder + QLatin1Char('/') + objs.first()));
        // A directory with the file's own name makes opening that path for writing fail.
        QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + objs.first()));
        f.ui().mTankListView->exportTankMesh();
        QCOMPARE(f.boxTexts(),
                 QStringList {QStringLiteral("Failed to export tank: Warden\nFailed to open file "
                                             "for writing: ")
                              + QDir::toNativeSeparators(folder + QLatin1Char('/') + objs.first())
                              + QStringLiteral(": Filename refers to a directory")});
        QCOMPARE(f.boxes.at(0).icon, QMessageBox::Warning);
        // At least one line, because the export failure may be logged more than once.
        QVERIFY(WindowFixture::logCount(QStringLiteral("Failed to export tank: Warden"), Warning)
                >= 1);
        f.boxes.clear();
    }

    // A folder that refuses what is written into it: the box names the folder or the
    // file and the system's reason. "folder" is made and made read-only first.
    void refusedWritesSayWhy_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected"); // <mod> stands for the mod folder
        // The first file of the list, of the destroyed form.
        const QString texture = QStringLiteral("vehicles/velmora/V04_Warden/Hull_CM.dds");
        // With no folder given, the mod root itself is made read-only, so the first folder that
        // must be created under it is refused.
        QTest::newRow("extraction, a folder")
            << "extract" << QString()
            << "Failed to extract textures\nFailed to create directory: <mod>/vehicles/"
               "velmora/V04_Warden: Permission denied";
        // Here the tank's own folder is read-only. It exists, so the extraction gets past folder
        // creation and fails on its first file.
        QTest::newRow("extraction, a file")
            << "extract"
            << "vehicles/velmora/V04_Warden"
            << "Failed to extract textures\nFailed to open file for writing: <mod>/" + texture
                   + ": Permission denied";
        QTest::newRow("created folder")
            << "create" << QString()
            << "Failed to create directory: <mod>/vehicles/velmora/V04_Warden: Permission denied";
        // The mod root refuses the first folder under it, yet the message names the full lod0
        // target.
        QTest::newRow("export, a folder")
            << "export" << QString()
            << "Failed to create directory: <mod>/vehicles/velmora/V04_Warden/normal/lod0: "
               "Permission denied";
        QTest::newRow("camouflage copy, a folder")
            << "copy" << QString()
            << "Failed to create directory: <mod>/vehicles/camouflage: Permission denied";
        QTest::newRow("camouflage copy")
            << "copy"
            << "vehicles/camouflage"
            << "Failed to open file for writing: <mod>/vehicles/camouflage/"
               "velmora_summer_1.dds: Permission denied";
    }
    void refusedWritesSayWhy()
    {
        QFETCH(QString, operation);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QVERIFY(f.select(QStringLiteral("Warden")));
        // An empty folder column means the mod root itself.
        const QString refusing = folder.isEmpty() ? modPath() : modPath() + '/' + folder;
        // The folder has to exist before it can be made read-only.
        QVERIFY(QDir().mkpath(refusing));
        {
            ReadOnlyFolder readOnly(refusing);
            HULLSCOPE_REQUIRE_READ_ONLY(readOnly);
            if (operation == QLatin1String("extract")) {
                f.ui().mTankListView->extractTextures();
            } else if (operation == QLatin1String("create")) {
                f.ui().mTankListView->createDirectory();
            } else if (operation == QLatin1String("export")) {
                f.ui().mTankListView->exportTankMesh();
            } else {
                // Copying returns false when the write is refused. The box text is checked below
                // like the others.
                QVERIFY(!MainWindow::exportGameFile(
                    f.window.get(), QStringLiteral("vehicles/camouflage/velmora_summer_1.dds")));
            }
        }
        // Only the <mod> marker is replaced with the native mod path. The rest of each expected
        // string keeps its forward slashes.
        QCOMPARE(f.boxTexts(), QStringList {expected.replace(QStringLiteral("<mod>"),
                                                             QDir::toNativeSeparators(modPath()))});
        QCOMPARE(f.boxes.at(0).icon, QMessageBox::Warning);
        f.boxes.clear();
    }

    // The user's own Cancel in the progress dialog is no failure: no box says so.
    void cancelledExtractionShowsNothing()
    {
        QVERIFY(f.select(QStringLiteral("Warden")));
        // With overwriting off, a second extraction asks before replacing each existing file. The
        // first extraction creates those files.
        Settings::instance()->overwriteTextures = false;
        f.ui().mTankListView->extractTextures();
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Extraction completed.")});
        f.boxes.clear();
        // Cancelled while the first overwrite question is open.
        f.onBox = [](const MessageBoxRequest &) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *progress = qobject_cast<QProgressDialog *>(widget)) {
                    progress->cancel();
                }
            }
        };
        // The queued Cancel answers the first question, after the hook has already cancelled the
        // progress dialog.
        f.answers = {QMessageBox::Cancel};
        const QString failed = QStringLiteral("Failed to extract textures");
        const int failedBefore = WindowFixture::logCount(failed, Warning);
        f.ui().mTankListView->extractTextures();
        f.onBox = nullptr;
        // Exactly one box: the overwrite question. Cancelling produces neither a failure box nor a
        // "completed" box.
        QCOMPARE(f.boxes.size(), 1);
        QVERIFY2(f.boxes.at(0).text.endsWith(
                     QStringLiteral(" already exists.\nAre you sure you want to overwrite this "
                                    "file?")),
                 qPrintable(f.boxes.at(0).text));
        // An unchanged count shows the cancel was not logged as a failed extraction.
        QCOMPARE(WindowFixture::logCount(failed, Warning), failedBefore);
        f.boxes.clear();
    }

    void editTexture()
    {
        TankListView *list = f.ui().mTankListView;
        QVERIFY(f.select(QStringLiteral("Warden")));
        // Collision mode with the mod folder cleared shows the collision message, so that check
        // comes before the mod-folder check.
        f.ui().CollisionBtn->click();
        Settings::instance()->modPath.clear();
        list->editTexture();
        QCOMPARE(f.boxTexts(),
                 QStringList {QStringLiteral("Edit texture not available in collision mode.")});
        f.ui().UndamagedBtn->click();
        Settings::instance()->modPath = modPath();
        f.boxes.clear();

        // "#" and "%" in the name would be lost if the path were passed as a URL string, so the
        // round trip below catches wrong encoding.
        const QString texture = QStringLiteral("vehicles/velmora/V04_Warden/Hull #1 100%.dds");
        const QString file = modPath() + QLatin1Char('/') + texture;
        // Missing, and the extraction declined: nothing opens.
        f.answers = {QMessageBox::Cancel};
        // The picked texture is passed directly, so no picker dialog opens.
        list->editPickedTexture(QStringLiteral("Warden"), texture);
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral(
                                   "Warden textures do not exist in the mod folder.\nWould "
                                   "you like to extract them?")});
        QVERIFY(f.urls.urls.isEmpty());
        f.boxes.clear();

        // No editor: the desktop gets a file URL that survives "#" and "%".
        QVERIFY(writeFile(file, "dds"));
        Settings::instance()->imageEditorPath.clear();
        list->editPickedTexture(QStringLiteral("Warden"), texture);
        QCOMPARE(f.urls.urls, QList<QUrl> {QUrl::fromLocalFile(file)});
        // Turning the URL back into a path must give the exact file name, including "#" and "%".
        QCOMPARE(f.urls.urls.at(0).toLocalFile(), file);

        // An editor gets the native path as its one argument.
        const QString script = modPath() + QStringLiteral("/editor.sh");
        const QString out = modPath() + QStringLiteral("/argument.txt");
        // The script writes its first argument into the out file with no newline. The file then
        // holds exactly the path the editor received.
        QVERIFY(writeFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + out.toUtf8() + "'\n"));
        // Owner execute permission lets the script run as the editor.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Settings::instance()->imageEditorPath = script;
        list->editPickedTexture(QStringLiteral("Warden"), texture);
        // The editor runs as a separate process, so the test waits up to ten seconds for its
        // output file to appear.
        QVERIFY(QTest::qWaitFor([&]() { return QFileInfo(out).size() > 0; }, 10000));
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), file);

        // One that does not start: a log line, no box.
        Settings::instance()->imageEditorPath = modPath() + QStringLiteral("/no-editor");
        const int failed = WindowFixture::logCount(
            QStringLiteral("Failed to open external image editor: "), Warning);
        list->editPickedTexture(QStringLiteral("Warden"), texture);
        QCOMPARE(WindowFixture::logCount(QStringLiteral("Failed to open external image editor: "),
                                         Warning),
                 failed + 1);
        // The editor setting is cleared so later cases open textures through the desktop.
        Settings::instance()->imageEditorPath.clear();
        QVERIFY(f.boxes.isEmpty());
    }

    // A package member copied to its game path in the mod folder, byte for byte.
    void camouflageTextureCopy()
    {
        const QString member = QStringLiteral("vehicles/camouflage/velmora_summer_1.dds");
        const QString target = modPath() + QLatin1Char('/') + member;
        // The member exists in the sample packages, so the copy returns true and reports
        // completion.
        QVERIFY(MainWindow::exportGameFile(f.window.get(), member));
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Export completed.")});
        QProcess unzip;
        // unzip -p writes the member straight to standard output, giving the reference bytes to
        // compare with the copy.
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"),
                     SAMPLE + QStringLiteral("/Brastel/res/packages/shared_content.pkg"), member});
        QVERIFY(unzip.waitForFinished(30000));
        const QByteArray expected = unzip.readAllStandardOutput();
        // An empty reference would make an empty copy compare as equal, so it is rejected first.
        QVERIFY(!expected.isEmpty());
        QFile copied(target);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), expected);
        copied.close();

        // There already: asked, and Cancel leaves it.
        QVERIFY(writeFile(target, "mine"));
        f.boxes.clear();
        f.answers = {QMessageBox::Cancel};
        QVERIFY(!MainWindow::exportGameFile(f.window.get(), member));
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral(
                                   "WARNING! vehicles/camouflage/velmora_summer_1.dds already "
                                   "exists.\nAre you sure you want to overwrite this file?")});
        QCOMPARE(f.boxes.at(0).defaultButton, QMessageBox::Cancel);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("mine"));
        copied.close();

        f.boxes.clear();
        // A name that is in none of the archives returns false, and the box names it.
        QVERIFY(!MainWindow::exportGameFile(f.window.get(), QStringLiteral("vehicles/none.dds")));
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral(
                                   "Failed to find: vehicles/none.dds in any zip archives.")});

        // A folder in the way of the target's folder: a failure, never "completed".
        emptyMod();
        QVERIFY(writeFile(modPath() + QStringLiteral("/vehicles"), "in the way"));
        f.boxes.clear();
        QVERIFY(!MainWindow::exportGameFile(f.window.get(), member));
        // Only the mod path is in native form. The part of the message after it keeps forward
        // slashes.
        QCOMPARE(f.boxTexts(),
                 QStringList {QStringLiteral("Failed to create directory: ")
                              + QDir::toNativeSeparators(modPath())
                              + QStringLiteral("/vehicles/camouflage: Not a directory")});
        f.boxes.clear();
    }

    void camouflageExportsNeedATankAndCamouflage()
    {
        f.loader()->unload();
        f.loader()->loaded = false;
        // Both exports check for a loaded tank first, so each of them shows the same message.
        f.window->exportCamoPattern();
        f.window->exportCamoBake();
        QCOMPARE(f.boxTexts(),
                 QStringList({"You must load a tank first.", "You must load a tank first."}));
        QVERIFY(f.load(QStringLiteral("Warden")));
        f.boxes.clear();
        // Once a tank is loaded, the pattern export checks for camouflage next. That message is
        // informational, not a warning.
        f.window->exportCamoPattern();
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("You must enable camouflage first.")});
        QCOMPARE(f.boxes.at(0).icon, QMessageBox::Information);
        f.boxes.clear();
    }
};

HULLSCOPE_WINDOW_TEST_MAIN(TestTankListGl)
#include "test_tanklist_gl.moc"
