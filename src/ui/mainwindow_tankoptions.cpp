// The main window's slots behind the Tank Options dock, the render-mode actions, the
// Lighting group, the Camo dock's commands and the two armour docks.
#include "ui/mainwindow.h"

#include "tank/camoloader.h"
#include "tank/tankscene.h"
#include "tank/turretgun.h"
#include "tank/turretgunchooser.h"

#include "render/materialloader.h"
#include "render/renderwidget.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/filemanager.h"
#include "core/log.h"
#include "core/messagestrings.h"
#include "core/savefile.h"
#include "core/settings.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// gunPitchSector treats an all-zero vector as no sector and skips it.
bool anyNonZero(const glm::vec3 &limits)
{
    return limits != glm::vec3(0.0f);
}

// Cuts the fraction toward zero, so 179.6 gives 179 and -179.6 gives -179; sector bounds are
// compared as whole degrees.
int truncated(float degrees)
{
    return int(std::trunc(degrees));
}

// Uses the shared message text, and falls back to a translated literal when no MessageStrings
// instance exists.
QString modFolderText()
{
    const MessageStrings *strings = MessageStrings::instance();
    return strings ? strings->selectModFolder
                   : QObject::tr("You must select a mod folder in the application preferences.");
}

} // namespace

// Finds the pitch range that applies at a turret yaw, as the pair (-y, -x) of the matching
// sector's vector, whose z is the sector's half-width in degrees. The back sector is tested first
// and the front one second, so where both match the front wins; where neither matches, the
// optional stays empty. Example: back z = 30 and yaw -170 give y = 190, inside 150..210, so the
// back range is used; yaw 10 with front z = 20 lies in -20..20 and uses the front range.
std::optional<std::pair<double, double>> MainWindow::gunPitchSector(int yaw, const Gun &gun)
{
    std::optional<std::pair<double, double>> range;
    const glm::vec3 back = gun.extraPitchBack;
    if (anyNonZero(back)) {
        // The back sector is centred on 180: a yaw of 0 or below counts a turn on.
        const int y = (yaw >= -180 && yaw <= 0) ? yaw + 360 : yaw;
        if (y >= truncated(180.0f - back.z) && y <= truncated(180.0f + back.z)) {
            range = std::make_pair(double(-back.y), double(-back.x));
        }
    }
    const glm::vec3 front = gun.extraPitchFront;
    if (anyNonZero(front) && yaw >= truncated(-front.z) && yaw <= truncated(front.z)) {
        range = std::make_pair(double(-front.y), double(-front.x));
    }
    return range;
}

// Decides whether a clicked thickness becomes the highlighted one. The difference is taken
// relative to the selected value, or as is when that value is zero, and anything below FLT_EPSILON
// counts as the same value. Clicking the selected 40 again gives d = 0 and returns no highlight
// with -1 as the selection, so a second click clears it. Clicking 60 while 40 is selected gives d
// = 0.5 and selects 60.
MainWindow::ThicknessPick MainWindow::pickThickness(float clicked, float selected)
{
    const float d = (clicked - selected) / (selected == 0.0f ? 1.0f : selected);
    if (std::fabs(d) >= FLT_EPSILON) {
        return {true, clicked};
    }
    return {false, -1.0f};
}

// ---- turret and gun choice ----

void MainWindow::tankOptionsChanged()
{
    // Both boxes are emptied before the chooser is looked up, so without a chooser they stay empty
    // rather than showing a previous tank's list.
    ui.turretComboBox->clear();
    ui.gunComboBox->clear();
    const TurretGunChooser *chooser = TurretGunChooser::instance();
    if (!chooser) {
        return;
    }
    for (const Turret &turret : chooser->turrets) {
        ui.turretComboBox->addItem(turret.displayName);
    }
    // The gun box is filled for the first turret by an explicit call; with no turrets it stays
    // empty.
    if (!chooser->turrets.isEmpty()) {
        turretListChanged(chooser->turrets.first().displayName);
    }
}

void MainWindow::turretListChanged(const QString &turret)
{
    ui.gunComboBox->clear();
    const TurretGunChooser *chooser = TurretGunChooser::instance();
    if (!chooser) {
        return;
    }
    // Every turret with a matching display name adds its guns, so two turrets sharing a name show
    // both gun lists.
    for (const Turret &t : chooser->turrets) {
        if (t.displayName == turret) {
            for (const Gun &gun : t.guns) {
                ui.gunComboBox->addItem(gun.displayName);
            }
        }
    }
}

void MainWindow::changeTurret(const QString &turret)
{
    TankLoader *loader = mScene.tankLoader();
    // Only a loaded tank is changed; an empty name, as a cleared combo box reports, is ignored.
    if (loader && loader->loaded && !turret.isEmpty()) {
        loader->changeTurret(turret);
    }
}

void MainWindow::changeGun(const QString &gun)
{
    TankLoader *loader = mScene.tankLoader();
    TurretGunChooser *chooser = loader ? loader->turretGunChooser() : nullptr;
    // selectGun runs before the empty-name check and must succeed. The turret passed on is the
    // turret box's current text, not one taken from the chooser.
    if (!loader || !loader->loaded || !chooser || !chooser->selectGun(gun)) {
        return;
    }
    const QString turret = ui.turretComboBox->currentText();
    if (!gun.isEmpty() && !turret.isEmpty()) {
        loader->changeGun(turret, gun);
    }
}

void MainWindow::changeTurretGun() { }

// ---- rotations ----

void MainWindow::tankRotate(double degrees)
{
    // The box runs one step past each end, so that stepping across ±180 goes round.
    if (degrees > 180.0) {
        // Here 181 is replaced by -179, and the loader is never called with the out-of-range
        // value.
        ui.tankRotationSpin->setValue(-179.0);
    } else if (degrees < -180.0) {
        ui.tankRotationSpin->setValue(179.0);
    } else if (TankLoader *loader = mScene.tankLoader()) {
        loader->setTankRotation(float(degrees));
    }
}

void MainWindow::turretRotate(double degrees)
{
    // Same wrap as the hull: 181 becomes -179 and -181 becomes 179, and nothing else is done for
    // the out-of-range value.
    if (degrees > 180.0) {
        ui.turretRotationSpin->setValue(-179.0);
        return;
    }
    if (degrees < -180.0) {
        ui.turretRotationSpin->setValue(179.0);
        return;
    }
    TankLoader *loader = mScene.tankLoader();
    if (!loader) {
        return;
    }
    // The turret turns first. The gun's pitch range below depends on the new yaw and is adjusted
    // only when there is a current gun.
    loader->setTurretRotation(float(degrees));
    TurretGunChooser *chooser = loader->turretGunChooser();
    const Gun *gun = chooser ? chooser->currentGun() : nullptr;
    if (!gun) {
        return;
    }
    // Each setRange clamps the value into the new range, and the box's valueChanged
    // turns the gun with it.
    const auto [low, high] = tenthRangeInside(gun->pitchLimits.x, gun->pitchLimits.y);
    // The full pitch limits are set before any sector, so turning out of a sector widens the range
    // again instead of keeping the sector's narrower one.
    ui.gunRotationSpin->setRange(low, high);
    // The yaw is truncated to whole degrees, so 170.7 is tested as 170.
    if (const auto sector = gunPitchSector(int(degrees), *gun)) {
        const auto [sectorLow, sectorHigh] = tenthRangeInside(sector->first, sector->second);
        ui.gunRotationSpin->setRange(sectorLow, sectorHigh);
    }
}

void MainWindow::gunRotate(double degrees)
{
    if (TankLoader *loader = mScene.tankLoader()) {
        loader->setGunRotation(float(degrees));
    }
}

void MainWindow::gunRotateReset()
{
    ui.gunRotationSpin->setValue(0.0);
}

void MainWindow::turretRotateReset()
{
    ui.turretRotationSpin->setValue(0.0);
}

void MainWindow::tankRotateReset()
{
    ui.tankRotationSpin->setValue(0.0);
}

// ---- render modes and lighting ----

void MainWindow::showRenderMode(QAction *mode, bool wireframe, bool solidWire)
{
    // The two flags encode three modes: both false is solid, and each toggle below sets at most
    // one of them.
    if (TankLoader *loader = mScene.tankLoader()) {
        loader->wireframe = wireframe;
        loader->solidWire = solidWire;
    }
    // A radio group whose checked member is the only checkable one, so that clicking
    // the current mode again cannot uncheck it.
    for (QAction *action :
         {ui.actionSolid_Mode, ui.actionWireframe_mode, ui.actionSolid_Wireframe_mode}) {
        action->setCheckable(action == mode);
        action->setChecked(action == mode);
    }
}

void MainWindow::toggleSolidMode()
{
    showRenderMode(ui.actionSolid_Mode, false, false);
}

void MainWindow::toggleWireframeMode()
{
    showRenderMode(ui.actionWireframe_mode, true, false);
}

void MainWindow::toggleSolidWireMode()
{
    showRenderMode(ui.actionSolid_Wireframe_mode, false, true);
}

void MainWindow::toggleMaterial(bool)
{
    MaterialLoader *materials = MaterialLoader::instance();
    Settings *settings = Settings::instance();
    // The bool is ignored and the mode is read from the three radio buttons. Nothing changes
    // before the render widget is initialised or when a shared instance is missing.
    if (!ui.mRenderWidget->initialised || !materials || !settings) {
        return;
    }
    // Both bump-map buttons use material 0 and differ only in shadows; with none of the three
    // checked, the previous values stay.
    if (ui.BumpMapRadioBtn->isChecked()) {
        materials->defaultIndex = 0;
        settings->showShadows = false;
    } else if (ui.NoLightingRadioBtn->isChecked()) {
        materials->defaultIndex = 1;
        settings->showShadows = false;
    } else if (ui.BumpMapRadioBtn2->isChecked()) {
        materials->defaultIndex = 0;
        settings->showShadows = true;
    }
}

// ---- tank form, textures and parts ----

void MainWindow::toggleDamagedMode(bool)
{
    // The argument is ignored; the form is read from the buttons and falls back to Undamaged when
    // neither Damaged nor Collision is checked.
    TankModel model = Undamaged;
    if (ui.DamagedBtn->isChecked()) {
        model = Destroyed;
    } else if (ui.CollisionBtn->isChecked()) {
        model = Collision;
    }
    // The armour dock shows only for the collision model, even when no tank is loaded.
    ui.armorDock->setVisible(model == Collision);
    if (TankLoader *loader = mScene.tankLoader()) {
        loader->damageModeChanged(model);
    }
}

void MainWindow::toggleTextureLocation(bool modFolder)
{
    TankLoader *loader = mScene.tankLoader();
    if (!loader) {
        return;
    }
    // The flag is the inverse of the box, so choosing the mod folder stores false. A loaded tank
    // is reloaded to pick up the textures from the other place; before any load, the flag waits
    // for the next one.
    loader->textureLocation = !modFolder;
    if (loader->loaded) {
        loader->reload();
    }
}

void MainWindow::toggleGridTexture(bool defaultTexture)
{
    if (TankLoader *loader = mScene.tankLoader()) {
        // Also inverted: checking the default texture turns gridTexture off.
        loader->gridTexture = !defaultTexture;
    }
}

void MainWindow::toggleHideTurret(bool hide)
{
    if (TankLoader *loader = mScene.tankLoader()) {
        loader->hideTurret = hide;
    }
}

void MainWindow::toggleHideGun(bool hide)
{
    if (TankLoader *loader = mScene.tankLoader()) {
        loader->hideGun = hide;
    }
}

void MainWindow::toggleHideChassis(bool hide)
{
    if (TankLoader *loader = mScene.tankLoader()) {
        loader->hideChassis = hide;
    }
}

void MainWindow::toggleHideHull(bool hide)
{
    if (TankLoader *loader = mScene.tankLoader()) {
        loader->hideHull = hide;
    }
}

void MainWindow::changeSpacedAlpha(int) { }

// ---- camouflage ----

bool MainWindow::camoExportAllowed()
{
    // The two checks run in order, each with its own message, so without a tank the user hears
    // about the tank before the camouflage.
    TankLoader *loader = mScene.tankLoader();
    if (!loader || !loader->loaded) {
        showInformation(this, APP_NAME, tr("You must load a tank first."), QMessageBox::Ok);
        return false;
    }
    const CamoLoader *camo = mScene.camoLoader();
    if (!camo || !camo->camoEnabled) {
        showInformation(this, APP_NAME, tr("You must enable camouflage first."), QMessageBox::Ok);
        return false;
    }
    return true;
}

bool MainWindow::exportGameFile(QWidget *parent, const QString &texture)
{
    const Settings *settings = Settings::instance();
    FileManager *files = FileManager::instance();
    // A missing Settings instance, or a mod folder that modFolderMissing rejects, stops the export
    // before any zip is read.
    if (!settings || modFolderMissing(settings->modPath)) {
        showInformation(parent, APP_NAME, modFolderText(), QMessageBox::Ok);
        return false;
    }
    // The unique_ptr takes the buffer readFromZips returns and deletes it on every return path;
    // without a FileManager the lookup counts as not found.
    const std::unique_ptr<QBuffer> buffer(files ? files->readFromZips(texture) : nullptr);
    if (!buffer) {
        const QString text =
            tr("Failed to find: ") + texture + QLatin1Char(' ') + tr("in any zip archives.");
        logLine(text, Warning);
        showWarning(parent, APP_NAME, text, QMessageBox::Ok, QMessageBox::NoButton);
        return false;
    }
    // A game path with ".." in it must not reach outside the mod folder.
    const QString target = targetInsideFolder(settings->modPath, texture);
    if (target.isEmpty()) {
        const QString text =
            tr("Refused to write outside the mod folder: ")
            + QDir::toNativeSeparators(settings->modPath + QLatin1Char('/') + texture);
        logLine(text, Warning);
        showWarning(parent, APP_NAME, text, QMessageBox::Ok, QMessageBox::NoButton);
        return false;
    }
    // An existing file is replaced only after the user picks Ok, with Cancel as the default
    // button. Only a new file needs its parent folder made, and that folder is bounded by the mod
    // folder.
    if (QFileInfo::exists(target)) {
        const int answer = showWarning(parent, APP_NAME,
                                       tr("WARNING! ") + texture
                                           + tr(" already exists.\nAre you sure you want to "
                                                "overwrite this file?"),
                                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            return false;
        }
    } else if (QString error;
               !makeFolderInside(settings->modPath, QFileInfo(target).path(), &error)) {
        showWarning(parent, APP_NAME, error, QMessageBox::Ok, QMessageBox::NoButton);
        return false;
    }
    // Written aside and renamed over the target, so that a full disk leaves no cut file.
    SaveFailure failure;
    if (!saveFileBytes(target, buffer->data(), &failure)) {
        // The helper logged it; the box names the file and the reason too.
        showWarning(parent, APP_NAME, saveFailureText(failure), QMessageBox::Ok,
                    QMessageBox::NoButton);
        return false;
    }
    // Logged and announced only after the write succeeded, and the return value tells the caller
    // the same.
    logLine(QStringLiteral("Extracting texture: ") + QDir::toNativeSeparators(texture)
                + QStringLiteral(" to: ") + settings->modPath,
            Info);
    showInformation(parent, APP_NAME, tr("Export completed."), QMessageBox::Ok);
    return true;
}

void MainWindow::exportCamoPattern()
{
    if (!camoExportAllowed()) {
        return;
    }
    // camoLoader is not null here, since camoExportAllowed returns false without it.
    exportGameFile(this, mScene.camoLoader()->texture);
}

// ---- armour ----

void MainWindow::toggleArmorInspector(bool on)
{
    emit armorModeToggled(on);
    // The form is reset to Undamaged, and its three buttons are disabled while the inspector is
    // on; turning the inspector off enables them again.
    ui.UndamagedBtn->setChecked(true);
    for (QRadioButton *button : {ui.UndamagedBtn, ui.DamagedBtn, ui.CollisionBtn}) {
        button->setEnabled(!on);
    }
    // The dock shows only when the inspector is on and its collision mesh choice is checked.
    ui.armorDock->setVisible(on && ui.CollisionBtn_2->isChecked());
}

void MainWindow::toggleArmorInspectorMesh(bool collision)
{
    if (TankLoader *loader = mScene.tankLoader()) {
        // Collision stores 2 and anything else stores 0, and the dock follows the same choice.
        loader->armorMeshMode = collision ? 2 : 0;
    }
    ui.armorDock->setVisible(collision);
}

void MainWindow::armorAmmoChange(int type)
{
    // High-explosive shells are not normalised.
    ui.shellNormalBox->setValue((type == ShellHE || type == ShellHEAT) ? 0.0 : 2.0);
    // Emits the full parameter set with the new normalisation; armorCalibreChange does not use the
    // value passed to it.
    armorCalibreChange(ui.shellSizeBox->value());
}

void MainWindow::armorCalibreChange(double)
{
    // The argument is ignored and all three values are read from the widgets, so a change to any
    // one of them emits the complete set.
    ShellParamaters shell;
    shell.caliber = float(ui.shellSizeBox->value());
    shell.normalization = float(ui.shellNormalBox->value());
    shell.shellType = ui.shellCombo->currentIndex();
    emit shellParamatersChanged(shell);
}

void MainWindow::armorNormChange(double normalization)
{
    armorCalibreChange(normalization);
}

void MainWindow::regularArmorClicked(const QModelIndex &index)
{
    CollisionArmor *armor = CollisionArmor::instance();
    if (!armor || !index.isValid()) {
        return;
    }
    // The exact value behind the rounded text: the colours are keyed by it.
    const ThicknessPick pick =
        pickThickness(index.data(Qt::UserRole).toFloat(), armor->selectedRegularThickness);
    // A second click on the selected thickness turns highlighting off and stores -1, and the
    // table's selection is cleared to match.
    armor->highlightRegular = pick.highlight;
    armor->selectedRegularThickness = pick.selected;
    if (!pick.highlight) {
        ui.armorTableView->clearSelection();
    }
}

void MainWindow::spacedArmorClicked(const QModelIndex &index)
{
    // Same toggle as the regular table, kept in the spaced fields and the spaced table.
    CollisionArmor *armor = CollisionArmor::instance();
    if (!armor || !index.isValid()) {
        return;
    }
    const ThicknessPick pick =
        pickThickness(index.data(Qt::UserRole).toFloat(), armor->selectedSpacedThickness);
    armor->highlightSpaced = pick.highlight;
    armor->selectedSpacedThickness = pick.selected;
    if (!pick.highlight) {
        ui.spacedArmorTableView->clearSelection();
    }
}
