// The main window's docks and tank options on the sample game: the Window menu and
// tool bar, the dock keys (tabbed, floating, full screen), the shortcuts that stay
// live, the scene settings, the log boxes, the turret and gun boxes, rotations and
// pitch sectors, render modes, form and part options, the shell parameters, the armour
// controls and thickness clicks, and a checked screenshot of a shot in armour mode.
#include "windowtestsupport.h"

#include "tank/turretgun.h"
#include "tank/turretgunchooser.h"

#include "armour/collisionarmor.h"
#include "armour/physics.h"

#include "render/materialloader.h"

#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolBar>

#include <glm/gtc/matrix_transform.hpp>

namespace {

// Counts the pixels inside rect for which match returns true; each bool adds 0 or 1. The rectangle
// is first clipped to the image, so pixelColor is never asked for a point outside it.
int countPixels(const QImage &image, const QRect &rect, const std::function<bool(QColor)> &match)
{
    int count = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            count += match(image.pixelColor(x, y));
        }
    }
    return count;
}

// Two colours are near when their red, green and blue differences add up to at most 12; for
// example, (255,153,255) and (250,150,255) differ by 8. Alpha is ignored.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
               + std::abs(a.blue() - b.blue())
           <= 12;
}

} // namespace

// All slots share one WindowFixture and one window, so whatever a slot leaves behind is seen by
// the slots after it. Many slots end by restoring what they changed, and the last slot must run
// last.
class TestDocksGl : public QObject
{
    Q_OBJECT

    WindowFixture f;
    // Set only once the fixture has started, so that cleanup and cleanupTestCase do nothing when
    // the GL requirement skipped the test case.
    bool mGl = false;

    // Reads the dock's Visibility property rather than isHidden, because a tabbed dock behind
    // another tab is not hidden but has this property false.
    bool visible(QDockWidget *dock) { return dock->property("Visibility").toBool(); }
    void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(target, key, modifiers);
    }

private slots:
    void initTestCase()
    {
        // Painting stays blocked until screenshotOfAShot, the only slot that lets the view draw;
        // that slot blocks it again at its end.
        HULLSCOPE_REQUIRE_WINDOW_GL();
        QVERIFY(f.start());
        mGl = true;
        f.view()->paintBlocked = true;
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    }

    // f.boxes collects the message boxes the window shows. It is cleared before each slot, so
    // cleanup sees only the boxes from the slot that just ran.
    void init() { f.boxes.clear(); }

    void cleanup()
    {
        if (mGl) {
            // Any message box a slot left unhandled fails it, and the box texts are printed.
            QVERIFY2(f.boxes.isEmpty(), qPrintable(f.boxTexts().join(QLatin1Char('\n'))));
        }
    }

    void cleanupTestCase()
    {
        if (mGl) {
            f.stop();
        }
    }

    void windowMenuAndToolBar()
    {
        QStringList menu;
        // Menu entries show their key after a tab in their text but have no QAction shortcut; the
        // window handles the keys itself, as dockKeys checks.
        for (QAction *action : f.ui().menu_Window->actions()) {
            menu.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            QVERIFY(action->shortcut().isEmpty());
        }
        QCOMPARE(menu, QStringList({"Tanks\tShift + Q", "Tank Options\tShift + W",
                                    "Camo\tShift + S", "Scene Settings\tShift + Z",
                                    "Camera\tShift + X", "Armor Inspector\tShift + C", "-",
                                    "Log\tF11", "-", "Save Layout", "Load default layout"}));
        QCOMPARE(f.ui().TanksDock->toggleViewAction()->toolTip(), QStringLiteral("Tanks"));
        QCOMPARE(f.ui().LogViewDock->toggleViewAction()->toolTip(), QStringLiteral("Log"));

        // Eight toolbar entries: six dock toggles, a separator, then the log toggle. Every entry
        // other than the separator needs an icon.
        const QList<QAction *> tools = f.ui().WidgetToolBar->actions();
        QCOMPARE(tools.size(), 8);
        QVERIFY(tools.at(6)->isSeparator());
        QCOMPARE(tools.at(0), f.ui().TanksDock->toggleViewAction());
        QCOMPARE(tools.at(5), f.ui().armorInspectionDock->toggleViewAction());
        QCOMPARE(tools.at(7), f.ui().LogViewDock->toggleViewAction());
        for (QAction *action : tools) {
            QVERIFY(action->isSeparator() || !action->icon().isNull());
        }
    }

    void dockAreasAndFeatures_data()
    {
        QTest::addColumn<QString>("dock");
        QTest::addColumn<Qt::DockWidgetAreas>("areas");
        const Qt::DockWidgetAreas sides = Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea;
        QTest::newRow("tanks") << "TanksDock" << sides;
        QTest::newRow("scene settings") << "SceneSettingsDock" << sides;
        QTest::newRow("tank options") << "TankOptionsDock" << sides;
        QTest::newRow("camo") << "CamoDock" << sides;
        QTest::newRow("camera") << "CameraDock" << sides;
        QTest::newRow("log") << "LogViewDock" << (Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
        // The armorDock has no allowed area, so it can never be docked into the window.
        QTest::newRow("armor") << "armorDock" << Qt::DockWidgetAreas(Qt::NoDockWidgetArea);
        QTest::newRow("armor inspector") << "armorInspectionDock" << sides;
    }

    void dockAreasAndFeatures()
    {
        QFETCH(QString, dock);
        QFETCH(Qt::DockWidgetAreas, areas);
        const auto *widget = f.window->findChild<QDockWidget *>(dock);
        QVERIFY(widget);
        QCOMPARE(widget->allowedAreas(), areas);
        // Every dock can be closed, moved and floated, and none has a vertical title bar.
        QCOMPARE(widget->features(), QDockWidget::DockWidgetClosable
                                         | QDockWidget::DockWidgetMovable
                                         | QDockWidget::DockWidgetFloatable);
    }

    // Shift plus a dock's key depends on the dock's state: behind another tab it is brought to the
    // front, in front it is closed, and closed it is opened and brought to the front.
    void dockKeys()
    {
        QDockWidget *options = f.ui().TankOptionsDock;
        // The options dock must share tabs with another dock, otherwise raising the Tanks dock
        // could not put it behind.
        QVERIFY(!f.window->tabifiedDockWidgets(options).isEmpty());
        f.ui().TanksDock->raise();
        // qWaitFor is used because the Visibility property changes only after the tab switch has
        // been processed.
        QVERIFY(QTest::qWaitFor([&]() { return !visible(options); }));

        // Behind another tab: brought to the front, not closed.
        press(f.window.get(), Qt::Key_W, Qt::ShiftModifier);
        QVERIFY(QTest::qWaitFor([&]() { return visible(options); }));
        QVERIFY(!options->isHidden());
        // In front: closed.
        press(f.window.get(), Qt::Key_W, Qt::ShiftModifier);
        QVERIFY(options->isHidden());
        // Closed: opened and in front.
        press(f.window.get(), Qt::Key_W, Qt::ShiftModifier);
        QVERIFY(!options->isHidden());
        QVERIFY(QTest::qWaitFor([&]() { return visible(options); }));

        // Another modifier with Shift does nothing.
        QSignalSpy tanksToggled(f.ui().TanksDock->toggleViewAction(), &QAction::triggered);
        press(f.window.get(), Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(tanksToggled.size(), 0);

        // A key reaching a floating dock is applied once: the Tanks dock, behind the
        // Tank Options tab, comes to the front and stays open.
        QDockWidget *tanks = f.ui().TanksDock;
        // Bringing Tank Options to the front has put the Tanks dock behind it.
        QVERIFY(!visible(tanks));
        QDockWidget *camera = f.ui().CameraDock;
        // A floating dock is a window of its own, so the key is sent to it directly. It must raise
        // the Tanks dock without triggering its toggle action, and it must do so only once.
        camera->setFloating(true);
        camera->show();
        press(camera, Qt::Key_Q, Qt::ShiftModifier);
        QVERIFY(QTest::qWaitFor([&]() { return visible(tanks); }));
        QVERIFY(!tanks->isHidden());
        QCOMPARE(tanksToggled.size(), 0);
        // In front now: the inspector's key closes it, once.
        press(f.ui().armorInspectionDock, Qt::Key_Q, Qt::ShiftModifier);
        QVERIFY(tanks->isHidden());
        QCOMPARE(tanksToggled.size(), 1);
        press(f.window.get(), Qt::Key_Q, Qt::ShiftModifier);
        QVERIFY(!tanks->isHidden());
        QCOMPARE(tanksToggled.size(), 2);
        camera->hide();

        QSignalSpy logToggled(f.ui().LogViewDock->toggleViewAction(), &QAction::triggered);
        // F11 toggles the log dock through its toggle action: the first press opens it, the second
        // closes it.
        press(f.window.get(), Qt::Key_F11);
        QCOMPARE(logToggled.size(), 1);
        QVERIFY(!f.ui().LogViewDock->isHidden());
        press(f.window.get(), Qt::Key_F11);
        QVERIFY(f.ui().LogViewDock->isHidden());

        // Full screen: dock keys off; Escape leaves, Alt+Return enters.
        f.ui().actionFullscreen->setChecked(true);
        QVERIFY(f.window->isFullScreen());
        press(f.window.get(), Qt::Key_Q, Qt::ShiftModifier);
        press(f.window.get(), Qt::Key_F11);
        QCOMPARE(tanksToggled.size(), 2);
        QCOMPARE(logToggled.size(), 2);
        press(f.window.get(), Qt::Key_Escape);
        QVERIFY(!f.ui().actionFullscreen->isChecked());
        QVERIFY(!f.window->isFullScreen());
        press(f.window.get(), Qt::Key_Return, Qt::AltModifier);
        QVERIFY(f.ui().actionFullscreen->isChecked());
        press(f.window.get(), Qt::Key_Escape);
        QVERIFY(!f.window->isFullScreen());
        // The Tanks dock is left open for the slots that follow.
        QVERIFY(!f.ui().TanksDock->isHidden());
    }

    // Twelve actions keep their keys with the bars hidden; typing in the filter is
    // typing, while in the list Backspace reloads the scene.
    void shortcutsStayLive()
    {
        // These actions are attached to the window itself so their keys keep working with the menu
        // bar and tool bars hidden. Opening the tank directory is not among them.
        const QList<QAction *> own = f.window->actions();
        for (QAction *action : {f.ui().actionReload_Scene, f.ui().actionFullscreen,
                                f.ui().actionScreenShotSave, f.ui().actionSolid_Mode}) {
            QVERIFY(own.contains(action));
        }
        QVERIFY(!own.contains(f.ui().actionOpen_tank_directory));

        // Text typed into the filter, including Shift+O and Backspace, must edit the text and must
        // neither reload the scene nor show a box.
        QSignalSpy reloads(f.window.get(), &MainWindow::reloadSceneItems);
        QLineEdit *filter = f.ui().tankFilter;
        filter->setFocus();
        QTest::keyClicks(filter, QStringLiteral("ar"));
        QTest::keyClick(filter, 'O', Qt::ShiftModifier);
        QCOMPARE(filter->text(), QStringLiteral("arO"));
        press(filter, Qt::Key_Backspace);
        QCOMPARE(filter->text(), QStringLiteral("ar"));
        QCOMPARE(reloads.size(), 0);
        QVERIFY(f.boxes.isEmpty());
        filter->clear();

        f.ui().mTankListView->setFocus();
        // With focus on the tank list instead, Backspace reloads the scene once.
        press(f.ui().mTankListView, Qt::Key_Backspace);
        QCOMPARE(reloads.size(), 1);

        // With the menu bar hidden, F7 still switches the render mode.
        f.ui().actionFullscreen->setChecked(true);
        press(f.window.get(), Qt::Key_F7);
        QVERIFY(f.ui().actionWireframe_mode->isChecked());
        // Leaving full screen and going back to solid mode restores what later slots expect.
        f.ui().actionFullscreen->setChecked(false);
        f.window->toggleSolidMode();
    }

    void sceneSettingsSaveAndLoad()
    {
        // pushButton_2 writes the widget values into the Settings singleton and reports with one
        // information box. The box is cleared so that cleanup does not count it.
        Settings *settings = Settings::instance();
        f.ui().AmbientLightSlider->setValue(77);
        f.ui().BumpMapRadioBtn2->click();
        f.ui().HangarCheckBox->setChecked(false);
        f.ui().GridCheckBox->setChecked(true);
        f.ui().TankInfoCheckBox->setChecked(true);
        f.ui().RenderStatsCheckBox->setChecked(false);
        f.ui().BasicHangarRadioBtn->click();
        f.ui().pushButton_2->click();
        QCOMPARE(f.boxTexts(), QStringList {QStringLiteral("Settings saved.")});
        QCOMPARE(f.boxes.at(0).icon, QMessageBox::Information);
        f.boxes.clear();
        QCOMPARE(settings->lighting, QStringLiteral("bumpmap"));
        QVERIFY(settings->showShadows);
        QCOMPARE(settings->ambientLight, 77);
        QVERIFY(settings->showHangar);
        QVERIFY(!settings->showGrid);
        QVERIFY(!settings->showTankInfo);
        QVERIFY(settings->showRenderInfo);
        QCOMPARE(settings->sceneSet, QStringLiteral("basic"));

        // Each widget is moved away from the saved value; loadSceneSettings must then put back the
        // saved lighting, the slider at 77 together with its label, and the hangar state.
        f.ui().BumpMapRadioBtn->click();
        // The lighting buttons write the live shadow switch; the saved file keeps it.
        settings->showShadows = true;
        f.ui().AmbientLightSlider->setValue(10);
        f.view()->garageVisible = false;
        f.window->loadSceneSettings();
        QVERIFY(f.ui().BumpMapRadioBtn2->isChecked());
        QCOMPARE(f.ui().AmbientLightSlider->value(), 77);
        QCOMPARE(f.ui().AmbientLightValue->text(), QStringLiteral("77"));
        QVERIFY(f.view()->garageVisible);
        QVERIFY(!f.ui().HangarCheckBox->isChecked());

        // An unknown lighting leaves the group alone; vertical tabs reach the window.
        settings->lighting = QStringLiteral("candles");
        settings->verticalTabs = true;
        f.ui().NoLightingRadioBtn->click();
        f.window->loadSceneSettings();
        QVERIFY(f.ui().NoLightingRadioBtn->isChecked());
        QCOMPARE(int(f.window->dockOptions()), 23);
        settings->verticalTabs = false;
        f.window->loadSceneSettings();
        QCOMPARE(int(f.window->dockOptions()), 7);
        // The bump-map lighting and the premium hangar are chosen again for later slots.
        f.ui().BumpMapRadioBtn->click();
        f.ui().PremiumHangarRadioBtn->click();
    }

    // Each box shows what a full rewrite would, and ends at the bottom.
    void logBoxesFollowTheLog()
    {
        // The log dock is shown so its boxes are laid out. Over 150 rounds the log gets 150 info
        // lines, 50 warnings (every third i, from 0 to 147) and 30 errors (every fifth i).
        f.ui().LogViewDock->show();
        Log *log = Log::instance();
        for (int i = 0; i < 150; ++i) {
            log->write(QStringLiteral("info line ") + QString::number(i), Info);
            if (i % 3 == 0) {
                log->write(QStringLiteral("warning line ") + QString::number(i), Warning);
            }
            if (i % 5 == 0) {
                log->write(QStringLiteral("error line ") + QString::number(i), Error);
            }
        }
        const struct
        {
            QTextEdit *box;
            QString text;
        } boxes[] = {{f.ui().LogAllText, log->allText},
                     {f.ui().LogWarningText, log->text(Warning)},
                     {f.ui().LogErrorText, log->text(Error)}};
        for (const auto &b : boxes) {
            // A fresh QTextEdit filled in one go gives what a full rewrite would show; each box,
            // filled line by line, must match it.
            QTextEdit whole;
            whole.setPlainText(b.text);
            QCOMPARE(b.box->toPlainText(), whole.toPlainText());
        }
        QVERIFY(!f.ui().LogWarningText->toPlainText().contains(QStringLiteral("error line")));
        QVERIFY(!f.ui().LogErrorText->toPlainText().contains(QStringLiteral("warning line")));
        QVERIFY(f.ui().LogAllText->toPlainText().contains(QStringLiteral("error line 55")));
        QTabWidget *tabs = f.ui().tabWidget_2;
        // The wait for a scroll bar maximum above zero makes sure the box overflows, so that
        // ending at the maximum after one more line means something.
        for (int tab = 0; tab < 3; ++tab) {
            tabs->setCurrentIndex(tab);
            QTextEdit *box = boxes[tab].box;
            QScrollBar *bar = box->verticalScrollBar();
            QVERIFY(QTest::qWaitFor([&]() { return bar->maximum() > 0; }));
            // Each line's level is chosen to reach the box on the current tab: info for All,
            // warning for Warnings, error for Errors.
            log->write(QStringLiteral("one more"), tab == 0 ? Info : tab == 1 ? Warning : Error);
            QCOMPARE(bar->value(), bar->maximum());
        }
        tabs->setCurrentIndex(0);
        f.ui().LogViewDock->hide();
    }

    void turretAndGunBoxes()
    {
        // The Bastion tank has two turrets with different guns.
        QVERIFY(f.load(QStringLiteral("Bastion")));
        const TurretGunChooser *chooser = f.loader()->turretGunChooser();
        QCOMPARE(chooser->turrets.size(), 2);
        QComboBox *turrets = f.ui().turretComboBox;
        QComboBox *guns = f.ui().gunComboBox;
        QCOMPARE(turrets->count(), 2);
        QCOMPARE(turrets->itemText(1), chooser->turrets.at(1).displayName);
        QCOMPARE(guns->count(), chooser->turrets.at(0).guns.size());

        turrets->setCurrentIndex(1);
        // textActivated is emitted by hand because setCurrentIndex alone does not emit it. The
        // slot must refill the gun box with the second turret's guns and switch the loader to that
        // turret.
        emit turrets->textActivated(turrets->currentText());
        QCOMPARE(guns->count(), chooser->turrets.at(1).guns.size());
        QCOMPARE(guns->itemText(0), chooser->turrets.at(1).guns.at(0).displayName);
        QCOMPARE(f.loader()->currentTurretName(), chooser->turrets.at(1).displayName);
        guns->setCurrentIndex(guns->count() - 1);
        QCOMPARE(f.loader()->currentGunName(), chooser->turrets.at(1).guns.last().displayName);
        QVERIFY(f.loader()->loaded);
    }

    void rotationsWrapAndPitchSectors()
    {
        // On the Warden, the loader's rotation matrices are rotations about Y by the value shown
        // in the box.
        QVERIFY(f.load(QStringLiteral("Warden")));
        auto yRotation = [](float degrees) {
            return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0, 1, 0));
        };
        QDoubleSpinBox *tank = f.ui().tankRotationSpin;
        tank->setValue(180.0);
        // Stepping past 180 wraps the box to -179, and below -180 wraps it to 179; the tank matrix
        // follows the wrapped value.
        tank->stepUp();
        QCOMPARE(tank->value(), -179.0);
        QCOMPARE(f.loader()->tankRotation, yRotation(-179.0f));
        tank->setValue(-180.0);
        tank->stepDown();
        QCOMPARE(tank->value(), 179.0);
        QCOMPARE(f.loader()->tankRotation, yRotation(179.0f));
        f.ui().tankRotationBtn->click();
        QCOMPARE(tank->value(), 0.0);

        QDoubleSpinBox *turret = f.ui().turretRotationSpin;
        QDoubleSpinBox *gun = f.ui().gunRotationSpin;
        const Gun *current = f.loader()->turretGunChooser()->currentGun();
        QVERIFY(current);
        QVERIFY(turret->minimum() <= -150.0 && turret->maximum() >= 175.0);
        turret->setValue(90.0);
        // At a turret angle of 90 the gun box range comes from tenthRangeInside, applied to the
        // gun's pitch limits x and y.
        const auto free =
            MainWindow::tenthRangeInside(current->pitchLimits.x, current->pitchLimits.y);
        QCOMPARE(gun->minimum(), free.first);
        QCOMPARE(gun->maximum(), free.second);
        QCOMPARE(f.loader()->turretRotation, yRotation(90.0f));
        // Lowest in the free sector, then into the back one: raised to its floor.
        gun->setValue(gun->minimum());
        QVERIFY(gun->value() < -5.0);
        turret->setValue(175.0);
        QCOMPARE(gun->minimum(), -5.0);
        QCOMPARE(gun->maximum(), 0.0);
        QCOMPARE(gun->value(), -5.0);
        QCOMPARE(f.loader()->gunRotation,
                 glm::rotate(glm::mat4(1.0f), glm::radians(5.0f), glm::vec3(1, 0, 0)));
        turret->setValue(-10.0);
        // At a turret angle of -10 the gun box range is -15..5.
        QCOMPARE(gun->minimum(), -15.0);
        QCOMPARE(gun->maximum(), 5.0);
        f.ui().turretRotationBtn->click();
        QCOMPARE(turret->value(), 0.0);
        gun->setValue(3.0);
        QTest::mouseClick(f.ui().gunRotationBtn, Qt::LeftButton);
        QCOMPARE(gun->value(), 0.0);
    }

    // Stepping a rotation box past ±180 goes round to the other side; reaching ±180
    // itself does not. The turret box is armed as for a turret that may turn one
    // degree past its back, as far as the tank box reaches.
    void rotationBoxesWrapPastTheBack_data()
    {
        QTest::addColumn<bool>("turret");
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("shown");
        for (const bool turret : {false, true}) {
            const char *box = turret ? "turret" : "tank";
            QTest::addRow("%s up to 179", box) << turret << 178.0 << 1 << 179.0;
            QTest::addRow("%s up to 180", box) << turret << 179.0 << 1 << 180.0;
            QTest::addRow("%s up past 180", box) << turret << 180.0 << 1 << -179.0;
            QTest::addRow("%s down to -179", box) << turret << -178.0 << -1 << -179.0;
            QTest::addRow("%s down to -180", box) << turret << -179.0 << -1 << -180.0;
            QTest::addRow("%s down past -180", box) << turret << -180.0 << -1 << 179.0;
        }
    }

    void rotationBoxesWrapPastTheBack()
    {
        QFETCH(bool, turret);
        QFETCH(double, start);
        QFETCH(int, steps);
        QFETCH(double, shown);
        QVERIFY(f.load(QStringLiteral("Warden")));
        QDoubleSpinBox *box = turret ? f.ui().turretRotationSpin : f.ui().tankRotationSpin;
        // Arming the turret box to ±181 lets it reach past ±180 like the tank box, so both boxes
        // run through the same six cases.
        if (turret) {
            f.window->armTurretRotation(-181.0, 181.0);
        }
        box->setValue(start);
        box->stepBy(steps);
        // The box shows one decimal, so the wrapped -179 must read "-179.0", and the loader matrix
        // must use the shown value.
        QCOMPARE(box->text(), QString::number(shown, 'f', 1));
        QCOMPARE(turret ? f.loader()->turretRotation : f.loader()->tankRotation,
                 glm::rotate(glm::mat4(1.0f), glm::radians(float(shown)), glm::vec3(0, 1, 0)));
        (turret ? f.ui().turretRotationBtn : f.ui().tankRotationBtn)->click();
    }

    void renderModes_data()
    {
        QTest::addColumn<QAction *>("mode");
        QTest::addColumn<bool>("wireframe");
        QTest::addColumn<bool>("solidWire");
        QTest::newRow("F7") << f.ui().actionWireframe_mode << true << false;
        QTest::newRow("F8") << f.ui().actionSolid_Wireframe_mode << false << true;
        QTest::newRow("F6") << f.ui().actionSolid_Mode << false << false;
    }

    void renderModes()
    {
        QFETCH(QAction *, mode);
        QFETCH(bool, wireframe);
        QFETCH(bool, solidWire);
        // After a trigger only the chosen mode is checkable and checked, and the loader's
        // wireframe and solidWire flags follow it.
        mode->trigger();
        for (QAction *action : {f.ui().actionSolid_Mode, f.ui().actionWireframe_mode,
                                f.ui().actionSolid_Wireframe_mode}) {
            QCOMPARE(action->isCheckable(), action == mode);
            QCOMPARE(action->isChecked(), action == mode);
        }
        QCOMPARE(f.loader()->wireframe, wireframe);
        QCOMPARE(f.loader()->solidWire, solidWire);
        // Clicking the current mode again cannot uncheck it.
        mode->trigger();
        QVERIFY(mode->isChecked());
    }

    void formsLightingTexturesAndParts()
    {
        TankLoader *loader = f.loader();
        QVERIFY(loader->loaded);
        // The Destroyed and Undamaged forms hide the armorDock; the Collision form shows it.
        f.ui().DamagedBtn->click();
        QCOMPARE(loader->tankModel, int(Destroyed));
        QVERIFY(f.ui().armorDock->isHidden());
        f.ui().CollisionBtn->click();
        QCOMPARE(loader->tankModel, int(Collision));
        QVERIFY(!f.ui().armorDock->isHidden());
        f.ui().UndamagedBtn->click();
        QCOMPARE(loader->tankModel, int(Undamaged));
        QVERIFY(f.ui().armorDock->isHidden());

        MaterialLoader *materials = MaterialLoader::instance();
        // No lighting selects default material index 1 and turns shadows off. The second bump-map
        // button selects index 0 and turns shadows on, and the first bump-map button turns them
        // off again.
        f.ui().NoLightingRadioBtn->click();
        QCOMPARE(materials->defaultIndex, 1);
        QVERIFY(!Settings::instance()->showShadows);
        f.ui().BumpMapRadioBtn2->click();
        QCOMPARE(materials->defaultIndex, 0);
        QVERIFY(Settings::instance()->showShadows);
        f.ui().BumpMapRadioBtn->click();
        QVERIFY(!Settings::instance()->showShadows);

        const struct
        {
            QCheckBox *box;
            bool *flag;
        } parts[] = {{f.ui().checkBox_4, &loader->hideChassis},
                     {f.ui().checkBox_5, &loader->hideHull},
                     {f.ui().checkBox_6, &loader->hideTurret},
                     {f.ui().checkBox_7, &loader->hideGun}};
        // Each part box is clicked twice, so every part is hidden once and then shown again for
        // the later slots.
        for (const auto &part : parts) {
            part.box->click();
            QVERIFY(*part.flag);
            part.box->click();
            QVERIFY(!*part.flag);
        }

        // Switching the texture location reloads the tank exactly once, and the tank is loaded
        // again when the reload has finished.
        QSignalSpy reloaded(loader, &TankLoader::tankLoaded);
        f.ui().radioButton_9->click();
        QVERIFY(loader->textureLocation);
        QCOMPARE(reloaded.size(), 1);
        QVERIFY(loader->loaded);
        f.ui().radioButton_8->click();
        QVERIFY(!loader->textureLocation);
        f.ui().radioButton_25->click();
        QVERIFY(loader->gridTexture);
        f.ui().radioButton_24->click();
        QVERIFY(!loader->gridTexture);
    }

    void shellParameters()
    {
        QSignalSpy sent(f.window.get(), &MainWindow::shellParamatersChanged);
        // The spy keeps every emission; last reads the ShellParamaters carried by the newest one.
        auto last = [&]() { return sent.last().at(0).value<ShellParamaters>(); };
        // HE and HEAT set normalization to 0, while APCR and AP set it to 2.
        f.ui().shellCombo->setCurrentIndex(ShellHE);
        QCOMPARE(f.ui().shellNormalBox->value(), 0.0);
        QCOMPARE(last().shellType, qint32(ShellHE));
        QCOMPARE(last().normalization, 0.0f);
        const int afterHe = sent.size();
        f.ui().shellCombo->setCurrentIndex(ShellAPCR);
        QCOMPARE(f.ui().shellNormalBox->value(), 2.0);
        // From a normalised shell, so that HEAT has to set the 0 itself.
        f.ui().shellCombo->setCurrentIndex(ShellHEAT);
        QVERIFY(sent.size() > afterHe);
        QCOMPARE(f.ui().shellNormalBox->value(), 0.0);
        QCOMPARE(last().shellType, qint32(ShellHEAT));
        QCOMPARE(last().normalization, 0.0f);
        f.ui().shellCombo->setCurrentIndex(ShellAP);
        QCOMPARE(f.ui().shellNormalBox->value(), 2.0);
        // A new caliber is emitted together with the current normalization and type, and it also
        // reaches the Physics singleton. At the end the caliber is set back to 88.
        f.ui().shellSizeBox->setValue(122.0);
        QCOMPARE(last().caliber, 122.0f);
        QCOMPARE(last().normalization, 2.0f);
        QCOMPARE(last().shellType, qint32(ShellAP));
        const ShellParamaters &world = Physics::instance()->shellParamaters();
        QCOMPARE(world.caliber, 122.0f);
        QCOMPARE(world.shellType, qint32(ShellAP));
        f.ui().shellSizeBox->setValue(88.0);
    }

    void armourModeAndThicknessClicks()
    {
        QSignalSpy toggled(f.window.get(), &MainWindow::armorModeToggled);
        // The Damaged form is chosen first, so that turning armour mode on must switch to
        // Undamaged and disable all three form buttons.
        f.ui().DamagedBtn->click();
        f.ui().armorInspectEnable->click();
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.at(0).at(0).toBool(), true);
        QVERIFY(f.view()->armourMode);
        QVERIFY(f.ui().UndamagedBtn->isChecked());
        for (QRadioButton *b : {f.ui().UndamagedBtn, f.ui().DamagedBtn, f.ui().CollisionBtn}) {
            QVERIFY(!b->isEnabled());
        }
        QVERIFY(f.ui().armorDock->isHidden());
        // The collision armour mesh selects armorMeshMode 2 and shows the thickness tables.
        f.ui().CollisionBtn_2->click();
        QVERIFY(!f.ui().armorDock->isHidden());
        QCOMPARE(f.loader()->armorMeshMode, 2);

        // A thickness with more digits than the table shows is still picked exactly.
        QTableView *table = f.ui().armorTableView;
        auto *model = qobject_cast<QStandardItemModel *>(table->model());
        QVERIFY(model && model->rowCount() > 0);
        // The exact thickness is stored in UserRole, while the cell text is rounded to six
        // significant digits ("12.3457"); a click must pick the stored value, not the rounded
        // text.
        const float exact = 12.345678f;
        model->item(0)->setData(exact, Qt::UserRole);
        model->item(0)->setText(QString::number(exact, 'g', 6));
        QVERIFY(QTest::qWaitForWindowExposed(f.ui().armorDock));
        const QPoint cell = table->visualRect(model->index(0, 0)).center();
        CollisionArmor *armor = CollisionArmor::instance();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(armor->highlightRegular);
        QCOMPARE(armor->selectedRegularThickness, exact);
        // A second click on the same cell turns the highlight off, sets the thickness back to -1
        // and clears the selection.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(!armor->highlightRegular);
        QCOMPARE(armor->selectedRegularThickness, -1.0f);
        QVERIFY(!table->selectionModel()->hasSelection());

        // The undamaged armour mesh selects mode 0 and hides the tables. Leaving armour mode
        // re-enables the form buttons.
        f.ui().UndamagedBtn_2->click();
        QVERIFY(f.ui().armorDock->isHidden());
        QCOMPARE(f.loader()->armorMeshMode, 0);
        f.ui().armorInspectEnable->click();
        QCOMPARE(toggled.last().at(0).toBool(), false);
        for (QRadioButton *b : {f.ui().UndamagedBtn, f.ui().DamagedBtn, f.ui().CollisionBtn}) {
            QVERIFY(b->isEnabled());
        }
        QVERIFY(f.ui().armorDock->isHidden());
        // The same armour mode again (the load does so) keeps the tables' model.
        QVERIFY(f.load(QStringLiteral("Warden")));
    }

    // What the user sees after a Ctrl+click on the tank in armour mode: the shot's
    // records in the inspector in their classes' colours, the thickness tables, and
    // the yellow shot line in the view, turned to see it from the side.
    void screenshotOfAShot()
    {
        QVERIFY(f.load(QStringLiteral("Warden")));
        // Turning on armour mode with the collision mesh and pressing Shift+C opens the inspector.
        // Painting is then unblocked and two frames are drawn before the shot.
        f.ui().armorInspectEnable->click();
        f.ui().CollisionBtn_2->click();
        QDockWidget *inspector = f.ui().armorInspectionDock;
        press(f.window.get(), Qt::Key_C, Qt::ShiftModifier);
        QVERIFY(!inspector->isHidden());
        inspector->move(f.window->geometry().topLeft() + QPoint(0, 80));
        QVERIFY(QTest::qWaitForWindowExposed(inspector));
        f.view()->paintBlocked = false;
        QVERIFY(f.waitFrames(2));

        QSignalSpy hits(Physics::instance(), &Physics::rayHit);
        const QPoint centre = f.view()->rect().center();
        // A Ctrl+click at the centre of the view fires exactly one rayHit. The first record of its
        // list must be a hit, not a miss.
        QTest::mouseClick(f.view(), Qt::LeftButton, Qt::ControlModifier, centre);
        QCOMPARE(hits.size(), 1);
        const RayResultsList results = hits.at(0).at(0).value<RayResultsList>();
        QVERIFY(!results.isEmpty());
        QVERIFY(results.first().material != QLatin1String("Missed"));

        // The view is turned 70 degrees and kept within ±180; for example 150 becomes 220 and then
        // -140.
        double turn = f.ui().RotYDoubleSpinBox->value() + 70.0;
        f.ui().RotYDoubleSpinBox->setValue(turn > 180.0 ? turn - 360.0 : turn);
        QVERIFY(f.waitFrames(3));

        // A floating dock is a separate window, so grabbing the main window misses it. The two
        // dock grabs are painted onto the window grab at their offsets from the window's corner.
        const QImage drawn = f.view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        const QImage panel = inspector->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage tables =
            f.ui().armorDock->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage shot = f.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        {
            QPainter painter(&shot);
            const QPoint origin = f.window->geometry().topLeft();
            painter.drawImage(inspector->geometry().topLeft() - origin, panel);
            painter.drawImage(f.ui().armorDock->geometry().topLeft() - origin, tables);
        }
        // The picture is kept under the build directory so it can be looked at after the run.
        const QString dir = QStringLiteral(HULLSCOPE_BUILD_DIR "/test-artifacts");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(shot.save(dir + QStringLiteral("/armour-shot.png")));

        // The same frame without the line: what turned yellow is the line.
        Physics *physics = Physics::instance();
        const glm::vec3 start = physics->shotStart;
        const glm::vec3 end = physics->shotEnd;
        // Both ends of the shot are set to the origin for the bare frame and restored right after
        // it.
        physics->shotStart = physics->shotEnd = glm::vec3(0.0f);
        QVERIFY(f.waitFrames(2));
        const QImage bare = f.view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        physics->shotStart = start;
        physics->shotEnd = end;
        int line = 0;
        // Counts the yellow pixels (red and green above 200, blue below 90) that differ from the
        // bare frame by more than near allows; more than 100 of them must be found.
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                line += c.red() > 200 && c.green() > 200 && c.blue() < 90
                        && !near(c, bare.pixelColor(x, y));
            }
        }
        QVERIFY2(line > 100, qPrintable(QString::number(line)));

        QPlainTextEdit *text = f.ui().armorResultsText;
        const QRect textRect(text->mapTo(inspector, QPoint(0, 0)), text->size());
        const QMap<qint32, QColor> colours = {{HitSpaced, QColor(0xFF, 0x99, 0xFF)},
                                              {HitSurveyingDevice, QColor(0x66, 0xCC, 0xFF)},
                                              {HitTrack, QColor(0x66, 0xFF, 0x99)},
                                              {HitGun, QColor(0x66, 0xFF, 0x99)},
                                              {HitRegular, QColor(0xFF, 0x66, 0x66)}};
        // The colour of each record's hit class must cover more than 50 pixels of the results box
        // area in the inspector grab.
        for (const RayResult &r : results) {
            const QColor want = colours.value(r.hitClass);
            QVERIFY2(countPixels(panel, textRect, [&](QColor c) { return near(c, want); }) > 50,
                     qPrintable(want.name()));
        }

        QTableView *table = f.ui().armorTableView;
        const QRect tableRect(table->viewport()->mapTo(f.ui().armorDock, QPoint(0, 0)),
                              table->viewport()->size());
        QVERIFY(table->model()->rowCount() > 0);
        // Each table row in view must show its BackgroundRole colour on more than 20 pixels of its
        // first cell; the loop stops at the first row outside the viewport.
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QRect cell = table->visualRect(table->model()->index(row, 0))
                                   .translated(tableRect.topLeft())
                                   .intersected(tableRect);
            if (cell.isEmpty()) {
                break; // scrolled out of sight
            }
            const QColor want =
                table->model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color();
            QVERIFY2(countPixels(tables, cell, [&](QColor c) { return near(c, want); }) > 20,
                     qPrintable(want.name()));
        }

        // Back to the undamaged mesh and out of armour mode, with the inspector closed and
        // painting blocked, as the other slots expect.
        f.ui().UndamagedBtn_2->click();
        f.ui().armorInspectEnable->click();
        inspector->hide();
        f.view()->paintBlocked = true;
    }

    // Last: the window gives its shortcut actions back before it goes.
    void shortcutActionsAreRemoved()
    {
        // After removeShortcutActions none of these actions may remain on the window.
        f.window->removeShortcutActions();
        for (QAction *action : {f.ui().actionAbout_Qt, f.ui().actionReload_Scene,
                                f.ui().actionScreenShotSave, f.ui().actionHide_all_Widgets}) {
            QVERIFY(!f.window->actions().contains(action));
        }
    }
};

HULLSCOPE_WINDOW_TEST_MAIN(TestDocksGl)
#include "test_docks_gl.moc"
