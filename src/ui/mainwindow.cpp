/*
 * Builds and runs the program's main window. The constructor wires the form, scene, database and
 * docks in the order the view's initialisation needs, and the destructor undoes every hook so
 * nothing calls back into a dying window. In between, the window serves as the hooks that the
 * database, tank loader, armour tables and camouflage loader call. It fills the tank list from
 * database queries, loads tanks by name, and handles commands such as full screen, hiding docks,
 * screenshots and the visual editor. Two file-level pointers expose the window and its visual
 * editor to code holding no reference.
 */
#include "ui/mainwindow.h"

#include "tools/aboutviewerwidget.h"
#include "tools/screenshotui.h"
#include "tools/updatecheck.h"
#include "tools/visualeditwidget.h"

#include "tank/tankscene.h"
#include "tank/turretgun.h"
#include "tank/turretgunchooser.h"

#include "armour/physics.h"

#include "render/renderwidget.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/log.h"
#include "core/messagestrings.h"
#include "core/settings.h"

#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStringListModel>
#include <QUrl>

#include <cmath>

namespace {

// Set in the constructor and cleared in the destructor, so instance() is null outside the window's
// life.
MainWindow *sMainWindow = nullptr;
// Follows the same life as sMainWindow and is published as soon as the editor is made.
QWidget *sVisualEditor = nullptr;

// The program's help page; nothing is served there yet.
const QString HELP_URL = QStringLiteral("https://www.hullscope.invalid/help/");

} // namespace

MainWindow *MainWindow::instance()
{
    return sMainWindow;
}

QWidget *MainWindow::visualEditor()
{
    return sVisualEditor;
}

std::pair<double, double> MainWindow::tenthRangeInside(double minimum, double maximum)
{
    // Limits come from float fields: allow for their last bits before rounding, so
    // that 0.3 stays 0.3 instead of going in by a tenth.
    constexpr double slack = 1e-4;
    // With float limits, 0.3f is about 0.30000001: times 10 minus slack is 2.9999..., whose
    // ceiling is 3, giving 0.3; without the slack the ceiling would be 4 and give 0.4. Likewise
    // -10.04 and 20.07 become -10.0 and 20.0.
    double low = std::ceil(minimum * 10.0 - slack) / 10.0;
    double high = std::floor(maximum * 10.0 + slack) / 10.0;
    // A range inside one tenth crosses over: 0.12 to 0.18 gives low 0.2 and high 0.1, so both
    // become round(0.30 × 5) / 10 = 0.2.
    if (low > high) {
        low = high = std::round((minimum + maximum) * 5.0) / 10.0;
    }
    return {low, high};
}

MainWindow::MainWindow(TankScene &scene, Qt::WindowFlags flags)
    : QMainWindow(nullptr, flags)
    , mScene(scene)
{
    // The icons live in this static library; nothing else would pull them in.
    static const bool iconsRegistered = []() {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(iconsRegistered)

    mVisualEditor = new VisualEditWidget(this, Qt::Window);
    sVisualEditor = mVisualEditor;
    mVisualEditor->hide();

    // The view's constructor takes the default format, so it is set before the form
    // makes the view.
    if (const Settings *settings = Settings::instance()) {
        QSurfaceFormat::setDefaultFormat(viewSurfaceFormat(settings->msaa, settings->vsync));
    }

    // Set before the hooks are handed out and before the show that initialises the view.
    sMainWindow = this;
    // The first rebuild runs inside the view's initialisation, during the show below.
    if (Database *database = Database::instance()) {
        database->setWindowHooks(this);
    }
    logLine(QStringLiteral("Creating main window"), Info);

    ui.setupUi(this);
    RenderWidget *view = ui.mRenderWidget;

    // What the form cannot say: Qt 6 combo boxes announce an index, not a text, and
    // the view's light takes the slider's level as an argument.
    connect(ui.turretComboBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { changeTurret(ui.turretComboBox->itemText(index)); });
    connect(ui.gunComboBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { changeGun(ui.gunComboBox->itemText(index)); });
    // The light changes only when the slider is let go, not at each step of a drag.
    connect(ui.AmbientLightSlider, &QSlider::sliderReleased, view,
            [this, view]() { view->changeAmbientLight(ui.AmbientLightSlider->value()); });
    connect(this, &MainWindow::reloadSceneItems, view, &RenderWidget::sceneReload);

    // Before the first show: the view's initialisation makes the loader and hands it
    // these hooks.
    view->setSceneHooks(&mScene);
    mScene.setWindowHooks(this, this);
    mScene.setCamoWindowHooks(this);
    connect(&mScene, &TankScene::sceneReady, this, &MainWindow::connectScene);

    setWindowTitle(APP_NAME + QLatin1Char(' ') + APP_VERSION);

    // Both armour docks start hidden and floating; the event filter lets the window place the
    // inspector the first time it shows.
    ui.armorDock->hide();
    ui.armorDock->setFloating(true);
    ui.armorInspectionDock->hide();
    ui.armorInspectionDock->setFloating(true);
    ui.armorInspectionDock->installEventFilter(this);

    // Showing maximised initialises the view, so everything the view reads must already be in
    // place above; the armour dock is then placed from the real height, e.g. 1000 gives y 580.
    showMaximized();
    ui.armorDock->move(50, height() - 420);

    createWindowMenu();
    setupDocks();
    updateLogWidget();

    connect(view, &RenderWidget::viewportColorChanged, this, &MainWindow::setViewportLabelColor);
    setViewportLabelColor(view->viewportColor);

    setTabPosition(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, QTabWidget::North);

    if (Database *database = Database::instance()) {
        connect(database, &Database::databaseRebuilt, this,
                qOverload<>(&MainWindow::updateTankList));
    }
    // Filled once now; later database rebuilds refill the list through databaseRebuilt.
    updateTankList();

    const Settings *settings = Settings::instance();
    if (settings && settings->firstRun) {
        showPreferences();
    }

    loadSceneSettings();

    // Connected only after the first fill, so filling the boxes does not run a filtered query for
    // each item added.
    for (QComboBox *box : {ui.NationCombo, ui.CatergoryCombo, ui.TierCombo}) {
        connect(box, &QComboBox::currentIndexChanged, this, &MainWindow::tankFilterChanged);
    }

    // Pushes the form's starting calibre through the same path a user's change takes.
    armorCalibreChange(ui.shellSizeBox->value());

    // createHighlighters skips documents that already have one, so this adds exactly one per pane.
    mVisualEditor->createHighlighters();

    updateDialog = new UpdateCheck(this);

    createRecentActions();
    addShortcutActions();

    logLine(QStringLiteral("main window setup complete."), Info);

    // Set twice so that toggled() reaches the view with the final state whatever the
    // form started with.
    const bool showGrid = settings && settings->showGrid;
    ui.GridCheckBox->setChecked(showGrid);
    ui.GridCheckBox->setChecked(!showGrid);
}

MainWindow::~MainWindow()
{
    // The view dies after this body, with the base class, and releases the scene then:
    // nothing may reach back into this half-destroyed window.
    removeShortcutActions();
    saveRecentTanks();
    if (Log *log = Log::instance()) {
        disconnect(log, nullptr, this, nullptr);
    }
    // From here on the scene can no longer reach the window, neither by signal nor by hook.
    disconnect(&mScene, nullptr, this, nullptr);
    mScene.setWindowHooks(nullptr, nullptr);
    mScene.setCamoWindowHooks(nullptr);
    if (Database *database = Database::instance()) {
        disconnect(database, nullptr, this, nullptr);
        database->setWindowHooks(nullptr);
    }
    if (TankLoader *loader = mScene.tankLoader()) {
        disconnect(loader, nullptr, this, nullptr);
    }
    // Cleared last, so instance() and visualEditor() answer null once this window is gone.
    sMainWindow = nullptr;
    sVisualEditor = nullptr;
}

void MainWindow::connectScene()
{
    TankLoader *loader = mScene.tankLoader();
    if (!loader) {
        return;
    }
    // A replaced context makes the scene ready again, with the same or a new loader.
    connect(loader, &TankLoader::tankLoaded, this, &MainWindow::tankOptionsChanged,
            Qt::UniqueConnection);
    connect(loader, &TankLoader::tankLoaded, this, &MainWindow::refillCamoList,
            Qt::UniqueConnection);
    connect(this, &MainWindow::armorModeToggled, loader, &TankLoader::armorToggle,
            Qt::UniqueConnection);
    connect(this, &MainWindow::armorModeToggled, ui.mRenderWidget, &RenderWidget::armorToggle,
            Qt::UniqueConnection);
    if (Physics *physics = Physics::instance()) {
        connect(this, &MainWindow::shellParamatersChanged, physics, &Physics::setShellParamaters,
                Qt::UniqueConnection);
    }
    // Applies solid rendering and toggleMaterial(false) to whichever loader is now current.
    toggleSolidMode();
    // The material loader exists from the view's initialisation on.
    toggleMaterial(false);
}

void MainWindow::setupDocks()
{
    if (Log *log = Log::instance()) {
        connect(log, &Log::logChanged, this, &MainWindow::updateLogWidget);
    }
    ui.TanksDock->setWindowFlags(Qt::Window);
    setupDockToggles();

    // Runs after the log link and the dock toggles are set up, so a restored layout decides which
    // docks show.
    restoreStartupLayout();
}

// ---- hooks ----

void MainWindow::showStatus(const QString &text, int timeoutMs)
{
    statusBar()->showMessage(text, timeoutMs);
}

QWidget *MainWindow::dialogParent()
{
    return this;
}

void MainWindow::reloadSceneAfterRebuild()
{
    // A rebuild that comes before the view is initialised reloads nothing.
    if (ui.mRenderWidget->initialised) {
        reloadScene();
    }
}

void MainWindow::clearStatus()
{
    statusBar()->clearMessage();
}

void MainWindow::armTurretRotation(double minimum, double maximum)
{
    // Enables the box with the range rounded inward to tenths and sets it to 0; for example,
    // limits -180.04 and 180.04 give -180.0 to 180.0.
    const auto [low, high] = tenthRangeInside(minimum, maximum);
    ui.turretRotationSpin->setEnabled(true);
    ui.turretRotationSpin->setRange(low, high);
    ui.turretRotationSpin->setValue(0.0);
}

void MainWindow::armGunRotation(double minimum, double maximum)
{
    const auto [low, high] = tenthRangeInside(minimum, maximum);
    ui.gunRotationSpin->setEnabled(true);
    ui.gunRotationSpin->setRange(low, high);
    ui.gunRotationSpin->setValue(0.0);
}

void MainWindow::showVisualText(int pane, const QString &text)
{
    mVisualEditor->showText(pane, text);
}

QTableView *MainWindow::armorTableView()
{
    return ui.armorTableView;
}

QTableView *MainWindow::spacedArmorTableView()
{
    return ui.spacedArmorTableView;
}

bool MainWindow::hideSpacedArmor()
{
    return ui.spacedArmorCheckbox->isChecked();
}

// ---- tank list ----

void MainWindow::showTanks(QSqlQuery *query)
{
    // Column 4 of each row is the name shown, and the query is deleted here, so the caller gives
    // up ownership of it; a null query gives an empty list.
    QStringList names;
    if (query) {
        while (query->next()) {
            names.append(query->value(4).toString());
        }
        delete query;
    }
    QListView *list = ui.mTankListView;
    QAbstractItemModel *oldModel = list->model();
    QItemSelectionModel *oldSelection = list->selectionModel();
    // The new model is parented to the window, and the parent check below relies on that to tell
    // its own models from others.
    list->setModel(new QStringListModel(names, this));
    // The view owns neither; only models made here are deleted.
    delete oldSelection;
    if (oldModel && oldModel->parent() == this) {
        delete oldModel;
    }
}

void MainWindow::updateTankList()
{
    Database *database = Database::instance();
    if (!database) {
        return;
    }
    ui.NationCombo->clear();
    ui.CatergoryCombo->clear();
    ui.TierCombo->clear();
    ui.NationCombo->addItems(database->nations);
    ui.CatergoryCombo->addItems(database->categories);
    ui.TierCombo->addItems(database->tiers);
    showTanks(database->filterQueryAll(ui.NationCombo->currentText(),
                                       ui.CatergoryCombo->currentText(),
                                       ui.TierCombo->currentText()));
}

void MainWindow::updateTankList(const QString &text)
{
    Database *database = Database::instance();
    if (!database) {
        return;
    }
    // The typed text goes between % signs, e.g. "T-3" becomes "%T-3%", with the three combo boxes
    // as further filters.
    showTanks(database->filterQuery(ui.NationCombo->currentText(), ui.CatergoryCombo->currentText(),
                                    ui.TierCombo->currentText(),
                                    QLatin1Char('%') + text + QLatin1Char('%')));
}

void MainWindow::tankFilterChanged()
{
    updateTankList(ui.tankFilter->text());
}

void MainWindow::loadTank()
{
    const QModelIndex index = ui.mTankListView->currentIndex();
    const QVariant display = index.data(Qt::DisplayRole);
    // With no current item the display value is null: the old results are cleared and the user is
    // asked to pick a tank.
    if (display.isNull()) {
        clearArmourResults();
        const MessageStrings *strings = MessageStrings::instance();
        showWarning(this, APP_NAME,
                    strings ? strings->selectTank : QStringLiteral("You must select a tank."),
                    QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    const QString name = display.toString();
    if (!loadTankByName(name)) {
        showWarning(this, APP_NAME, tr("Failed to load tank: ") + name, QMessageBox::Ok,
                    QMessageBox::NoButton);
    }
}

bool MainWindow::loadTankByName(const QString &name)
{
    // Old results are cleared even when the load then fails.
    clearArmourResults();
    TankLoader *loader = mScene.tankLoader();
    if (!loader || !loader->load(name)) {
        return false;
    }
    // The turret stands at yaw 0 after a load, inside the gun's front sector.
    const Gun *gun =
        loader->turretGunChooser() ? loader->turretGunChooser()->currentGun() : nullptr;
    // A zero extraPitchFront means no front sector, and the gun box keeps the range it had.
    if (gun && gun->extraPitchFront != glm::vec3(0.0f)) {
        // Negated and swapped: a front pitch with x = -8 and y = 20 gives the box range -20 to 8.
        const auto [low, high] = tenthRangeInside(-gun->extraPitchFront.y, -gun->extraPitchFront.x);
        ui.gunRotationSpin->setRange(low, high);
    }
    return true;
}

void MainWindow::clearArmourResults()
{
    RenderWidget *view = ui.mRenderWidget;
    // Re-applying the armour mode empties the ray line and redraws the overlay.
    view->armorToggle(view->armourMode);
    ui.armorResultsText->clear();
}

// ---- window commands ----

void MainWindow::aboutQt()
{
    QMessageBox::aboutQt(this);
}

void MainWindow::aboutHelp()
{
    QDesktopServices::openUrl(QUrl(HELP_URL));
}

void MainWindow::updateCheck()
{
    showInformation(this, APP_NAME, tr("Auto Update has been disabled"), QMessageBox::Ok);
}

void MainWindow::reloadScene()
{
    if (!ui.mRenderWidget->initialised) {
        return;
    }
    logLine(QStringLiteral("Reloading Scene."), Info);
    statusBar()->showMessage(tr("Reloading Scene."));
    emit reloadSceneItems();
}

void MainWindow::changeViewportColor()
{
    RenderWidget *view = ui.mRenderWidget;
    const QColor old = view->viewportColor;
    const QColor chosen = chooseColor(this, old, QString());
    // Set even when cancelled, so that the swatch is redrawn either way.
    view->setViewportColor(chosen.isValid() ? chosen : old);
}

void MainWindow::setViewportLabelColor(QColor colour)
{
    // The label always shows the colour fully opaque, whatever alpha the viewport uses.
    colour.setAlphaF(1.0f);
    QPalette palette = ui.ViewportColorLabel->palette();
    palette.setColor(QPalette::Window, colour);
    ui.ViewportColorLabel->setPalette(palette);
    ui.ViewportColorLabel->setAutoFillBackground(true);
}

void MainWindow::ambientLightChanged(int value)
{
    ui.AmbientLightValue->setText(QString::number(value));
}

void MainWindow::toggleAllDocks(bool on)
{
    // Switching off restores the layout kept when switching on, which brings back whatever docks
    // were open then.
    if (!on) {
        restoreState(hiddenDocksState);
        return;
    }
    hiddenDocksState = saveState(0);
    // The Armor dock follows the tank form and the armour mode, not this switch.
    for (QDockWidget *dock :
         {static_cast<QDockWidget *>(ui.TanksDock), static_cast<QDockWidget *>(ui.TankOptionsDock),
          static_cast<QDockWidget *>(ui.CamoDock), static_cast<QDockWidget *>(ui.SceneSettingsDock),
          static_cast<QDockWidget *>(ui.CameraDock), static_cast<QDockWidget *>(ui.LogViewDock),
          static_cast<QDockWidget *>(ui.armorInspectionDock)}) {
        dock->hide();
    }
}

void MainWindow::toggleFullscreen(bool on)
{
    if (on) {
        fullscreenState = saveState(0);
        statusBar()->hide();
        menuBar()->hide();
        // Remembers whether the user had already hidden everything, so that leaving full screen
        // unchecks hide-all only when full screen checked it.
        hideAllWasChecked = ui.actionHide_all_Widgets->isChecked();
        if (!hideAllWasChecked) {
            ui.actionHide_all_Widgets->setChecked(true);
        }
        ui.MainToolBar->hide();
        ui.WidgetToolBar->hide();
        showFullScreen();
        return;
    }
    showMaximized();
    statusBar()->show();
    menuBar()->show();
    if (!hideAllWasChecked) {
        ui.actionHide_all_Widgets->setChecked(false);
    }
    // The layout saved on entry comes back last, after the bars and menus are visible again.
    restoreState(fullscreenState);
}

void MainWindow::toggleDisableShortcuts(bool disable)
{
    disableShortcuts = disable;
}

bool MainWindow::event(QEvent *event)
{
    return QMainWindow::event(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent *event)
{
    QWidget::keyReleaseEvent(event);
}

// ---- filled by the dialogs, docks, recent tanks and tank options ----

void MainWindow::aboutViewer()
{
    // X11 gives explicit flags no close button unless asked.
    AboutViewerWidget dialog(ui.mRenderWidget, this,
                             Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                 | Qt::WindowCloseButtonHint);
    dialog.exec();
}

void MainWindow::showVisualEditor()
{
    mVisualEditor->show();
}

void MainWindow::showScreenshot()
{
    RenderWidget *view = ui.mRenderWidget;
    {
        // The dialog lives in its own scope, so it is destroyed before the view is unblocked and
        // repainted.
        ScreenShotUI dialog(
            this, view, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        dialog.exec();
    }
    view->paintBlocked = false;
    // A blocked view asked for no next frame.
    view->update();
}
