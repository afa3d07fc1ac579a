/*
 * Loads one tank's definition and models and keeps them consistent as the turret and gun change.
 * load reads the definition (a loose file in the mod folder before the packages) and the nation's
 * guns.xml, makes the first turret and gun current in the TurretGunChooser and loads the
 * undamaged, destroyed and collision model of each of the four parts. It then registers exclusion
 * masks, hands them to CamoLoader and fills armour and the collision world through loadArmor.
 * tankDocument and gunsDocument stay parsed so loadArmor can read them again after changeGun swaps
 * turret and gun models.
 */
#include "tank/tankloader.h"

#include "tank/camoloader.h"
#include "tank/internal/definitiontext.h"
#include "tank/tankinfo.h"
#include "tank/turretgun.h"
#include "tank/turretgunchooser.h"

#include "armour/collisionarmor.h"
#include "armour/collisionmesh.h"
#include "armour/physics.h"

#include "render/overlayimage.h"
#include "render/renderwidget.h"
#include "render/textureloader.h"
#include "render/transformstack.h"
#include "render/visual.h"

#include "gamedata/database.h"
#include "gamedata/packedxmlreader.h"
#include "gamedata/vectortext.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/filemanager.h"
#include "core/log.h"
#include "core/savefile.h"
#include "core/settings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDomElement>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>

namespace {

using internal::textAt;
using internal::translate;

glm::vec3 mirroredVec3(const QString &text)
{
    // Every position read from the definition goes through here, so a parsed (a, b, c) is used as
    // (-a, b, c).
    glm::vec3 v = parseVec3(text);
    v.x = -v.x;
    return v;
}

QDomDocument readXml(QBuffer *buffer, const QString &name, int *plainText)
{
    int plain = 0;
    // A null buffer gives an empty document and a plain flag of 0.
    const QDomDocument document =
        buffer ? PackedXmlReader::parse(buffer->data(), name, &plain) : QDomDocument();
    if (plainText) {
        *plainText = plain;
    }
    return document;
}

// One armour list of part: its child elements, each a plate whose own text is the
// thickness; a plate whose first child is vehicleDamageFactor is spaced armour. A
// thickness that is not a number of mm within 0..10000 is left out with a Warning:
// no plate is that thick, and the shell rules divide by it.
template <typename Add> void readArmorList(const QDomElement &list, const char *part, Add add)
{
    for (QDomElement plate = list.firstChildElement(); !plate.isNull();
         plate = plate.nextSiblingElement()) {
        // Only the plate's first child element is checked; a plate with any other first child
        // counts as solid armour.
        const bool spaced =
            plate.firstChildElement().tagName() == QLatin1String("vehicleDamageFactor");
        const QString text = ownText(plate);
        const double thickness = text.toDouble();
        // Example: "-1" and "10000.5" are dropped, "0" and "10000" are kept.
        if (!std::isfinite(thickness) || thickness < 0.0 || thickness > 10000.0) {
            logLine(QStringLiteral("Armour plate ") + QLatin1String(part) + QLatin1Char('/')
                        + plate.tagName() + QStringLiteral(": thickness \"") + text.trimmed()
                        + QStringLiteral("\" is not within 0..10000 mm; left out."),
                    Warning);
            continue;
        }
        add(float(thickness), plate.tagName(), spaced);
    }
}

// A definition without a model for a part otherwise fails with lines about an empty
// file name, or none at all; the tags name what a modder has to look for.
void logMissingModel(const QString &tank, TankPart part, TankModel form)
{
    // The tables follow the part and form order load uses for its paths and positions, indexed by
    // the integer values, so form must be 0 to 2 and part 0 to 3.
    static const char *const partTags[] = {"chassis", "hull", "turret", "gun"};
    static const char *const formTags[] = {"undamaged", "destroyed", "collision"};
    logLine(QStringLiteral("Tank ") + tank + QStringLiteral(" has no ")
                + QLatin1String(formTags[form]) + QStringLiteral(" model for its ")
                + QLatin1String(partTags[int(part)]) + QLatin1Char('.'),
            Warning);
}

} // namespace

TankLoader::TankLoader()
{
    logLine(QStringLiteral("Creating tank loader."), Info);
    tankInfo = new TankInfo();
    mTurretGunChooser = new TurretGunChooser();
    mCollisionArmor = new CollisionArmor();
    mTransformStack = new TransformStack();
    mParts = std::make_unique<TankParts>();
    // Each part gets its own undamaged and destroyed TankMesh and one CollisionMesh, all reporting
    // back to this loader through the tank hooks.
    for (TankPart part : allTankParts) {
        for (TankModel form : {Undamaged, Destroyed}) {
            auto mesh = std::make_unique<TankMesh>();
            mesh->setTankHooks(this);
            mParts->setMesh(part, form, std::move(mesh));
        }
        auto collision = std::make_unique<CollisionMesh>();
        collision->setTankHooks(this);
        mParts->setCollision(part, std::move(collision));
    }
}

TankLoader::~TankLoader()
{
    {
        // Only the parts are released while the guard over the view is held; the other objects are
        // deleted after it ends.
        ViewContextGuard guard(mView);
        mParts.reset();
    }
    delete mTransformStack;
    delete mCollisionArmor;
    delete mTurretGunChooser;
    delete tankInfo;
}

void TankLoader::setWindowHooks(TankLoaderWindowHooks *hooks)
{
    mWindowHooks = hooks;
}

void TankLoader::setView(RenderWidget *view)
{
    mView = view;
}

RenderWidget *TankLoader::view() const
{
    return mView;
}

QString TankLoader::loadSecondsText(qint64 elapsedMs)
{
    return Database::rebuildSecondsText(elapsedMs);
}

Mesh *TankLoader::partMesh(quint32 part, int form) const
{
    // part is unsigned, so a negative value wraps and fails the first test. Example: part 4 or
    // form 3 gives null.
    if (part >= allTankParts.size() || form < 0 || std::size_t(form) >= allTankForms.size()) {
        return nullptr;
    }
    return mParts->mesh(TankPart(part), TankModel(form));
}

TankModel TankLoader::shownTankModel() const
{
    // Example: a tankModel of 5 is shown as 2 and -1 as 0.
    return TankModel(qBound(0, tankModel, 2));
}

TankCamouflage TankLoader::camouflage() const
{
    TankCamouflage camo;
    if (const CamoLoader *loader = CamoLoader::instance()) {
        camo.overlay = loader->camoEnabled;
        // Without a CamoLoader the overlay flag, colours, tiling, texture and masks keep their
        // defaults, as do turret and gun values without a current turret or gun.
        for (int k = 0; k < 4; ++k) {
            camo.colors[k] = loader->colors[std::size_t(k)];
        }
        camo.tankTiling = loader->tiling;
        camo.texture = loader->textureId;
        camo.hullMask = loader->tankExclusionMask;
        // The chassis takes the copy of the root mask and the hull the mask loadTankCamo got as
        // tankMask.
        camo.chassisMask = loader->rootExclusionMaskCopy;
    }
    if (const Turret *turret = mTurretGunChooser->currentTurret()) {
        camo.turretTiling = turret->camoTiling;
        camo.turretMask = turret->exclusionMask;
    }
    if (const Gun *gun = mTurretGunChooser->currentGun()) {
        camo.gunTiling = gun->camoTiling;
        camo.gunMask = gun->exclusionMask;
    }
    return camo;
}

QString TankLoader::currentTurretName() const
{
    return mTurretGunChooser->currentTurretName;
}

QString TankLoader::currentGunName() const
{
    return mTurretGunChooser->currentGunName;
}

void TankLoader::markOverlayDirty()
{
    if (mView && mView->overlay) {
        mView->overlay->dirty = true;
    }
}

void TankLoader::showStatus(const QString &text)
{
    if (mWindowHooks) {
        mWindowHooks->showStatus(text, 0);
    }
}

bool TankLoader::load(const QString &name)
{
    const Settings *settings = Settings::instance();
    // Returns before anything is unloaded, so a tank already shown stays.
    if (!settings || !settings->brastelPathValid) {
        return false;
    }
    ViewContextGuard guard(mView);
    if (Physics *physics = Physics::instance()) {
        // The previous tank's collision objects leave the physics world before its meshes are
        // cleared.
        physics->clearObjects();
    }
    QElapsedTimer timer;
    timer.start();
    sharedGun = false;

    // Always, not only after a successful load: a failed load leaves meshes behind
    // that the next one would append to.
    unload();
    tankInfo->clear();
    mCollisionArmor->clear();
    loaded = false;

    mTransformStack->current = glm::mat4(1.0f);

    showStatus(tr("Loading ") + tr(" Tank: ") + name);
    logLine(QStringLiteral("Loading Tank: ") + name, Info);

    Database *database = Database::instance();
    bool noHullModel = false;
    // The previous tank is already gone here, so this failure leaves nothing loaded; noHullModel
    // reports that the definition lacks the hull model.
    if (!database || database->tankDirectory(name, &noHullModel).isEmpty()) {
        if (noHullModel) {
            logMissingModel(name, TankPart::Hull, Undamaged);
        }
        markOverlayDirty();
        return false;
    }

    const QString xmlPath = database->xmlFileOf(name);
    FileManager *files = FileManager::instance();
    std::unique_ptr<QBuffer> buffer;
    if (files) {
        // A loose copy in the mod folder wins over the packages. Example: modPath "M" and xmlPath
        // "a/t.xml" try "M/a/t.xml" first.
        buffer.reset(files->openPlainFile(settings->modPath + QLatin1Char('/') + xmlPath));
        if (!buffer) {
            buffer.reset(files->openFile(xmlPath));
        }
    }
    // Opened here when the file manager hands the buffer back closed.
    if (!buffer || (!buffer->isOpen() && !buffer->open(QIODevice::ReadOnly))) {
        const QString text = QStringLiteral("Failed to parse xml file for tank: ") + name;
        logLine(text, Error);
        showWarning(mWindowHooks ? mWindowHooks->dialogParent() : nullptr, APP_NAME, text,
                    QMessageBox::Ok, QMessageBox::NoButton);
        return false;
    }

    int plain = 0;
    tankDocument = readXml(buffer.get(), xmlPath, &plain);
    // Only the parsed document is kept; loadArmor reads it again after every turret or gun change.
    buffer.reset();
    firstChildIndex = plain ? 0 : 1;

    const QDomElement root = tankDocument.documentElement();
    const QDomElement hull = root.firstChildElement(QStringLiteral("hull"));
    // Only the first element under chassis is read, here and in loadArmor.
    const QDomElement chassis =
        root.firstChildElement(QStringLiteral("chassis")).firstChildElement();
    const QString rootMask =
        textAt(root, {QStringLiteral("camouflage"), QStringLiteral("exclusionMask")});
    // The hull's camouflage mask is used only when the root has none, so with a root mask both
    // names are the same.
    const QString tankMask =
        rootMask.isEmpty()
            ? textAt(hull, {QStringLiteral("camouflage"), QStringLiteral("exclusionMask")})
            : rootMask;
    const QString hullPaths[3] = {
        textAt(hull, {QStringLiteral("models"), QStringLiteral("undamaged")}),
        textAt(hull, {QStringLiteral("models"), QStringLiteral("destroyed")}),
        textAt(hull, {QStringLiteral("hitTester"), QStringLiteral("collisionModel")})};
    // A missing or non-numeric maxHealth reads as 0.
    hullMaxHealth = textAt(hull, {QStringLiteral("maxHealth")}).toInt();
    const glm::vec3 turretPosition =
        mirroredVec3(textAt(hull, {QStringLiteral("turretPositions"), QStringLiteral("turret")}));
    QString collisionPath =
        textAt(chassis, {QStringLiteral("hitTester"), QStringLiteral("collisionModel")});
    // Example: "a//b.model" becomes "a/b.model"; only the chassis collision path is treated this
    // way.
    collisionPath.replace(QStringLiteral("//"), QStringLiteral("/"));
    const QString chassisPaths[3] = {
        textAt(chassis, {QStringLiteral("models"), QStringLiteral("undamaged")}),
        textAt(chassis, {QStringLiteral("models"), QStringLiteral("destroyed")}), collisionPath};
    chassisMaxHealth = textAt(chassis, {QStringLiteral("maxHealth")}).toInt();
    // Read for completeness; the tracks are drawn with the model's own mapping.
    const QString trackTextureScale =
        textAt(chassis, {QStringLiteral("tracks"), QStringLiteral("textureScale")});
    Q_UNUSED(trackTextureScale);
    const glm::vec3 hullPosition = mirroredVec3(textAt(chassis, {QStringLiteral("hullPosition")}));

    // Example: "x/y/tank.xml" gives "x/y/components/guns.xml".
    const QString gunsPath = QFileInfo(xmlPath).path() + QStringLiteral("/components/guns.xml");
    // A nation without guns.xml reads as an empty document: shared guns go unnamed.
    buffer.reset(files ? files->openFile(gunsPath) : nullptr);
    gunsDocument = readXml(buffer.get(), gunsPath, nullptr);
    buffer.reset();

    mTurretGunChooser->setTurrets(readTurrets(tankDocument, gunsDocument));
    const QVector<Turret> &turrets = mTurretGunChooser->turrets;
    // With no turret or gun the defaults give empty names and model paths, which the check below
    // turns into a failed load.
    const Turret firstTurret = turrets.isEmpty() ? Turret() : turrets.first();
    const Gun firstGun = firstTurret.guns.isEmpty() ? Gun() : firstTurret.guns.first();
    mTurretGunChooser->currentTurretName = firstTurret.displayName;
    mTurretGunChooser->currentGunName = firstGun.displayName;
    turretMaxHealth = firstTurret.maxHealth;

    const QString turretPaths[3] = {firstTurret.undamagedModel, firstTurret.destroyedModel,
                                    firstTurret.collisionModel};
    const QString gunPaths[3] = {firstGun.undamagedModel, firstGun.destroyedModel,
                                 firstGun.collisionModel};
    // Indexed by part: the chassis sits at the origin, the hull at the chassis's hullPosition, the
    // turret at the hull's turretPosition and the gun at the first turret's gunPosition.
    const glm::vec3 positions[4] = {glm::vec3(0.0f), hullPosition, turretPosition,
                                    firstTurret.gunPosition};
    const QString *paths[4] = {chassisPaths, hullPaths, turretPaths, gunPaths};

    for (TankPart part : allTankParts) {
        for (TankModel form : allTankForms) {
            // All twelve paths are checked before any model is loaded, so one missing path loads
            // nothing.
            if (paths[int(part)][form].isEmpty()) {
                logMissingModel(name, part, form);
                mTurretGunChooser->clear();
                return false;
            }
        }
    }

    // The hard points are looked up in the form being loaded, so it must name this
    // chain from the start, whatever the last load left.
    modelSetsLoaded = 0;
    // The collision models first: their trees are built by worker threads while the
    // other two forms upload, and loadArmor waits for them as it fills the world.
    for (TankModel form : {Collision, Undamaged, Destroyed}) {
        for (TankPart part : allTankParts) {
            const int i = int(part);
            const bool ok =
                form == Collision
                    ? mParts->collision(part)->load(paths[i][form], positions[i], i, true)
                    : mParts->tankMesh(part, form)
                          ->load(paths[i][form], positions[i], quint32(i), true);
            // unload clears every part and form, including those filled in earlier passes.
            if (!ok) {
                mTurretGunChooser->clear();
                // Nothing half-loaded may stay drawn or in the collision world.
                unload();
                tankInfo->clear();
                return false;
            }
        }
        // The collision pass leaves 0; Undamaged then sets 1 and Destroyed 2, so the count only
        // grows once a whole form is in.
        if (form < Collision) {
            modelSetsLoaded = form + 1;
        }
    }

    // Set only after every model loaded; a failed load leaves them as unload cleared them.
    tankName = name;
    category = database->translatedCategoryOf(name);
    tier = database->tierOf(name);
    nation = database->translatedNationOf(name);

    tankInfo->parse(tankDocument);

    if (TextureLoader *textures = TextureLoader::instance()) {
        // Each non-empty mask of the root, hull, turrets and guns is loaded through getTexture and
        // registered with tankInfo; with a root mask, tankMask is the same name and comes twice.
        QStringList masks = {rootMask, tankMask};
        for (const Turret &turret : turrets) {
            masks.append(turret.exclusionMask);
            for (const Gun &gun : turret.guns) {
                masks.append(gun.exclusionMask);
            }
        }
        for (const QString &mask : std::as_const(masks)) {
            if (!mask.isEmpty()) {
                textures->getTexture(mask);
                tankInfo->addExclusionMask(mask);
            }
        }
    }

    if (CamoLoader *camo = CamoLoader::instance()) {
        camo->loadTankCamo(name, rootMask, rootMask, tankMask);
    }
    updateVisualEditor();
    // Runs after all models are loaded, since it puts the collision meshes into the world.
    loadArmor();

    const QString seconds = loadSecondsText(timer.elapsed());
    logLine(name + QStringLiteral(" loaded in: ") + seconds + QStringLiteral(" seconds"), Info);
    showStatus(name + tr(" loaded in: ") + seconds + tr(" seconds"));

    if (mWindowHooks) {
        mWindowHooks->addTankRecent(name);
    }
    // Set last: reload and changeGun refuse to run until a load has completed.
    loaded = true;
    setupRotationLimits();
    markOverlayDirty();
    emit tankLoaded();
    return true;
}

bool TankLoader::reload()
{
    if (!loaded) {
        return false;
    }
    ViewContextGuard guard(mView);
    // Saved first, because load makes the first turret and gun current again; changeGun then
    // restores the previous choice.
    const QString gun = mTurretGunChooser->currentGunName;
    const QString turret = mTurretGunChooser->currentTurretName;
    const QString name = tankName;
    // load unloads the tank first, whatever it finds.
    if (load(name)) {
        changeGun(turret, gun);
        return true;
    }
    // load has already unloaded the old tank, so nothing stays loaded after this.
    logLine(QStringLiteral("Failed to load: ") + name, Warning);
    if (mWindowHooks) {
        mWindowHooks->clearStatus();
    }
    markOverlayDirty();
    return false;
}

void TankLoader::unload()
{
    ViewContextGuard guard(mView);
    for (TankPart part : allTankParts) {
        for (TankModel form : allTankForms) {
            // mesh() covers the collision form too, so every one of the twelve models is cleared.
            mParts->mesh(part, form)->clear();
        }
    }
    chassisMaxHealth = 0;
    hullMaxHealth = 0;
    turretMaxHealth = 0;
    sharedGun = false;
    tier.clear();
    tankName.clear();
    category.clear();
    nation.clear();
    if (TextureLoader *textures = TextureLoader::instance()) {
        // Deletes the per-tank textures; load fetches the exclusion masks again through
        // getTexture.
        textures->clear();
    }
    markOverlayDirty();
}

void TankLoader::updateVisualEditor()
{
    if (!mWindowHooks) {
        return;
    }
    for (TankPart part : allTankParts) {
        const Mesh *mesh = mParts->mesh(part, shownTankModel());
        // A mesh without a visual shows empty text.
        mWindowHooks->showVisualText(int(part), mesh->visual ? mesh->visual->text : QString());
    }
}

void TankLoader::loadArmor()
{
    // Armour is matched against these current names: translated turret names and gun display
    // names.
    const QString gunName = mTurretGunChooser->currentGunName;
    const QString turretName = mTurretGunChooser->currentTurretName;
    mCollisionArmor->clear();

    const QDomElement root = tankDocument.documentElement();
    // Hull plates come from hull/armor and chassis plates from the first chassis element's armor.
    readArmorList(
        root.firstChildElement(QStringLiteral("hull")).firstChildElement(QStringLiteral("armor")),
        "hull", [this](float t, const QString &n, bool spaced) {
            mCollisionArmor->addHullArmor(t, n, spaced);
        });
    readArmorList(root.firstChildElement(QStringLiteral("chassis"))
                      .firstChildElement()
                      .firstChildElement(QStringLiteral("armor")),
                  "chassis", [this](float t, const QString &n, bool spaced) {
                      mCollisionArmor->addChassisArmor(t, n, spaced);
                  });

    const QDomElement shared =
        gunsDocument.documentElement().firstChildElement(QStringLiteral("shared"));
    const QDomElement list = root.firstChildElement(QStringLiteral("turrets0"));
    // A gun offered by several turrets carries each turret's own armour: take the
    // current turret's copy, and another turret's only when it has none.
    auto addGuns = [&](bool currentTurretOnly) {
        // In the first pass only turrets whose translated userString is the current turret are
        // searched; in the second every turret is, and each copy found adds its plates. Example:
        // gun X under turrets A and B with B current reads B's copy only; when no turret of the
        // current name offers X, both copies are read.
        bool found = false;
        for (QDomElement turret = list.firstChildElement(); !turret.isNull();
             turret = turret.nextSiblingElement()) {
            const QString userString = textAt(turret, {QStringLiteral("userString")});
            if (currentTurretOnly && translate(userString) != turretName) {
                continue;
            }
            const QDomElement guns = turret.firstChildElement(QStringLiteral("guns"));
            for (QDomElement gun = guns.firstChildElement(); !gun.isNull();
                 gun = gun.nextSiblingElement()) {
                // gunDisplayName gets the untranslated turret userString and guns.xml's shared
                // element, and its answer is compared with the current gun name.
                if (gunDisplayName(gun, userString, shared) != gunName) {
                    continue;
                }
                found = true;
                readArmorList(gun.firstChildElement(QStringLiteral("armor")), "gun",
                              [this, &gunName](float t, const QString &n, bool spaced) {
                                  mCollisionArmor->addGunArmor(t, n, gunName, spaced);
                              });
            }
        }
        return found;
    };
    for (QDomElement turret = list.firstChildElement(); !turret.isNull();
         turret = turret.nextSiblingElement()) {
        const QString displayName = translate(textAt(turret, {QStringLiteral("userString")}));
        // Every turret with the current name adds its plates; the loop does not stop at the first.
        if (displayName == turretName) {
            readArmorList(turret.firstChildElement(QStringLiteral("armor")), "turret",
                          [this, &displayName](float t, const QString &n, bool spaced) {
                              mCollisionArmor->addTurretArmor(t, n, displayName, spaced);
                          });
        }
    }
    if (!addGuns(true)) {
        addGuns(false);
    }

    for (TankPart part : allTankParts) {
        // Every part goes back into the world; changeGun takes all four out before reloading the
        // turret and gun.
        mParts->collision(part)->addToWorld();
    }
    // Built only after all plates of every part are added.
    mCollisionArmor->buildArmorTables();
}

bool TankLoader::changeTurret(const QString &turretName)
{
    QString gunName;
    for (const Turret &turret : std::as_const(mTurretGunChooser->turrets)) {
        if (turret.displayName == turretName) {
            // The last turret with this name wins, as in changeGun; an unknown name leaves gunName
            // empty, so changeGun finds no gun.
            gunName = turret.guns.isEmpty() ? QString() : turret.guns.first().displayName;
        }
    }
    return changeGun(turretName, gunName);
}

bool TankLoader::changeGun(const QString &turretName, const QString &gunName)
{
    if (!loaded) {
        return false;
    }
    ViewContextGuard guard(mView);
    // Set before anything loads, so loadArmor and camouflage read the new choice even when a model
    // fails.
    mTurretGunChooser->currentGunName = gunName;
    mTurretGunChooser->currentTurretName = turretName;
    for (TankPart part : allTankParts) {
        mParts->collision(part)->removeFromWorld();
    }

    Turret turret;
    for (const Turret &candidate : std::as_const(mTurretGunChooser->turrets)) {
        if (candidate.displayName == turretName) {
            // No break: the last match is used. Without a match the default Turret and Gun give
            // empty model paths, and their loads fail.
            turret = candidate;
        }
    }
    Gun gun;
    for (const Gun &candidate : std::as_const(turret.guns)) {
        if (candidate.displayName == gunName) {
            gun = candidate;
            break;
        }
    }
    turretMaxHealth = turret.maxHealth;
    TextureLoader *textures = TextureLoader::instance();
    if (textures && !turret.exclusionMask.isEmpty()) {
        // Only the turret's mask is fetched here; load already fetched every gun's mask.
        textures->getTexture(turret.exclusionMask);
    }

    for (TankModel form : allTankForms) {
        mParts->mesh(TankPart::Turret, form)->clear();
        mParts->mesh(TankPart::Gun, form)->clear();
    }
    // Reset before reloading so the form being loaded counts as not yet complete; it rises as in
    // load.
    modelSetsLoaded = 0;
    const QString turretPaths[3] = {turret.undamagedModel, turret.destroyedModel,
                                    turret.collisionModel};
    const QString gunPaths[3] = {gun.undamagedModel, gun.destroyedModel, gun.collisionModel};
    bool allLoaded = true;
    for (TankModel form : allTankForms) {
        for (TankPart part : {TankPart::Turret, TankPart::Gun}) {
            const bool isTurret = part == TankPart::Turret;
            const QString &path = isTurret ? turretPaths[form] : gunPaths[form];
            // Both parts are placed from the chosen turret: the turret at its turretPosition, the
            // gun at its gunPosition.
            const glm::vec3 &position = isTurret ? turret.turretPosition : turret.gunPosition;
            const bool ok =
                form == Collision
                    ? mParts->collision(part)->load(path, position, int(part), true)
                    : mParts->tankMesh(part, form)->load(path, position, quint32(part), true);
            // Unlike load, a failure does not stop here: the remaining models still load, armour
            // and limits are set up, and false is returned at the end.
            if (!ok) {
                mTurretGunChooser->clear();
                allLoaded = false;
            }
        }
        if (form < Collision) {
            modelSetsLoaded = form + 1;
        }
    }

    loadArmor();
    if (mWindowHooks) {
        for (TankPart part : {TankPart::Turret, TankPart::Gun}) {
            const Mesh *mesh = mParts->mesh(part, shownTankModel());
            mWindowHooks->showVisualText(int(part), mesh->visual ? mesh->visual->text : QString());
        }
    }
    setupRotationLimits();
    markOverlayDirty();
    return allLoaded;
}

void TankLoader::setTankRotation(float degrees)
{
    // Yaw about the vertical Y axis; degrees are converted to radians.
    tankRotation = glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

void TankLoader::setTurretRotation(float degrees)
{
    turretRotation =
        glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

void TankLoader::setGunRotation(float degrees)
{
    // The angle is negated before the rotation about X.
    gunRotation = glm::rotate(glm::mat4(1.0f), glm::radians(-degrees), glm::vec3(1.0f, 0.0f, 0.0f));
}

glm::mat4 TankLoader::turretTransform(const glm::vec3 &pivot) const
{
    // Moves the pivot to the origin, rotates and moves it back, so the pivot itself stays fixed.
    return glm::translate(glm::mat4(1.0f), pivot) * turretRotation
           * glm::translate(glm::mat4(1.0f), -pivot);
}

glm::mat4 TankLoader::gunTransform(const glm::vec3 &pivot) const
{
    return glm::translate(glm::mat4(1.0f), pivot) * gunRotation
           * glm::translate(glm::mat4(1.0f), -pivot);
}

void TankLoader::setupRotationLimits()
{
    const Turret *turret = mTurretGunChooser->currentTurret();
    const Gun *gun = mTurretGunChooser->currentGun();
    if (!turret || !gun || !mWindowHooks) {
        return;
    }
    glm::vec2 yaw = gun->turretYawLimits;
    // A gun's own yaw limits replace the turret's unless both are zero.
    if (yaw.x == 0.0f && yaw.y == 0.0f) {
        yaw = turret->yawLimits;
    }
    // Negated and swapped so the lower bound stays first: yaw (-45, 60) arms -60 to 45.
    mWindowHooks->armTurretRotation(-yaw.y, -yaw.x);
    mWindowHooks->armGunRotation(gun->pitchLimits.x, gun->pitchLimits.y);
}

bool TankLoader::extractTextureFiles(QString *failure, bool *cancelled)
{
    // Cleared first, so a false return with cancelled set means the user stopped; other false
    // returns come from an unloaded tank, missing Settings or FileManager, or a failed folder or
    // write.
    if (cancelled) {
        *cancelled = false;
    }
    if (!loaded) {
        return false;
    }
    const Settings *settings = Settings::instance();
    FileManager *files = FileManager::instance();
    if (!settings || !files) {
        return false;
    }
    const QString root = settings->modPath + QDir::separator();
    const QStringList names = tankInfo->allFiles();
    // With overwriteTextures set, existing files are overwritten without asking.
    const bool ask = !settings->overwriteTextures;
    QWidget *parent = mWindowHooks ? mWindowHooks->dialogParent() : nullptr;

    QProgressDialog progress(tr("Extracting texture files"), tr("Cancel"), 0, names.size() - 1,
                             parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);
    progress.show();
    progress.activateWindow();
    // Without this the dialog waits out its minimum duration before it paints.
    QCoreApplication::processEvents();

    for (int i = 0; i < names.size(); ++i) {
        progress.setValue(i);
        // Checked before each file, so files already written stay.
        if (progress.wasCanceled()) {
            if (cancelled) {
                *cancelled = true;
            }
            return false;
        }
        const QString name = names.at(i);
        // Names come from game and mod files: one with ".." must not write elsewhere.
        const QString target = targetInsideFolder(settings->modPath, name);
        if (target.isEmpty()) {
            logLine(QStringLiteral("Refusing to extract outside the mod folder: ") + name, Warning);
            continue;
        }
        const std::unique_ptr<QBuffer> buffer(files->readFromZips(name));
        // A name not found in the packages is skipped without a message.
        if (!buffer) {
            continue;
        }
        const QString destination = QDir::toNativeSeparators(target);
        const QFileInfo info(target);
        if (!info.exists()) {
            const QString folder = info.path();
            // The folder is made only for a file that does not exist yet; a failure there stops
            // the whole extraction.
            if (!makeFolderInside(settings->modPath, folder, failure)) {
                return false;
            }
        } else if (ask) {
            const int answer = showWarning(
                parent, APP_NAME,
                tr("WARNING! ") + destination
                    + tr(" already exists.\nAre you sure you want to overwrite this file?"),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
            // A declined overwrite skips just this file.
            if (answer != QMessageBox::Ok) {
                continue;
            }
        }
        logLine(QStringLiteral("Extracting texture: ") + QDir::toNativeSeparators(name)
                    + QStringLiteral(" to: ") + root,
                Info);
        // A failed write must leave an existing file whole and stop with false.
        // The helper logs the failure; its file and reason go up to the caller's box.
        SaveFailure saveFailure;
        if (!saveFileBytes(target, buffer->data(), &saveFailure)) {
            if (failure) {
                *failure = saveFailureText(saveFailure);
            }
            return false;
        }
    }
    // Shown when the loop ends, however many files were refused, absent or declined.
    showInformation(parent, APP_NAME, tr("Extraction completed."), QMessageBox::Ok);
    return true;
}
