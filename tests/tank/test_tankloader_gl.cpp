/*
 * Loads every tank of the sample game through the tank loader inside a real, shown OpenGL render
 * view, and checks what each load leaves behind: part placement, textures, armour, physics
 * objects, status lines and log warnings. initTestCase builds a temporary data tree and brings up
 * the services in two stacks, one before and one after the zip files are loaded. It hands the
 * window hooks to the scene and shows the view, whose first initialisation creates the loader and
 * the armour registry. Tests reach the loader only through its singleton, and several write
 * altered definitions into the mod folder, removing them afterwards. cleanupTestCase destroys the
 * view first, which releases the scene, then the services in reverse order.
 */
#include "tank/tankinfo.h"
#include "tank/tankloader.h"
#include "tank/tankscene.h"
#include "tank/turretgunchooser.h"

#include "armour/collisionarmor.h"
#include "armour/collisionmesh.h"
#include "armour/physics.h"

#include "render/buffermanager.h"
#include "render/material.h"
#include "render/meshplacement.h"
#include "render/offscreengl.h"
#include "render/overlayimage.h"
#include "render/renderwidget.h"
#include "render/textureloader.h"
#include "render/viewtestsupport.h"
#include "render/visual.h"

#include "gamedata/database.h"
#include "gamedata/moreadercached.h"
#include "gamedata/packedxmlreader.h"
#include "gamedata/visualnode.h"

#include "core/dialogs.h"
#include "core/filemanager.h"
#include "core/log.h"
#include "core/settings.h"

#include "tanktestsupport.h"

#include "support/servicestack.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QDomDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Hashes the sorted paths and contents of every file under the folder, hidden files and subfolders
// included, so an added, renamed or rewritten file changes the result. A file that cannot be
// opened adds only its path, since readAll on it gives nothing.
QByteArray folderChecksum(const QString &folder)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    // QDirIterator gives no fixed order, so sorting keeps the hash the same between two calls on
    // an unchanged folder.
    files.sort();
    for (const QString &name : std::as_const(files)) {
        QFile file(name);
        file.open(QIODevice::ReadOnly);
        hash.addData(name.toUtf8());
        hash.addData(file.readAll());
    }
    return hash.result();
}

// Opens the file through the FileManager, which hands over the buffer that unique_ptr then owns,
// and parses it with the packed XML reader. An unknown name gives a null document, whose
// documentElement is null, so later path lookups also give null elements.
QDomDocument gameXml(const QString &name)
{
    const std::unique_ptr<QBuffer> buffer(FileManager::instance()->openFile(name));
    return buffer ? PackedXmlReader::parse(buffer->data(), name) : QDomDocument();
}

QDomElement path(QDomElement e, const QString &names)
{
    for (const QString &name : names.split(QLatin1Char('/'))) {
        e = name == QLatin1String("*") ? e.firstChildElement() : e.firstChildElement(name);
    }
    return e;
}

// Counts a mesh's geometries and render sets, plus the groups of a collision mesh; zero means the
// mesh was emptied. The mesh and its visual must not be null.
int meshContent(const Mesh *mesh)
{
    const auto *collision = dynamic_cast<const CollisionMesh *>(mesh);
    return int(mesh->geometries.size() + mesh->visual->renderSets.size())
           + (collision ? int(collision->groups.size()) : 0);
}

// Window hooks that record what the loader reports instead of showing it; the rotation arms do
// nothing and no dialog parent is given.
struct Window : TankLoaderWindowHooks
{
    void armTurretRotation(double, double) override { }
    void armGunRotation(double, double) override { }
    QWidget *dialogParent() override { return nullptr; }
    void showStatus(const QString &text, int) override { status.append(text); }
    void addTankRecent(const QString &name) override { recent.append(name); }
    // Status texts in the order they were shown; tests clear this before a load so first() and
    // last() belong to that load.
    QStringList status;
    QStringList recent;
};

// Armour window hooks with no table views, so the armour registry gets null for both.
struct ArmorWindow : CollisionArmorWindowHooks
{
    QTableView *armorTableView() override { return nullptr; }
    QTableView *spacedArmorTableView() override { return nullptr; }
};

} // namespace

// The tank loader on the sample game inside a shown view, which makes and releases it.
class TestTankLoaderGl : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceStack<Log, MoReaderCached, FileManager, Settings>> mServices;
    // Created only after the zip files are loaded, and reset before mServices in cleanup, the
    // reverse of creation.
    std::unique_ptr<ServiceStack<BufferManager, Database, Physics>> mLateServices;

    // Temporary folder holding the sample data and the mod folder; it is removed last, once no
    // service reads from it.
    std::unique_ptr<ViewTestTree> mTree;
    // Declared before mView, so it is destroyed after the view, which signals the scene when it
    // releases it.
    TankScene mScene;
    std::unique_ptr<RenderWidget> mView;
    // Every message box request made while a test runs, answered with Ok instead of being shown;
    // init clears it.
    QList<MessageBoxRequest> mBoxes;
    Window mWindow;
    ArmorWindow mArmorWindow;
    // Tank names in the database query's order; tests pick tanks by index into this list.
    QStringList mTanks;

    // The singleton made when the view initialises; null again once the scene is released.
    TankLoader *loader() const { return TankLoader::instance(); }
    // Returns only the log text at a level written after mark; for example, a mark of 100
    // characters with 150 characters now gives the last 50.
    QString logSince(int level, int mark) const { return Log::instance()->text(level).mid(mark); }
    // A position in characters, not a count of lines, used with logSince.
    int mark(int level) const { return Log::instance()->text(level).size(); }
    QString modPath() const { return mTree->path() + QStringLiteral("/mod"); }

    int worldObjects() const { return Physics::instance()->objectCount(); }

    // The tank's parts sit on the hard points of the form they were loaded in, every
    // material has a texture of the game, and each plate has its definition's armour.
    void checkLoadedTank(const QString &name)
    {
        // A form's checks run on both Undamaged and Destroyed meshes further down.
        TankLoader *l = loader();
        QVERIFY2(l->loaded, qPrintable(name));
        QCOMPARE(l->tankName, name);
        Database *db = Database::instance();
        QCOMPARE(l->nation, db->translatedNationOf(name));
        QCOMPARE(l->category, db->translatedCategoryOf(name));
        QCOMPARE(l->tier, db->tierOf(name));
        // Reads the definition through the same FileManager as the loader, so a copy in the mod
        // folder is what gets compared.
        const QDomElement root = gameXml(db->xmlFileOf(name)).documentElement();
        QCOMPARE(l->hullMaxHealth, path(root, QStringLiteral("hull/maxHealth")).text().toInt());
        const TurretGunChooser *chooser = l->turretGunChooser();
        QVERIFY(!chooser->turrets.isEmpty());
        // After a load the chooser sits on the first turret and that turret's first gun.
        QCOMPARE(chooser->currentTurretName, chooser->turrets.first().displayName);
        QCOMPARE(chooser->currentGunName, chooser->turrets.first().guns.first().displayName);

        for (TankModel form : {Undamaged, Destroyed}) {
            const Mesh *hull = l->parts().mesh(TankPart::Hull, form);
            const Mesh *turret = l->parts().mesh(TankPart::Turret, form);
            const Mesh *gun = l->parts().mesh(TankPart::Gun, form);
            const VisualNode *turretJoint =
                findVisualNode(*hull->visual, QStringLiteral("HP_turretJoint"));
            const VisualNode *gunJoint =
                findVisualNode(*turret->visual, QStringLiteral("HP_gunJoint"));
            QVERIFY(turretJoint && gunJoint);
            QVERIFY(turretJoint->translation != glm::vec3(0.0f));
            // The turret's model matrix must carry the hull's turret joint translation in its
            // fourth column, and the gun's the turret's gun joint; the nonzero check keeps a joint
            // at the origin from passing by chance.
            QCOMPARE(glm::vec3(turret->model[3]), turretJoint->translation);
            QCOMPARE(glm::vec3(gun->model[3]), gunJoint->translation);
            if (form == Undamaged) {
                // Set of texture names loaded for this tank; each texture of every undamaged
                // material must be one of them and never the placeholder.
                const QSet<GLuint> own =
                    QSet<GLuint>(TextureLoader::instance()->tankTextures.cbegin(),
                                 TextureLoader::instance()->tankTextures.cend());
                for (TankPart part : allTankParts) {
                    for (const VisualRenderSet &set :
                         l->parts().mesh(part, form)->visual->renderSets) {
                        for (const VisualGeometryEntry &entry : set.geometries) {
                            for (const PrimitiveGroupMaterials &group : entry.groups) {
                                for (const Material *m : group.materials) {
                                    QVERIFY(!m->textures.isEmpty());
                                    for (GLuint t : m->textures) {
                                        QVERIFY(t != TextureLoader::instance()->noTexture);
                                        QVERIFY(own.contains(t));
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // Every plate takes the thickness its part's definition gives it.
        const QDomElement firstTurret = path(root, QStringLiteral("turrets0/*"));
        // Indexed by int(part) below, so this order (chassis, hull, turret, gun) must match the
        // TankPart values of allTankParts.
        const QDomElement armour[4] = {path(root, QStringLiteral("chassis/*/armor")),
                                       path(root, QStringLiteral("hull/armor")),
                                       firstTurret.firstChildElement(QStringLiteral("armor")),
                                       path(firstTurret, QStringLiteral("guns/*/armor"))};
        int objects = 0;
        int plates = 0;
        for (TankPart part : allTankParts) {
            const CollisionMesh *collision = l->parts().collision(part);
            QVERIFY(!collision->groups.isEmpty());
            for (const CollisionGroup *group : collision->groups) {
                // Counts groups carrying a physics object; this must equal the world's count, so
                // no objects from an earlier tank may remain.
                objects += group->object ? 1 : 0;
                // Groups whose name has no entry under the part's armour element are skipped;
                // plates > 0 makes sure at least one was compared.
                const QDomElement plate = armour[int(part)].firstChildElement(group->name);
                if (!plate.isNull()) {
                    ++plates;
                    // The plate's own text is read as a float and truncated to qint32, so "45.7"
                    // is expected as 45; a first child tagged vehicleDamageFactor marks the plate
                    // as spaced.
                    QCOMPARE(group->armor, qint32(ownText(plate).toFloat()));
                    QCOMPARE(group->spaced != 0, plate.firstChildElement().tagName()
                                                     == QLatin1String("vehicleDamageFactor"));
                }
            }
        }
        QVERIFY(plates > 0);
        QCOMPARE(worldObjects(), objects);
        QVERIFY(CollisionArmor::instance()->hullArmor.size() > 0);
    }

    // Everything of a tank is gone: no mesh holds anything, the world is empty.
    void checkNothingLoaded()
    {
        // Each part in each form must hold no geometry, render set or collision group, the physics
        // world no objects, and no tank textures may stay loaded.
        TankLoader *l = loader();
        QVERIFY(!l->loaded);
        for (TankPart part : allTankParts) {
            for (TankModel form : allTankForms) {
                QCOMPARE(meshContent(l->parts().mesh(part, form)), 0);
            }
        }
        QCOMPARE(worldObjects(), 0);
        QVERIFY(TextureLoader::instance()->tankTextures.isEmpty());
    }

private slots:
    void initTestCase()
    {
        // The sample game folder must exist under SAMPLE before anything else is set up.
        QVERIFY(QFileInfo::exists(SAMPLE + QStringLiteral("/Brastel/Brastel.exe")));
        mTree = std::make_unique<ViewTestTree>();
        QVERIFY(mTree->ready());
        QVERIFY(fillSampleData(mTree->path() + QStringLiteral("/data/")));
        QDir().mkpath(modPath());
        // Answering every box at once keeps a modal dialog from blocking the run, and recording it
        // lets tests require that none appeared.
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            mBoxes.append(request);
            return int(QMessageBox::Ok);
        });
        // The shader folder and mod path are set before the zip files are loaded and before the
        // late services are created.
        mServices = std::make_unique<ServiceStack<Log, MoReaderCached, FileManager, Settings>>();
        Settings::instance()->shaderDir =
            QStringLiteral(HULLSCOPE_SOURCE_DIR "/data/shaders/glsl150");
        Settings::instance()->modPath = modPath();
        FileManager::instance()->loadZipFiles();
        mLateServices = std::make_unique<ServiceStack<BufferManager, Database, Physics>>();
        QVERIFY(Settings::instance()->brastelPathValid);

        // The window's hooks go to the scene before the view exists; the loader and
        // the armour registry made at its first show take them.
        mScene.setWindowHooks(&mWindow, &mArmorWindow);
        // The spy is attached before the view is shown, so the single sceneReady emitted at first
        // initialisation is caught.
        QSignalSpy ready(&mScene, &TankScene::sceneReady);
        mView = std::make_unique<RenderWidget>();
        mView->setSceneHooks(&mScene);
        mView->resize(320, 240);
        mView->show();
        // The view must first be exposed and then report itself initialised; both waits give up
        // after 20 seconds.
        QVERIFY(QTest::qWaitForWindowExposed(mView.get(), 20000));
        QVERIFY(QTest::qWaitFor([this]() { return mView->initialised; }, 20000));
        QCOMPARE(ready.size(), 1);
        QVERIFY(loader());
        QCOMPARE(mScene.tankLoader(), loader());
        QCOMPARE(loader()->windowHooks(), &mWindow);
        QCOMPARE(CollisionArmor::instance()->windowHooks(), &mArmorWindow);
        QCOMPARE(loader()->view(), mView.get());
        QCOMPARE(Physics::instance()->view(), mView.get());

        Database *db = Database::instance();
        const std::unique_ptr<QSqlQuery> query(
            db->filterQueryAll(db->nations.first(), db->categories.first(), db->tiers.first()));
        while (query->next()) {
            mTanks.append(query->value(4).toString());
        }
        // The sample data is expected to yield exactly 12 tanks here.
        QCOMPARE(mTanks.size(), 12);
    }

    void cleanupTestCase()
    {
        // The view's end releases the scene: the loader and the armour registry go
        // and no texture loader keeps asking the loader.
        QSignalSpy released(&mScene, &TankScene::sceneReleased);
        mView.reset();
        QCOMPARE(released.size(), 1);
        QVERIFY(!TankLoader::instance());
        QVERIFY(!CollisionArmor::instance());
        QVERIFY(!mScene.tankLoader());
        // Physics must have dropped its view pointer, since the view object no longer exists.
        QCOMPARE(Physics::instance()->view(), nullptr);
        mLateServices.reset();
        mServices.reset();
        // The handler is removed before the tree so no captured this remains in use after the
        // fixtures go.
        setMessageBoxHandler(nullptr);
        mTree.reset();
    }

    void init()
    {
        // Each test starts with no recorded boxes, so isEmpty checks see only its own.
        mBoxes.clear();
        // Loads run from outside painting: the loader makes the view current itself.
        mView->doneCurrent();
    }

    void everySampleTankLoadsInAllForms()
    {
        // Checksum of the sample game folder taken before any load; compared at the end to show
        // loading wrote nothing there.
        const QByteArray before = folderChecksum(SAMPLE + QStringLiteral("/Brastel"));
        // Twice over, so that every tank also loads after another one.
        for (int round = 0; round < 2; ++round) {
            for (const QString &name : std::as_const(mTanks)) {
                // Warnings are marked per tank so a placement warning is tied to the tank that
                // caused it.
                const int warnings = mark(Warning);
                mWindow.status.clear();
                // A fresh spy per load requires exactly one tankLoaded for each successful load.
                QSignalSpy announced(loader(), &TankLoader::tankLoaded);
                QVERIFY2(loader()->load(name), qPrintable(name));
                QCOMPARE(announced.size(), 1);
                checkLoadedTank(name);
                QVERIFY2(
                    !logSince(Warning, warnings).contains(QStringLiteral("Tank part placement")),
                    qPrintable(logSince(Warning, warnings)));
                QCOMPARE(mWindow.status.first(), QStringLiteral("Loading  Tank: ") + name);
                QVERIFY(mWindow.status.last().startsWith(name + QStringLiteral(" loaded in: ")));
                QCOMPARE(mWindow.recent.last(), name);
                QVERIFY(mBoxes.isEmpty());
            }
        }
        QCOMPARE(folderChecksum(SAMPLE + QStringLiteral("/Brastel")), before);
        // Milliseconds are shown as seconds with three decimals, zero-padded: 1234 gives "1.234",
        // 12 gives "0.012".
        QCOMPARE(TankLoader::loadSecondsText(1234), QStringLiteral("1.234"));
        QCOMPARE(TankLoader::loadSecondsText(12), QStringLiteral("0.012"));
    }

    void overlayShowsTheTank()
    {
        const QString tank = mTanks.at(2);
        QVERIFY(loader()->load(tank));
        // Cleared so that the failed load below must mark the overlay dirty again by itself.
        mView->overlay->dirty = false;
        OverlayInfo info;
        mScene.fillOverlay(info, false, false);
        QCOMPARE(info.name, tank);
        QCOMPARE(info.nation, Database::instance()->translatedNationOf(tank));
        QCOMPARE(info.category, Database::instance()->translatedCategoryOf(tank));
        QCOMPARE(info.tier, Database::instance()->tierOf(tank));
        // Hit points shown are hull max health plus the first turret's max health.
        QCOMPARE(info.hitPoints,
                 QString::number(loader()->hullMaxHealth
                                 + loader()->turretGunChooser()->turrets.first().maxHealth));
        // An unknown name fails and also unloads the tank shown before, so the overlay fills in
        // empty and nothing stays loaded.
        QVERIFY(!loader()->load(QStringLiteral("No such tank")));
        QVERIFY(mView->overlay->dirty);
        OverlayInfo empty;
        mScene.fillOverlay(empty, false, false);
        QVERIFY(empty.name.isEmpty() && empty.hitPoints.isEmpty());
        checkNothingLoaded();
    }

    // A gun both turrets offer takes the plates of the turret it sits on.
    void sharedGunTakesItsTurretsArmour()
    {
        // Takes the last matching tank in the list, since the loop does not break.
        QString bastion;
        for (const QString &name : std::as_const(mTanks)) {
            if (Database::instance()->xmlFileOf(name).contains(QLatin1String("v07_bastion"))) {
                bastion = name;
            }
        }
        QVERIFY(loader()->load(bastion));
        TurretGunChooser *chooser = loader()->turretGunChooser();
        QCOMPARE(chooser->turrets.size(), 2);
        const QString gun = chooser->turrets.at(0).guns.first().displayName;
        const QString second = chooser->turrets.at(1).displayName;
        auto gunPlates = [this]() {
            QMap<QString, qint32> plates;
            for (const CollisionGroup *g : loader()->parts().collision(TankPart::Gun)->groups) {
                plates.insert(g->name, g->armor);
            }
            return plates;
        };
        const QMap<QString, qint32> first = gunPlates();
        // Moves the first turret's first gun onto the second turret; its collision groups then
        // take that turret's plates.
        QVERIFY(loader()->changeGun(second, gun));
        const QMap<QString, qint32> onSecond = gunPlates();
        QCOMPARE(onSecond.value(QStringLiteral("gun")), 30);
        QCOMPARE(onSecond.value(QStringLiteral("armor_1")), 110);
        QVERIFY(first != onSecond);
        // Equal sizes mean no two gun groups share a name, since the map keeps one entry per name.
        QCOMPARE(loader()->parts().collision(TankPart::Gun)->groups.size(), onSecond.size());

        // reload keeps the turret and gun, and places them again.
        const int warnings = mark(Warning);
        // A reload must neither change the chosen turret and gun nor warn about placement.
        QVERIFY(loader()->reload());
        QCOMPARE(chooser->currentTurretName, second);
        QCOMPARE(chooser->currentGunName, gun);
        QCOMPARE(gunPlates(), onSecond);
        QVERIFY(!logSince(Warning, warnings).contains(QStringLiteral("Tank part placement")));

        // changeTurret takes the turret's first gun.
        QVERIFY(loader()->changeTurret(chooser->turrets.at(0).displayName));
        // The first turret's first gun is the gun moved above, so the name stays the same and its
        // plates return to their first values.
        QCOMPARE(chooser->currentGunName, gun);
        QCOMPARE(gunPlates(), first);
    }

    void texturesOfTheLastTankGo()
    {
        QVERIFY(loader()->load(mTanks.at(0)));
        // Keys are texture paths; reloading the same tank must give back the same set.
        const QStringList firstKeys = TextureLoader::instance()->tankTextures.keys();
        QVERIFY(!firstKeys.isEmpty());
        QVERIFY(loader()->load(mTanks.at(0)));
        QCOMPARE(TextureLoader::instance()->tankTextures.keys(), firstKeys);
        QVERIFY(loader()->load(mTanks.at(5)));
        for (const QString &key : firstKeys) {
            // A key the second tank no longer holds was released, as expected.
            if (!TextureLoader::instance()->tankTextures.contains(key)) {
                continue;
            }
            // Only textures the second tank uses as well may stay.
            QVERIFY(loader()
                        ->tankInfo->allFiles()
                        .join(QLatin1Char('\n'))
                        .contains(QFileInfo(key).completeBaseName(), Qt::CaseInsensitive));
        }
    }

    // The same definition packed (from the packages) and plain (in the mod folder)
    // gives the same tank; the mod folder's copy wins.
    void packedAndPlainDefinitionsAgree()
    {
        // Takes the first tank whose definition path contains the text and stops there.
        QString tank;
        for (const QString &name : std::as_const(mTanks)) {
            if (Database::instance()->xmlFileOf(name).contains(QLatin1String("kastrel"))) {
                tank = name;
                break;
            }
        }
        QVERIFY(loader()->load(tank));
        // The packed read gives 1 here and the plain read below gives 0; every other checked value
        // must match between the two reads.
        QCOMPARE(loader()->firstChildIndex, 1);
        const QVector<Turret> turrets = loader()->turretGunChooser()->turrets;
        const auto hull = CollisionArmor::instance()->hullArmor;
        const QStringList files = loader()->tankInfo->allFiles();
        const qint32 health = loader()->hullMaxHealth;

        const QString xml = Database::instance()->xmlFileOf(tank);
        QDomDocument plain = gameXml(xml);
        // Written under the mod folder at the definition's own relative path, so the next load
        // reads this plain copy.
        QVERIFY(writeFile(modPath() + QLatin1Char('/') + xml, plain.toByteArray()));
        QVERIFY(loader()->load(tank));
        QCOMPARE(loader()->firstChildIndex, 0);
        QCOMPARE(loader()->turretGunChooser()->turrets.size(), turrets.size());
        QCOMPARE(loader()->turretGunChooser()->turrets.first().guns.size(),
                 turrets.first().guns.size());
        QCOMPARE(CollisionArmor::instance()->hullArmor.size(), hull.size());
        for (int i = 0; i < hull.size(); ++i) {
            QCOMPARE(CollisionArmor::instance()->hullArmor.at(i).thickness, hull.at(i).thickness);
            QCOMPARE(CollisionArmor::instance()->hullArmor.at(i).spaced, hull.at(i).spaced);
        }
        QCOMPARE(loader()->tankInfo->allFiles(), files);
        QCOMPARE(loader()->hullMaxHealth, health);

        QDomElement maxHealth = path(plain.documentElement(), QStringLiteral("hull/maxHealth"));
        // Changing one value and seeing 4321 after loading shows the plain copy, not the packed
        // one, was read.
        maxHealth.firstChild().setNodeValue(QStringLiteral("4321"));
        QVERIFY(writeFile(modPath() + QLatin1Char('/') + xml, plain.toByteArray()));
        QVERIFY(loader()->load(tank));
        QCOMPARE(loader()->hullMaxHealth, 4321);
        // Removed so later tests read the packed definition again.
        QFile::remove(modPath() + QLatin1Char('/') + xml);
    }

    void failedLoadsLeaveNothing()
    {
        Database *db = Database::instance();
        const QString other = mTanks.at(1);
        QString bastion;
        for (const QString &name : std::as_const(mTanks)) {
            if (db->xmlFileOf(name).contains(QLatin1String("v07_bastion"))) {
                bastion = name;
            }
        }
        const QString xml = db->xmlFileOf(bastion);
        const QDomDocument original = gameXml(xml);

        // A gun model that is not there: the parts loaded so far go too.
        QDomDocument broken = original.cloneNode(true).toDocument();
        QDomElement model =
            path(broken.documentElement(), QStringLiteral("turrets0/*/guns/*/models/undamaged"));
        model.firstChild().setNodeValue(QStringLiteral("vehicles/none/Missing.model"));
        QVERIFY(writeFile(modPath() + QLatin1Char('/') + xml, broken.toByteArray()));
        // Loading another tank first means the failure must also clear that tank, not only the
        // parts loaded so far.
        QVERIFY(loader()->load(other));
        QVERIFY(!loader()->load(bastion));
        QVERIFY(loader()->turretGunChooser()->turrets.isEmpty());
        checkNothingLoaded();
        // With nothing loaded, reload and changeTurret both fail.
        QVERIFY(!loader()->reload());
        QVERIFY(!loader()->changeTurret(QStringLiteral("x")));
        QVERIFY(loader()->load(other));
        checkLoadedTank(other);
        QFile::remove(modPath() + QLatin1Char('/') + xml);

        // A definition that is not there: the model folder is read from it, so the
        // tank reads as unknown before the definition is opened.
        QVERIFY(db->insertTank(
            QStringLiteral("velmora"), QStringLiteral("Velmora"), QStringLiteral("V00_Ghost"),
            QStringLiteral("Ghost"), QStringLiteral("lightTank"), QStringLiteral("Light"), 1,
            QStringLiteral("vehicles/velmora/V01_Sprite"),
            QStringLiteral("scripts/item_defs/vehicles/velmora/v00_ghost.xml"), QString()));
        // Cleared so the failed load must mark the overlay dirty again, and it must do so without
        // any message box.
        mView->overlay->dirty = false;
        QVERIFY(!loader()->load(QStringLiteral("Ghost")));
        QVERIFY(mView->overlay->dirty);
        QVERIFY(mBoxes.isEmpty());
        checkNothingLoaded();

        // An invalid game path: false, not a line logged.
        QVERIFY(loader()->load(other));
        // With the path flag false, a load fails without logging anything at any of the three
        // levels, checked by comparing summed text lengths before and after.
        Settings::instance()->brastelPathValid = false;
        const int lines = mark(Info) + mark(Warning) + mark(Error);
        QVERIFY(!loader()->load(other));
        QCOMPARE(mark(Info) + mark(Warning) + mark(Error), lines);
        // Restored before the next load, since every later load needs it.
        Settings::instance()->brastelPathValid = true;
        QVERIFY(loader()->load(other));

        // A nation without guns.xml: the tank loads, its shared gun has no name.
        QVERIFY(db->insertTank(
            QStringLiteral("velmora"), QStringLiteral("Velmora"), QStringLiteral("V07_Bastion"),
            QStringLiteral("Lone Bastion"), QStringLiteral("heavyTank"), QStringLiteral("Heavy"), 7,
            QStringLiteral("vehicles/velmora/V07_Bastion"),
            QStringLiteral("scripts/item_defs/vehicles/lone/v07_bastion.xml"), QString()));
        QVERIFY(writeFile(modPath()
                              + QStringLiteral("/scripts/item_defs/vehicles/lone/v07_bastion.xml"),
                          original.toByteArray()));
        QVERIFY(loader()->load(QStringLiteral("Lone Bastion")));
        checkLoadedTank(QStringLiteral("Lone Bastion"));
        // At least one gun of some turret must come out with an empty display name.
        bool unnamed = false;
        for (const Turret &turret : loader()->turretGunChooser()->turrets) {
            for (const Gun &gun : turret.guns) {
                unnamed = unnamed || gun.displayName.isEmpty();
            }
        }
        QVERIFY(unnamed);
        QVERIFY(loader()->load(other));
        checkLoadedTank(other);
    }

    // A damaged or modded definition that names no model for a part fails the load
    // with one Warning naming the tank, the part and the first form without a model.
    void partWithoutModelIsNamed_data()
    {
        // removed is the path cut from the definition; missing is the form and the part the
        // warning must name, separated by a space.
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("missing");
        QTest::newRow("chassis") << QStringLiteral("chassis")
                                 << QStringLiteral("undamaged chassis");
        QTest::newRow("hull") << QStringLiteral("hull") << QStringLiteral("undamaged hull");
        QTest::newRow("hull collision")
            << QStringLiteral("hull/hitTester") << QStringLiteral("collision hull");
        QTest::newRow("turret") << QStringLiteral("turrets0") << QStringLiteral("undamaged turret");
        QTest::newRow("gun") << QStringLiteral("turrets0/*/guns")
                             << QStringLiteral("undamaged gun");
        QTest::newRow("gun destroyed") << QStringLiteral("turrets0/*/guns/*/models/destroyed")
                                       << QStringLiteral("destroyed gun");
    }

    void partWithoutModelIsNamed()
    {
        QFETCH(QString, removed);
        QFETCH(QString, missing);
        const QString tank = mTanks.at(4);
        const QString xml = modPath() + QLatin1Char('/') + Database::instance()->xmlFileOf(tank);
        QDomDocument definition = gameXml(Database::instance()->xmlFileOf(tank));
        const QDomElement element = path(definition.documentElement(), removed);
        QVERIFY(!element.isNull());
        // The element is detached from its parent, so the written definition lacks the whole
        // subtree.
        element.parentNode().removeChild(element);
        QVERIFY(writeFile(xml, definition.toByteArray()));

        // A different tank is loaded first so the failed load must also clear it.
        QVERIFY(loader()->load(mTanks.at(1)));
        const int warnings = mark(Warning);
        const bool ok = loader()->load(tank);
        // Removed before the checks, so a failing check cannot leave the broken definition in the
        // mod folder for later tests.
        QFile::remove(xml);
        QVERIFY(!ok);
        const QString logged = logSince(Warning, warnings);
        // "undamaged chassis" splits into form "undamaged" and part "chassis"; "collision hull"
        // into "collision" and "hull".
        const QString form = missing.section(QLatin1Char(' '), 0, 0);
        const QString part = missing.section(QLatin1Char(' '), 1);
        // The whole warning text since the mark must equal this one line, so a second warning
        // fails the comparison.
        QCOMPARE(logged, QStringLiteral("[ Warning ] Tank %1 has no %2 model for its %3.\r\n")
                             .arg(tank, form, part));
        QVERIFY(mBoxes.isEmpty());
        checkNothingLoaded();
    }

    // Thicknesses no plate has (negative, not a number, past 10000 mm or the int
    // range) are left out with one Warning each; the plates read as unregistered,
    // 0 mm, and the rest of the tank loads as usual. "-0" is a thickness of 0.
    void armourOutsideTheRangeIsRefused()
    {
        QString warden;
        for (const QString &name : std::as_const(mTanks)) {
            // Takes the last tank whose definition path ends with the file name.
            if (Database::instance()->xmlFileOf(name).endsWith(QLatin1String("v04_warden.xml"))) {
                warden = name;
            }
        }
        // A damaged definition from the source tree, written over the warden's definition in the
        // mod folder.
        QFile damaged(
            QStringLiteral(HULLSCOPE_SOURCE_DIR "/tests/tank/data/v04_warden-armour-nan-huge.xml"));
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        const QString xml = modPath() + QLatin1Char('/') + Database::instance()->xmlFileOf(warden);
        QVERIFY(writeFile(xml, damaged.readAll()));
        const int warnings = mark(Warning);
        QVERIFY(loader()->load(warden));
        const QString logged = logSince(Warning, warnings);
        const QStringList refused = {QStringLiteral("hull/armor_1: thickness \"-50\""),
                                     QStringLiteral("hull/armor_2: thickness \"nan\""),
                                     QStringLiteral("hull/armor_3: thickness \"1e30\""),
                                     QStringLiteral("chassis/armor_1: thickness \"inf\""),
                                     QStringLiteral("turret/armor_1: thickness \"3e9\"")};
        for (const QString &plate : refused) {
            // Each refused plate is named exactly once, and the total count below shows no other
            // plate was refused.
            QCOMPARE(logged.count(QStringLiteral("Armour plate ") + plate), 1);
        }
        QCOMPARE(logged.count(QStringLiteral("Armour plate ")), refused.size());
        const CollisionArmor *armour = CollisionArmor::instance();
        // An accepted plate keeps its thickness, while a refused one reads as 0.
        QCOMPARE(armour->findHullArmor(QStringLiteral("armor_4")).thickness, 10.0f);
        QCOMPARE(armour->findHullArmor(QStringLiteral("armor_2")).thickness, 0.0f);
        for (TankPart part : allTankParts) {
            for (const CollisionGroup *group : loader()->parts().collision(part)->groups) {
                // No collision group of any part may hold a thickness outside 0 to 10000.
                QVERIFY2(group->armor >= 0 && group->armor <= 10000, qPrintable(group->name));
            }
        }
        QFile::remove(xml);
    }

    // The parts answer by name and, to the part meshes, by number; numbers outside
    // the four parts and three forms answer none.
    void partsAnswerByNameAndNumber()
    {
        const TankParts &parts = loader()->parts();
        for (TankPart part : allTankParts) {
            QVERIFY(parts.collision(part));
            // For the Collision form, mesh returns the same object as collision.
            QCOMPARE(parts.mesh(part, Collision), parts.collision(part));
            for (TankModel form : allTankForms) {
                QVERIFY(parts.mesh(part, form));
                // partMesh takes the part as a plain number, here the TankPart value converted to
                // quint32.
                QCOMPARE(loader()->partMesh(quint32(part), form), parts.mesh(part, form));
            }
        }
        QCOMPARE(parts.mesh(TankPart::Hull, Undamaged), parts.tankMesh(TankPart::Hull, Undamaged));
        QVERIFY(parts.mesh(TankPart::Hull, Undamaged) != parts.mesh(TankPart::Hull, Destroyed));
        // Part 4, form 3 and form -1 all give null.
        QCOMPARE(loader()->partMesh(4, Undamaged), nullptr);
        QCOMPARE(loader()->partMesh(0, 3), nullptr);
        QCOMPARE(loader()->partMesh(0, -1), nullptr);
    }

    // A scene reload says so between the hangars and the tank, and keeps the tank.
    void sceneReloadReportsAndKeepsTheTank()
    {
        QVERIFY(loader()->load(mTanks.at(3)));
        mWindow.status.clear();
        mView->sceneReload();
        // The reload reports first and only then loads the tank again, which shows up as the
        // second status line.
        QVERIFY(mWindow.status.size() >= 2);
        QCOMPARE(mWindow.status.first(), QStringLiteral("Scene Reload done."));
        QCOMPARE(mWindow.status.at(1), QStringLiteral("Loading  Tank: ") + mTanks.at(3));
        checkLoadedTank(mTanks.at(3));
    }
};

// Builds the application and runs the private slots in order, with init before each test; the moc
// include is needed because the Q_OBJECT class sits in this source file.
QTEST_MAIN(TestTankLoaderGl)
#include "test_tankloader_gl.moc"
