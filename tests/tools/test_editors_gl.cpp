// The screenshot dialog and the .visual editor (with its highlighting and find form)
// inside the main window on the small sample game, driven through their real widgets;
// boxes and file choosers are answered through the dialog seam.
#include "ui/windowtestsupport.h"

#include "tools/findreplaceform.h"
#include "tools/screenshotui.h"
#include "tools/visualeditwidget.h"
#include "tools/xmlhighlighter.h"

#include "tank/turretgunchooser.h"

#include "render/mesh.h"
#include "render/visual.h"

#include "core/constants.h"
#include "core/messagestrings.h"

#include <QImageWriter>
#include <QLineEdit>
#include <QProcess>

namespace {

// Runs a program to completion and returns its standard output followed by its standard error as
// one UTF-8 string. When exitCode is given it receives the program's exit code, or -1 if the
// process did not exit normally.
QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // Waits at most 60000 ms and ignores whether the wait timed out; the output read afterwards is
    // whatever the program had produced by then.
    process.waitForFinished(60000);
    if (exitCode) {
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// Sum of the absolute red, green and blue differences, ignoring alpha, so the range is 0 to 765;
// for example red (255,0,0) against dark red (128,0,0) gives 127.
int colourDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
           + std::abs(a.blue() - b.blue());
}

// Pixels of image within rect whose colour lies within tolerance of wanted.
int countNear(const QImage &image, const QRect &rect, const QColor &wanted, int tolerance)
{
    int count = 0;
    // QRect's bottom() and right() are inclusive, so both loops use <= and visit every pixel of
    // the rect; the rect must lie inside the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // The comparison yields a bool, which adds 1 for each matching pixel and 0 otherwise.
            count += colourDistance(image.pixelColor(x, y), wanted) <= tolerance;
        }
    }
    return count;
}

// The build-directory macro is a string literal, so the adjacent literal concatenates with it at
// compile time.
const QString ARTIFACTS = QStringLiteral(HULLSCOPE_BUILD_DIR "/test-artifacts");

} // namespace

class TestEditorsGl : public QObject
{
    Q_OBJECT

    WindowFixture f;
    // Every file chooser request the window makes during a test is appended here; cleanup()
    // empties it after each test.
    QList<FileChooserRequest> mChoosers;
    // Answer the chooser handler returns; an empty string acts as a cancelled chooser.
    QString mChosenFile;
    // Becomes true only after the GL requirement in initTestCase passes, and guards the checks in
    // cleanup() and cleanupTestCase().
    bool mGl = false;

    Ui_MainWindow &ui() { return f.ui(); }
    RenderWidget *view() { return f.view(); }
    VisualEditWidget *editor()
    {
        // Relies on the window's visual editor being a VisualEditWidget; static_cast does no
        // runtime check.
        return static_cast<VisualEditWidget *>(MainWindow::visualEditor());
    }
    TankLoader *loader() { return f.loader(); }
    QString errors() const { return Log::instance()->text(Error); }
    QString temp(const QString &name) const { return f.mod.filePath(name); }
    // QVERIFY inside a void helper returns only from the helper, so a failure is recorded but the
    // calling test keeps running.
    void waitFrames(int frames) { QVERIFY(f.waitFrames(frames)); }
    void load(const QString &name) { QVERIFY2(f.loadWithButton(name), qPrintable(name)); }

    // Text of the visual for part index part of the current tank model, or an empty string when
    // that part has no mesh or the mesh has no visual.
    QString partText(int part) const
    {
        const Mesh *mesh =
            TankLoader::instance()->partMesh(quint32(part), TankLoader::instance()->tankModel);
        return mesh && mesh->visual ? mesh->visual->text : QString();
    }

    void checkPanesShowTheTank()
    {
        // Panes 0 to 3 map to part indices 0 to 3, so each pane must hold exactly its part's
        // visual text, and that text must not be empty.
        for (int pane = 0; pane < 4; ++pane) {
            QVERIFY(!partText(pane).isEmpty());
            QCOMPARE(editor()->editor(pane)->toPlainText(), partText(pane));
        }
    }

    // Saves the pane through its own save button; answers the one box it shows.
    MessageBoxRequest saveThroughButton(int pane)
    {
        // The four save buttons in pane order, using the names from the form as they stand.
        const QList<QToolButton *> buttons = {
            editor()->ui.chassisSaveButton, editor()->ui.chassisSaveButton_3,
            editor()->ui.chassisSaveButton_4, editor()->ui.chassisSaveButton_5};
        // The pane's tab is made current before clicking, so the save acts on a visible pane.
        editor()->ui.visualTab->setCurrentIndex(pane);
        f.boxes.clear();
        buttons.at(pane)->click();
        // value(0) yields a default-constructed request when no box appeared, so the caller still
        // gets a value even after the count check below fails.
        const MessageBoxRequest box = f.boxes.value(0);
        // QCOMPARE expands to a bare return, which cannot compile in a function that returns a
        // value; wrapping it in a void lambda lets the check run here.
        [&]() { QCOMPARE(f.boxes.size(), 1); }();
        f.boxes.clear();
        return box;
    }

    // A dialog on the view as the window makes it, shown but not run.
    std::unique_ptr<ScreenShotUI> openScreenshot()
    {
        // Parented to the main window and handed the render view; the unique_ptr deletes it when
        // the caller's scope ends.
        auto dialog = std::make_unique<ScreenShotUI>(f.window.get(), view());
        dialog->show();
        // Same lambda wrapping as above, because this function returns the dialog.
        [&]() { QVERIFY(QTest::qWaitForWindowExposed(dialog.get())); }();
        return dialog;
    }

    // Sets the chooser's answer, the size boxes and the transparency box, then presses OK and
    // requires exactly one completion box with the application title and a hidden dialog. Returns
    // the image read back from disk.
    QImage saveShot(ScreenShotUI &dialog, const QString &file, int width, int height,
                    bool transparent)
    {
        mChosenFile = file;
        dialog.ui.widthSpinBox->setValue(width);
        dialog.ui.heightSpinBox->setValue(height);
        dialog.ui.transparencyCheckBox->setChecked(transparent);
        f.boxes.clear();
        QTest::mouseClick(dialog.ui.okButton, Qt::LeftButton);
        [&]() {
            QCOMPARE(f.boxes.size(), 1);
            QCOMPARE(f.boxes.at(0).text, QStringLiteral("Screenshot save operation complete."));
            QCOMPARE(f.boxes.at(0).title, APP_NAME);
            QVERIFY(!dialog.isVisible());
        }();
        f.boxes.clear();
        // A name without a .png or .tiff suffix is read back with .png appended, matching where
        // the dialog writes it; for example "plain" is read from "plain.png".
        return QImage(file.endsWith(QLatin1String(".tiff")) || file.endsWith(QLatin1String(".png"))
                          ? file
                          : file + QStringLiteral(".png"));
    }

private slots:
    void initTestCase()
    {
        // The main window needs GL; mGl stays false unless execution gets past this point.
        HULLSCOPE_REQUIRE_WINDOW_GL();
        mGl = true;
        QVERIFY(QDir().mkpath(ARTIFACTS));

        // Every chooser request is recorded, and the current mChosenFile is returned as if the
        // user had picked it.
        setFileChooserHandler([this](const FileChooserRequest &request) {
            mChoosers.append(request);
            return mChosenFile;
        });
        QVERIFY(f.start());
        QVERIFY(editor());
        // The visual editor exists as soon as the window starts but is not shown until it is asked
        // for.
        QVERIFY(!editor()->isVisible());
        // The mod folder points at a path inside the fixture's temp folder that does not exist
        // yet; withoutATank checks that it is still absent.
        Settings::instance()->modPath = temp(QStringLiteral("mod"));
        waitFrames(1);
    }

    void cleanup()
    {
        if (mGl) {
            // Each test must answer every box it causes; a leftover box fails here and the failure
            // prints the first box's text.
            QVERIFY2(f.boxes.isEmpty(), qPrintable(f.boxes.value(0).text));
        }
        f.boxes.clear();
        mChoosers.clear();
    }

    // Each row gives a view limit, the expected spin box maximum, and the expected sizes of
    // presets 7 and 6. The 16384 row shows the spin box maximum stopping at 8196 even when the
    // view allows more, and the 0 row gives all zeros.
    void presetsFollowTheViewLimit_data()
    {
        QTest::addColumn<int>("maxImageSize");
        QTest::addColumn<int>("boxMaximum");
        QTest::addColumn<QSize>("max");
        QTest::addColumn<QSize>("preset4320");
        QTest::newRow("4096") << 4096 << 4096 << QSize(4096, 4096) << QSize(4096, 4096);
        QTest::newRow("8196") << 8196 << 8196 << QSize(8000, 8000) << QSize(7680, 4320);
        QTest::newRow("16384") << 16384 << 8196 << QSize(8000, 8000) << QSize(7680, 4320);
        QTest::newRow("none") << 0 << 0 << QSize(0, 0) << QSize(0, 0);
    }

    void presetsFollowTheViewLimit()
    {
        QFETCH(int, maxImageSize);
        QFETCH(int, boxMaximum);
        QFETCH(QSize, max);
        QFETCH(QSize, preset4320);
        QCOMPARE(ScreenShotUI::spinBoxMaximum(maxImageSize), boxMaximum);
        QCOMPARE(ScreenShotUI::presetSize(7, maxImageSize), max);
        QCOMPARE(ScreenShotUI::presetSize(6, maxImageSize), preset4320);
        // Preset 0 stays 1280x720 whatever the limit, because the limit lies well above it.
        QCOMPARE(ScreenShotUI::presetSize(0, 16384), QSize(1280, 720));
    }

    // Before any tank: saving does nothing; the empty scene's background can be
    // transparent.
    void withoutATank()
    {
        // Relies on test slots running in declaration order, so no tank has been loaded yet.
        QVERIFY(!loader()->loaded);
        // With no tank, saving shows no box and does not create the mod folder.
        editor()->saveVisual();
        QVERIFY(f.boxes.isEmpty());
        QVERIFY(!QFileInfo::exists(temp(QStringLiteral("mod"))));

        // Nothing in the scene: no hangar, no grid (a checked box hides each).
        const bool hangarHidden = ui().HangarCheckBox->isChecked();
        const bool gridHidden = ui().GridCheckBox->isChecked();
        ui().HangarCheckBox->setChecked(true);
        ui().GridCheckBox->setChecked(true);
        // One run with a transparent background and one with an opaque one, each through a fresh
        // dialog.
        for (const bool transparent : {true, false}) {
            auto dialog = openScreenshot();
            const QImage image =
                saveShot(*dialog, temp(QStringLiteral("empty.png")), 320, 200, transparent);
            QCOMPARE(image.size(), QSize(320, 200));
            // The bool argument becomes part of the artifact name, so the two runs write separate
            // files.
            image.save(ARTIFACTS + QStringLiteral("/empty%1.png").arg(transparent));
            for (const QPoint corner : {QPoint(0, 199), QPoint(319, 199), QPoint(319, 0)}) {
                // Alpha must be 0 everywhere on a transparent shot and 255 on an opaque one.
                QCOMPARE(qAlpha(image.pixel(corner)), transparent ? 0 : 255);
            }
        }
        ui().HangarCheckBox->setChecked(hangarHidden);
        ui().GridCheckBox->setChecked(gridHidden);
    }

    void screenshotDialogStartsFromTheView()
    {
        // The frame is grabbed before the dialog opens, because opening it blocks the view's
        // painting.
        const QImage frame = view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!view()->paintBlocked);
        {
            auto dialog = openScreenshot();
            // Painting stays blocked for as long as the dialog exists.
            QVERIFY(view()->paintBlocked);
            QCOMPARE(dialog->size(), QSize(606, 386));
            // The defaults are preset 1 with 1920x1080, and the width maximum follows the view's
            // image size limit.
            QCOMPARE(dialog->ui.presetComboBox->currentIndex(), 1);
            QCOMPARE(dialog->ui.widthSpinBox->value(), 1920);
            QCOMPARE(dialog->ui.heightSpinBox->value(), 1080);
            QCOMPARE(dialog->ui.widthSpinBox->maximum(),
                     ScreenShotUI::spinBoxMaximum(view()->maxImageSize));
            QCOMPARE(dialog->ui.qualityDial->value(), 100);

            // The preview is the view's frame, scaled to the preview's size.
            QWidget *preview = dialog->ui.previewWidget;
            // The preview is stored as the texture of the widget's Window palette brush, so it is
            // read back from there.
            const QImage shown = preview->palette().brush(QPalette::Window).textureImage();
            QCOMPARE(shown.size(), preview->size());
            const QImage expected =
                frame.scaled(preview->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            int differing = 0;
            // Every fourth pixel in each direction is sampled; a sample differs when its colour
            // distance is above 24, and fewer than 10 differing samples are allowed, to tolerate
            // noise from scaling.
            for (int y = 0; y < shown.height(); y += 4) {
                for (int x = 0; x < shown.width(); x += 4) {
                    differing +=
                        colourDistance(shown.pixelColor(x, y), expected.pixelColor(x, y)) > 24;
                }
            }
            QVERIFY2(differing < 10, qPrintable(QString::number(differing)));

            // "4320p" through the combo box as the user picks it.
            dialog->ui.presetComboBox->setCurrentIndex(6);
            // setCurrentIndex does not emit activated(), which only a user's pick sends, so the
            // signal is emitted by hand to drive the dialog's handler.
            emit dialog->ui.presetComboBox->activated(6);
            QCOMPARE(dialog->ui.widthSpinBox->value(), 7680);
            QCOMPARE(dialog->ui.heightSpinBox->value(), 4320);

            // A cancelled chooser writes nothing and keeps the dialog open.
            mChosenFile.clear();
            QTest::mouseClick(dialog->ui.okButton, Qt::LeftButton);
            QCOMPARE(mChoosers.size(), 1);
            QCOMPARE(mChoosers.at(0).caption, QStringLiteral("Save Screenshot"));
            QCOMPARE(mChoosers.at(0).filter, QStringLiteral("Png (*.png);;Tiff (*.tiff)"));
            QVERIFY(dialog->isVisible());
            QVERIFY(f.boxes.isEmpty());
        }
        // Leaving the block destroys the dialog, and painting must resume.
        QVERIFY(!view()->paintBlocked);
    }

    void visualEditorFollowsLoadsFormsAndGuns()
    {
        load(QStringLiteral("Warden"));
        checkPanesShowTheTank();
        const QString undamagedTurret = editor()->ui.turretTextEdit->toPlainText();
        // Switching to the destroyed model must refresh every pane, and the turret text must
        // change; the undamaged mode is restored afterwards.
        loader()->damageModeChanged(Destroyed);
        checkPanesShowTheTank();
        QVERIFY(editor()->ui.turretTextEdit->toPlainText() != undamagedTurret);
        loader()->damageModeChanged(Undamaged);

        load(QStringLiteral("Bastion"));
        checkPanesShowTheTank();
        // Needs a tank with at least two turrets, the second of which has guns to choose from.
        const QVector<Turret> turrets = loader()->turretGunChooser()->turrets;
        QVERIFY(turrets.size() >= 2 && !turrets.at(1).guns.isEmpty());
        const QString oldGun = editor()->ui.gunTextEdit->toPlainText();
        const QString oldTurret = editor()->ui.turretTextEdit->toPlainText();
        // Changing the gun must refresh the gun pane and the turret pane alike.
        QVERIFY(
            loader()->changeGun(turrets.at(1).displayName, turrets.at(1).guns.at(1).displayName));
        checkPanesShowTheTank();
        QVERIFY(editor()->ui.gunTextEdit->toPlainText() != oldGun);
        QVERIFY(editor()->ui.turretTextEdit->toPlainText() != oldTurret);
        // Warden is loaded again so the following tests start from a known tank.
        load(QStringLiteral("Warden"));
    }

    void saveVisualWritesIntoTheModFolder()
    {
        Settings *settings = Settings::instance();
        const QString mod = settings->modPath;
        // With no mod folder set, saving must only warn with the select-mod-folder message.
        settings->modPath.clear();
        MessageBoxRequest box = saveThroughButton(0);
        QCOMPARE(box.text, MessageStrings::instance()->selectModFolder);
        QCOMPARE(box.icon, QMessageBox::Warning);
        settings->modPath = mod;
        QVERIFY(QDir().mkpath(mod));

        // The destroyed turret, into folders that do not exist yet.
        loader()->damageModeChanged(Destroyed);
        const QString gamePath = loader()->partMesh(2, Destroyed)->visual->fileName;
        const QString target = mod + QLatin1Char('/') + gamePath;
        QVERIFY(!QFileInfo::exists(QFileInfo(target).path()));
        box = saveThroughButton(2);
        QCOMPARE(box.text, QStringLiteral("Visual file saved ok."));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.parent, editor());
        QVERIFY(Log::instance()->text(Info).contains(QStringLiteral("Saving: ") + gamePath));
        QByteArray expected = editor()->ui.turretTextEdit->toPlainText().toUtf8();
        // The file on disk must have CR LF line ends, so the expected bytes are the pane's text
        // with every LF replaced.
        expected.replace('\n', "\r\n");
        QVERIFY(writeFile(temp(QStringLiteral("expected.visual")), expected));
        int code = -1;
        // cmp exits with 0 only when both files are byte-identical, and its output is shown on
        // failure.
        const QString cmp =
            run(QStringLiteral("cmp"), {temp(QStringLiteral("expected.visual")), target}, &code);
        QVERIFY2(code == 0, qPrintable(cmp));
        // xmllint --noout prints nothing for a well-formed file and exits with 0.
        const QString lint =
            run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), target}, &code);
        QVERIFY2(code == 0, qPrintable(lint));

        // Again, with text beyond ASCII: overwritten, UTF-8, CR LF.
        const QString text = QString::fromUtf8(
            "<root>\n\t<n\xc3\xa4me>\xe2\x82\xac \xf0\x9d\x94\x98</n\xc3\xa4me>\n</root>");
        editor()->ui.turretTextEdit->setPlainText(text);
        QCOMPARE(saveThroughButton(2).text, QStringLiteral("Visual file saved ok."));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The overwritten file must be exactly the UTF-8 bytes of the text, with LF turned into CR
        // LF.
        QCOMPARE(saved.readAll(), text.toUtf8().replace('\n', "\r\n"));
        // iconv exits with 0 only if the whole file decodes as UTF-8.
        run(QStringLiteral("iconv"),
            {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
             QStringLiteral("UTF-32"), target},
            &code);
        QCOMPARE(code, 0);
        // No file whose name continues past ".visual" may remain next to the target after the
        // writes.
        QVERIFY(!QDir(QFileInfo(target).path())
                     .entryList({QStringLiteral("*.visual.*")}, QDir::Files)
                     .size());
        loader()->damageModeChanged(Undamaged);
    }

    void saveVisualFailures()
    {
        Settings *settings = Settings::instance();
        const QString mod = settings->modPath;
        const QString hullPath = loader()->partMesh(1, Undamaged)->visual->fileName;

        // A target that is a folder: nothing written, the old state kept.
        QVERIFY(QDir().mkpath(mod + QLatin1Char('/') + hullPath));
        MessageBoxRequest box = saveThroughButton(1);
        QCOMPARE(box.text, QStringLiteral("Failed to open file for writing: ") + mod
                               + QLatin1Char('/') + hullPath
                               + QStringLiteral(": Filename refers to a directory"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY(Log::instance()->text(Warning).contains(box.text));
        // The blocking folder is still there afterwards.
        QVERIFY(QFileInfo(mod + QLatin1Char('/') + hullPath).isDir());

        // A folder path through a regular file.
        const QString gunPath = loader()->partMesh(3, Undamaged)->visual->fileName;
        settings->modPath = temp(QStringLiteral("blocked"));
        // A regular file named after the first segment of the gun's game path is written under a
        // new mod folder (for "a/b/c.visual" the segment is "a"), so creating the gun's folders
        // fails.
        QVERIFY(writeFile(settings->modPath + QLatin1Char('/') + gunPath.section('/', 0, 0), "x"));
        box = saveThroughButton(3);
        // The message names the gun file's full parent folder, not just the blocking file.
        const QString folder = QFileInfo(settings->modPath + QLatin1Char('/') + gunPath).path();
        QCOMPARE(box.text, QStringLiteral("Failed to create directory: ") + folder
                               + QStringLiteral(": Not a directory"));
        QVERIFY(Log::instance()->text(Warning).contains(box.text));

        // A mod folder that is gone is reported as one never chosen; nothing is made.
        settings->modPath = temp(QStringLiteral("gone/mod"));
        box = saveThroughButton(3);
        QCOMPARE(box.text, MessageStrings::instance()->selectModFolder);
        QVERIFY(!QFileInfo::exists(temp(QStringLiteral("gone"))));

        // A game path that climbs out of the mod folder is refused.
        settings->modPath = mod;
        Visual *chassis = loader()->partMesh(0, Undamaged)->visual.get();
        const QString chassisPath = chassis->fileName;
        // With the mod folder at temp("mod"), this path would resolve to temp("escaped.visual"),
        // which the check below requires to stay absent.
        chassis->fileName = QStringLiteral("../escaped.visual");
        box = saveThroughButton(0);
        // The real file name is put back before any check, so a failing check cannot leave the
        // chassis pointing outside the mod folder.
        chassis->fileName = chassisPath;
        QVERIFY2(box.text.startsWith(QStringLiteral("Failed to open file for writing: ")),
                 qPrintable(box.text));
        QVERIFY(!QFileInfo::exists(temp(QStringLiteral("escaped.visual"))));
    }

    // A hand-edited ModPath may be relative to the program's folder, "." included.
    void saveVisualWithARelativeModFolder_data()
    {
        QTest::addColumn<bool>("dot");
        QTest::newRow("relative") << false;
        QTest::newRow("dot") << true;
    }
    void saveVisualWithARelativeModFolder()
    {
        QFETCH(bool, dot);
        Settings *settings = Settings::instance();
        const QString mod = settings->modPath;
        const QString cwd = QDir::currentPath();
        // Each row gets its own root folder under the temp folder.
        const QString root = temp(dot ? QStringLiteral("dot") : QStringLiteral("relative"));
        QVERIFY(QDir().mkpath(root));
        if (dot) {
            // In the dot case the working folder is moved into root, so "." names root.
            QVERIFY(QDir::setCurrent(root));
        }
        // Otherwise the mod folder is root expressed relative to the unchanged working folder.
        settings->modPath = dot ? QStringLiteral(".") : QDir(cwd).relativeFilePath(root);
        QVERIFY(QDir::isRelativePath(settings->modPath));
        const MessageBoxRequest box = saveThroughButton(1);
        // The mod folder and the working folder are restored before checking, so a failed check
        // does not leak them into later tests.
        settings->modPath = mod;
        QVERIFY(QDir::setCurrent(cwd));
        QCOMPARE(box.text, QStringLiteral("Visual file saved ok."));
        const QString hullPath = loader()->partMesh(1, Undamaged)->visual->fileName;
        QVERIFY(QFileInfo(root + QLatin1Char('/') + hullPath).isFile());
    }

    void findButtonsAndCtrlFBindTheirEditor()
    {
        MainWindow *window = f.window.get();
        // invokeMethod returns false when the window has no invokable member of that name.
        QVERIFY(QMetaObject::invokeMethod(window, "showVisualEditor"));
        ui().actionVisual_Editor->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(editor()));
        editor()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor()));
        FindReplaceForm *form = editor()->findReplaceForm();
        // The find field is looked up by its object name.
        QLineEdit *find = form->findChild<QLineEdit *>(QStringLiteral("textToFind"));
        const QList<QToolButton *> buttons = {
            editor()->ui.chassisFindButton, editor()->ui.hullFindButton,
            editor()->ui.turretFindButton, editor()->ui.gunFindButton};
        find->setText(QStringLiteral("visual"));
        for (int pane = 0; pane < 4; ++pane) {
            for (const bool shortcut : {false, true}) {
                form->hide();
                editor()->ui.visualTab->setCurrentIndex(pane);
                QTextEdit *edit = editor()->editor(pane);
                // With this text the first match for "visual" starts at index 1, just after the
                // '<'.
                edit->setPlainText(QStringLiteral("<visual/>\n<visual/>"));
                if (shortcut) {
                    // The key click only reaches the edit if the editor window is active and the
                    // edit has focus.
                    editor()->activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(editor()));
                    edit->setFocus();
                    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
                } else {
                    buttons.at(pane)->click();
                }
                // A shortcut clicks its button after a short animation.
                QTRY_VERIFY2(form->isVisible(), shortcut ? "Ctrl+F" : "button");
                form->findNext();
                QVERIFY2(edit->textCursor().hasSelection(), qPrintable(QString::number(pane)));
                // A selection starting at 1 in this pane's edit shows that the form searched the
                // pane that opened it.
                QCOMPARE(edit->textCursor().selectionStart(), 1);
            }
        }
        form->hide();
        // Put the tank's texts back.
        loader()->updateVisualEditor();
        checkPanesShowTheTank();
    }

    void editorShowsTheTankHighlighted()
    {
        editor()->ui.visualTab->setCurrentIndex(1);
        QTextEdit *edit = editor()->ui.hullTextEdit;
        // The highlighter is a child of the edit's document.
        QVERIFY(edit->document()->findChild<XmlHighlighter *>());
        edit->moveCursor(QTextCursor::Start);
        // A fixed size keeps the grab comparable between runs; the short wait lets layout and
        // painting settle first.
        editor()->resize(791, 627);
        QTest::qWait(50);
        const QImage grab = editor()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(grab.save(ARTIFACTS + QStringLiteral("/visualeditor.png")));
        // The viewport's rectangle in the editor's coordinates, so only the text area of the grab
        // is searched.
        const QRect area(edit->viewport()->mapTo(editor(), QPoint(0, 0)), edit->viewport()->size());
        // Element names dark red, values and markup blue.
        QVERIFY(countNear(grab, area, QColor(Qt::darkRed), 60) > 20);
        QVERIFY(countNear(grab, area, QColor(Qt::blue), 60) > 20);
        editor()->hide();
    }

    void screenshotsOfTheTank()
    {
        waitFrames(2);
        // PNG and TIFF at the boxes' size.
        for (const QString &name : {QStringLiteral("tank.png"), QStringLiteral("tank.tiff")}) {
            auto dialog = openScreenshot();
            if (name.endsWith(QLatin1String("png"))) {
                QVERIFY(dialog->grab().save(ARTIFACTS + QStringLiteral("/screenshotdialog.png")));
                // The preview shows the tank, not one flat colour.
                const QImage preview = dialog->ui.previewWidget->grab().toImage();
                // Fewer than 90% of the preview's pixels may lie within 10 of its top-left colour.
                QVERIFY(countNear(preview, preview.rect(), preview.pixelColor(0, 0), 10)
                        < preview.width() * preview.height() * 9 / 10);
            }
            saveShot(*dialog, temp(name), 160, 120, false);
            const QString format = name.endsWith(QLatin1String("png")) ? QStringLiteral("PNG")
                                                                       : QStringLiteral("TIFF");
            // ImageMagick's identify prints the format, width and height, for example "PNG 160
            // 120".
            QCOMPARE(run(QStringLiteral("identify"),
                         {QStringLiteral("-format"), QStringLiteral("%m %w %h"), temp(name)}),
                     format + QStringLiteral(" 160 120"));
        }
        // Qt's image writer must support TIFF for the TIFF file to be meaningful.
        QVERIFY(QImageWriter::supportedImageFormats().contains("tiff"));
        const QString info = run(QStringLiteral("tiffinfo"), {temp(QStringLiteral("tank.tiff"))});
        QVERIFY2(info.contains(QLatin1String("Image Width: 160 Image Length: 120")),
                 qPrintable(info));

        // No suffix: PNG.
        auto dialog = openScreenshot();
        // The file is saved without a suffix and must be written as plain.png in PNG format.
        saveShot(*dialog, temp(QStringLiteral("plain")), 32, 32, false);
        QCOMPARE(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m"),
                                                  temp(QStringLiteral("plain.png"))}),
                 QStringLiteral("PNG"));

        // 1080p: the tank in the middle, not the viewport colour.
        dialog = openScreenshot();
        const QImage full = saveShot(*dialog, temp(QStringLiteral("full.png")), 1920, 1080, false);
        QCOMPARE(full.size(), QSize(1920, 1080));
        const QColor background = view()->viewportColor;
        // Some pixel within 3 of the centre must differ from the viewport colour by more than 24,
        // while the corner pixel at (2,2) must match it.
        QVERIFY(nearPixel(full, QPoint(960, 540), 3,
                          [&](const QColor &c) { return colourDistance(c, background) > 24; }));
        QVERIFY(colourDistance(full.pixelColor(2, 2), background) <= 24);
    }

    void failedWriteIsReported()
    {
        // A regular file where a folder is expected makes the image write fail.
        QVERIFY(writeFile(temp(QStringLiteral("notafolder")), "x"));
        auto dialog = openScreenshot();
        mChosenFile = temp(QStringLiteral("notafolder/shot.png"));
        // The error log's length before the click marks where this failure's entries begin.
        const int errorsBefore = errors().size();
        QTest::mouseClick(dialog->ui.okButton, Qt::LeftButton);
        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.boxes.at(0).text, QStringLiteral("Screenshot save operation failed.\n")
                                         + mChosenFile + QStringLiteral(": Not a directory"));
        QCOMPARE(f.boxes.at(0).icon, QMessageBox::Warning);
        f.boxes.clear();
        const QString logged = errors().mid(errorsBefore);
        QVERIFY2(logged.contains(QStringLiteral("QImageWriter failure on image: ") + mChosenFile),
                 qPrintable(logged));
        QVERIFY2(logged.contains(QStringLiteral("Failure String: Not a directory")),
                 qPrintable(logged));
        // The dialog closes even though the save failed.
        QVERIFY(!dialog->isVisible());
    }

    // Ctrl+F12 runs the dialog; painting is blocked while it runs and resumes after.
    void ctrlF12RunsTheDialog()
    {
        f.window->activateWindow();
        bool sawDialog = false;
        bool blocked = false;
        // The timer fires inside the modal loop that trigger() starts; it records whether a
        // screenshot dialog is the active modal widget and whether painting is blocked, then
        // clicks Cancel to end the loop.
        QTimer::singleShot(0, this, [&]() {
            auto *dialog = qobject_cast<ScreenShotUI *>(QApplication::activeModalWidget());
            sawDialog = dialog != nullptr;
            blocked = view()->paintBlocked;
            if (dialog) {
                QTest::mouseClick(dialog->ui.cancelButton, Qt::LeftButton);
            }
        });
        // trigger() does not return until the dialog closes, so the values from the timer are
        // ready afterwards.
        ui().actionScreenShotForm->trigger();
        QVERIFY(sawDialog);
        QVERIFY(blocked);
        // Painting must resume once the dialog has closed.
        QVERIFY(!view()->paintBlocked);
        waitFrames(2);
    }

    void cleanupTestCase()
    {
        // The fixture is only stopped, and the chooser handler only cleared, when initTestCase got
        // far enough to start them.
        if (mGl) {
            f.stop();
            setFileChooserHandler({});
        }
    }
};

HULLSCOPE_WINDOW_TEST_MAIN(TestEditorsGl)

#include "test_editors_gl.moc"
