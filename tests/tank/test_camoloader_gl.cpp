// The camouflage loader inside a shown view on the sample game: the catalogues read at
// a rebuild, the tank's camouflage by nation and season, what the tank draws with, and
// the bake into the mod folder (its files read by NVIDIA's and ImageMagick's tools).
#include "tank/camoloader.h"
#include "tank/tankinfo.h"
#include "tank/tankloader.h"
#include "tank/tankscene.h"
#include "tank/turretgunchooser.h"

#include "armour/physics.h"

#include "render/buffermanager.h"
#include "render/camobake.h"
#include "render/renderwidget.h"
#include "render/textureloader.h"
#include "render/viewtestsupport.h"

#include "gamedata/database.h"

#include "tanktestsupport.h"

#include <QOpenGLFunctions>
#include <QSqlQuery>

#include <cmath>
#include <functional>

namespace {

// Drives the camouflage loader inside a shown OpenGL view over the sample game data. It checks the
// catalogues read at a rebuild, the camouflage picked by nation and season as tanks load, what the
// tank draws with, and the bake into the mod folder. CamoWindow records every hook the loader
// calls. The message box handler set in initTestCase records each box and answers it with mAnswer,
// which bake() sets beforehand. Later slots depend on the singletons and the initialised view from
// initTestCase, and they restore tank state they alter by reloading the tank or resetting fields.
struct CamoWindow : CamoLoaderWindowHooks
{
    // Keeps each refill request's flag in call order: true when the list is refilled with its
    // first entry selected, false when the selection is kept.
    void updateCamoList(bool selectFirst) override { refills.append(selectFirst); }
    // Counts requests to fall back to the summer season; tankWearsItsNationsCamouflage expects the
    // count to rise on a load that changes nation and not on one within a nation.
    void checkSummerSeason() override { ++summerChecks; }
    void showStatus(const QString &text, int) override
    {
        // Stores the text before calling onStatus, so the callback sees the status list already
        // holding it.
        status.append(text);
        if (onStatus) {
            onStatus(text);
        }
    }
    QWidget *dialogParent() override { return nullptr; }
    QList<bool> refills;
    int summerChecks = 0;
    QStringList status;
    // Set only for one bake in bakeFoldersComeLateAndAFailedWriteStops and cleared right after,
    // since its lambda captures that slot's locals by reference.
    std::function<void(const QString &)> onStatus;
};

// Waits up to 60 seconds and returns stdout followed by stderr; the exit code is not looked at, so
// callers judge success by the files made or by the text returned.
QString tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

// An unreadable file gives an empty array, so a comparison with expected bytes simply fails.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Needs the view's context to be current, which is why loads and bakes are followed by
// makeCurrent.
bool isTexture(GLuint name)
{
    return QOpenGLContext::currentContext()->functions()->glIsTexture(name);
}

} // namespace

class TestCamoLoaderGl : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewTestTree> mTree;
    TankScene mScene;
    std::unique_ptr<RenderWidget> mView;
    CamoWindow mWindow;
    // Every message box request since the last clear; bake() clears it, so counts in a slot refer
    // to a single bake.
    QList<MessageBoxRequest> mBoxes;
    // The button the handler returns for every box, questions included: Cancel declines each
    // overwrite of a bake.
    int mAnswer = QMessageBox::Ok;

    CamoLoader *camo() const { return CamoLoader::instance(); }
    TankLoader *loader() const { return TankLoader::instance(); }
    QString modPath() const { return mTree->path() + QStringLiteral("/mod"); }
    // The bake's target path for a game texture path; statuses and box texts are compared against
    // it.
    QString outputOf(const QString &game) const { return bakeOutputPath(modPath(), game); }

    // The sample's tank of that model folder name.
    QString tank(const QString &model) const
    {
        // A model with no row leaves the query without a result and gives an empty name.
        QSqlQuery query(QStringLiteral("SELECT TranslatedName FROM Tanks_Tbl WHERE Model = '")
                            + model + QLatin1Char('\''),
                        Database::instance()->db);
        return query.next() ? query.value(0).toString() : QString();
    }

    void loadTank(const QString &model)
    {
        QVERIFY2(loader()->load(tank(model)), qPrintable(model));
        // Restores the view's context after the load so that the GL checks that follow query the
        // right context.
        mView->makeCurrent();
    }

    // Linear search over the nation entries; the first entry with the name wins, and an unknown
    // nation gives an empty list.
    QList<CamoRecord *> nationRecords(const QString &nation) const
    {
        for (const CamoLoader::NationEntry &entry : camo()->nations) {
            if (entry.first == nation) {
                return entry.second;
            }
        }
        return {};
    }

    // Clears earlier boxes and status lines so the checks see only this bake's output.
    void bake(int answer)
    {
        mBoxes.clear();
        mWindow.status.clear();
        mAnswer = answer;
        camo()->bakeCamo();
        mView->makeCurrent();
    }

private slots:
    void initTestCase()
    {
        mTree = std::make_unique<ViewTestTree>();
        QVERIFY(mTree->ready());
        // Writes the sample game files under the tree's data folder, which the singletons below
        // read.
        QVERIFY(fillSampleData(mTree->path() + QStringLiteral("/data/")));
        QDir().mkpath(modPath());
        // Boxes are recorded and answered rather than shown, so bakes run without a user.
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            mBoxes.append(request);
            return mAnswer;
        });
        // Each singleton registers itself on construction; cleanupTestCase deletes them through
        // instance() in reverse order.
        new Log();
        new MoReaderCached();
        new FileManager();
        new Settings();
        Settings::instance()->shaderDir =
            QStringLiteral(HULLSCOPE_SOURCE_DIR "/data/shaders/glsl150");
        Settings::instance()->modPath = modPath();
        // Runs after Settings exists and its mod path is set.
        FileManager::instance()->loadZipFiles();
        new BufferManager();
        new Database();
        new Physics();
        // The hooks are set on the scene before the view is made, and the checks below expect the
        // loader to hold this same window.
        mScene.setCamoWindowHooks(&mWindow);
        mView = std::make_unique<RenderWidget>();
        mView->setSceneHooks(&mScene);
        mView->resize(480, 360);
        mView->show();
        QVERIFY(QTest::qWaitForWindowExposed(mView.get(), 20000));
        // Without an OpenGL 3.2 core context the whole case is skipped, not failed.
        if (!QTest::qWaitFor([this]() { return mView->initialised; }, 20000)) {
            QSKIP("no OpenGL 3.2 core view");
        }
        mView->paintBlocked = true;
        // The view's setup made the loader and wired the scene, the database and the window hooks
        // to it.
        QVERIFY(camo());
        QCOMPARE(mScene.camoLoader(), camo());
        QCOMPARE(Database::instance()->camoHooks(), static_cast<DatabaseCamoHooks *>(camo()));
        QCOMPARE(camo()->windowHooks(), &mWindow);
    }

    void cleanupTestCase()
    {
        mView.reset();
        // The view's end takes the loader and every hook to it away.
        QVERIFY(!CamoLoader::instance());
        QVERIFY(!mScene.camoLoader());
        QVERIFY(!Database::instance()->camoHooks());
        delete Physics::instance();
        // Deleted in the reverse order of their creation.
        delete Database::instance();
        delete BufferManager::instance();
        delete Settings::instance();
        delete FileManager::instance();
        delete MoReaderCached::instance();
        delete Log::instance();
        // The handler is removed before the tree folder goes.
        setMessageBoxHandler(nullptr);
        mTree.reset();
    }

    void init()
    {
        // Each slot starts with no recorded boxes, an Ok answer and the view's context current.
        mBoxes.clear();
        mAnswer = QMessageBox::Ok;
        mView->makeCurrent();
    }

    void rebuildReadsEveryNation()
    {
        // The sample holds three nations, each with four camouflages in the order checked below.
        QCOMPARE(camo()->nations.size(), 3);
        const GLuint fallback = TextureLoader::instance()->noTexture;
        for (const CamoLoader::NationEntry &entry : camo()->nations) {
            QStringList names;
            for (const CamoRecord *record : entry.second) {
                names.append(record->name);
                QCOMPARE(record->armorColor, glm::vec4(90, 90, 70, 255));
                // A real texture per record, not the fallback, and still a live GL name.
                QVERIFY(record->textureId != fallback && isTexture(record->textureId));
                QVERIFY(record->preview && record->preview->size() == QSize(128, 128));
                QVERIFY(!record->tiling.isEmpty());
            }
            // The nation prefix of the first record's name, e.g. "velmora_summer_1" gives
            // "velmora".
            const QString n = entry.second.first()->name.section(QLatin1Char('_'), 0, 0);
            QCOMPARE(
                names,
                QStringList({n + QStringLiteral("_summer_1"), n + QStringLiteral("_summer_2"),
                             n + QStringLiteral("_winter_1"), n + QStringLiteral("_desert_1")}));
            QCOMPARE(entry.second.first()->description.toLower(),
                     n + QStringLiteral(" summer pattern 1"));
        }
    }

    // A plain catalogue of our own: its first camouflage is kept, a black texture gives
    // the armour colour, a missing one the fallback texture, which a rebuild never frees.
    void ownCatalogueAndTheFallbackTexture()
    {
        // ImageMagick makes a 16x16 black PNG and nvcompress turns it into a BC1 DDS; the
        // existence check catches a missing tool.
        const QString black = modPath() + QStringLiteral("/vehicles/camouflage/test_black");
        QVERIFY(QDir().mkpath(QFileInfo(black).path()));
        tool(QStringLiteral("convert"),
             {QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("xc:black"),
              black + QStringLiteral(".png")});
        tool(QStringLiteral("nvcompress"), {QStringLiteral("-bc1"), black + QStringLiteral(".png"),
                                            black + QStringLiteral(".dds")});
        QVERIFY(QFileInfo::exists(black + QStringLiteral(".dds")));
        const QString file = mTree->path() + QStringLiteral("/own/customization.xml");
        // The catalogue has its own armour colour and two camouflages: "black" with the new
        // texture and "lost" pointing at a file that does not exist.
        QVERIFY(writeFile(file, "<c><armorColor>10 20 30 255</armorColor><camouflages>"
                                "<black><group>summer</group><texture>vehicles/camouflage/"
                                "test_black.dds</texture><colors><c0>255 0 0 255</c0></colors>"
                                "</black><lost><group>summer</group><texture>nowhere.dds"
                                "</texture></lost></camouflages></c>"));
        // loadCamoXml takes a path relative to the res folder under brastelPath.
        const QString res = Settings::instance()->brastelPath + QStringLiteral("/res");
        QVERIFY(camo()->loadCamoXml(QDir(res).relativeFilePath(file), QStringLiteral("Own")));
        // A catalogue that cannot be found makes loadCamoXml return false.
        QVERIFY(
            !camo()->loadCamoXml(QStringLiteral("nowhere/customization.xml"), QStringLiteral("X")));
        const QList<CamoRecord *> own = nationRecords(QStringLiteral("Own"));
        QCOMPARE(own.size(), 2);
        QCOMPARE(own.at(0)->name, QStringLiteral("black"));
        // Over a black texture the preview's centre shows the catalogue's armour colour 10 20 30.
        QCOMPARE(own.at(0)->preview->pixelColor(64, 64), QColor(10, 20, 30));
        const GLuint fallback = TextureLoader::instance()->noTexture;
        // The record with no texture file gets the fallback texture and no preview.
        QCOMPARE(own.at(1)->textureId, fallback);
        QVERIFY(!own.at(1)->preview);

        // Texture names before the rebuild; afterwards each must be the fallback, still in use, or
        // freed.
        QList<GLuint> before;
        for (const CamoLoader::NationEntry &entry : camo()->nations) {
            for (const CamoRecord *record : entry.second) {
                before.append(record->textureId);
            }
        }
        loadTank(QStringLiteral("V01_Sprite"));
        // Loading a tank gives the loader a current camouflage texture.
        QVERIFY(camo()->textureId != 0);
        // No window reloads the tank here: the current camouflage must not outlive it.
        Database::instance()->rebuildDatabase();
        mView->makeCurrent();
        // The rebuild reads only the game's catalogues, so the "Own" entry is gone.
        QCOMPARE(camo()->nations.size(), 3);
        QCOMPARE(camo()->textureId, GLuint(0));
        QVERIFY(camo()->current.second.isEmpty());
        // The fallback texture survives the rebuild.
        QVERIFY(isTexture(fallback));
        QSet<GLuint> now;
        for (const CamoLoader::NationEntry &entry : camo()->nations) {
            for (const CamoRecord *record : entry.second) {
                now.insert(record->textureId);
            }
        }
        for (GLuint old : std::as_const(before)) {
            // An old name that is neither the fallback nor reused must no longer be a texture.
            QVERIFY(old == fallback || now.contains(old) || !isTexture(old));
        }
        camo()->selectCamo(0, QStringLiteral("summer")); // a stale click finds nothing
        QCOMPARE(camo()->textureId, GLuint(0));
    }

    void tankWearsItsNationsCamouflage()
    {
        // Assigned in place, so the pointer the loader holds stays valid while the counters and
        // flags are reset.
        mWindow = CamoWindow();
        loadTank(QStringLiteral("K02_Lynx"));
        loadTank(QStringLiteral("V01_Sprite"));
        // Two loads of different nations give two summer checks and two refills that select the
        // first entry.
        QCOMPARE(mWindow.summerChecks, 2);
        QCOMPARE(mWindow.refills, QList<bool>({true, true}));
        CamoLoader *c = camo();
        QCOMPARE(c->current.first, loader()->nation);
        // The key is the model name in lower case: "V01_Sprite" gives "v01_sprite".
        QCOMPARE(c->tankKey, QStringLiteral("v01_sprite"));
        const CamoRecord *first = c->current.second.first();
        QCOMPARE(c->textureId, first->textureId);
        // Tiling is looked up in the record by that key.
        QCOMPARE(c->tiling, first->tiling.value(QStringLiteral("v01_sprite")));
        QVERIFY(c->tiling != glm::vec4(0.0f));

        // Enabled so that camouflage() yields an overlay built from the loader's current state.
        c->camoEnabled = true;
        TankCamouflage drawn = loader()->camouflage();
        QVERIFY(drawn.overlay);
        QCOMPARE(drawn.texture, first->textureId);
        QCOMPARE(drawn.colors[1], first->colors[1]);
        QCOMPARE(drawn.tankTiling, c->tiling);
        QCOMPARE(drawn.hullMask, c->tankExclusionMask);
        QCOMPARE(drawn.chassisMask, c->rootExclusionMaskCopy);
        // The chassis mask is the root exclusion mask copy, here the hull's Hull_CM.dds.
        QVERIFY(drawn.chassisMask.endsWith(QStringLiteral("Hull_CM.dds")));

        c->selectCamo(0, QStringLiteral("winter"));
        const GLuint winter = c->textureId;
        // The sample has one winter camouflage, so index 5 lies past it and the selection stays as
        // it was.
        QCOMPARE(c->winterDescriptions().size(), 1);
        c->selectCamo(5, QStringLiteral("winter"));
        QCOMPARE(c->textureId, winter);
        // Another tank of the nation keeps season and index; another nation resets them.
        loadTank(QStringLiteral("V04_Warden"));
        // V04_Warden shares V01_Sprite's nation: no summer check, and the refill keeps the
        // selection.
        QCOMPARE(mWindow.summerChecks, 2);
        QCOMPARE(mWindow.refills.last(), false);
        QCOMPARE(c->season, QStringLiteral("winter"));
        QCOMPARE(c->textureId, winter);
        loadTank(QStringLiteral("O03_Hornet"));
        // O03_Hornet is of another nation: a summer check, and the season and index are reset.
        QCOMPARE(mWindow.summerChecks, 3);
        QCOMPARE(c->season, QStringLiteral("summer"));
        QCOMPARE(c->currentIndex, 0);
        // Without a root mask the hull's serves the hull and the chassis gets none.
        loadTank(QStringLiteral("V10_Tempest"));
        QVERIFY(c->rootExclusionMaskCopy.isEmpty());
        QVERIFY(!c->tankExclusionMask.isEmpty());
        // Turned off again so later slots do not draw with the overlay.
        c->camoEnabled = false;
    }

    // Every sample tank pairs its hull, turret and gun diffuses with three masks, but
    // O06_Falcon, whose hull's HD companion counts as a fourth diffuse: refused.
    void bakePairsDiffusesWithMasks()
    {
        // Eleven tanks, each with exactly three camouflage textures and three exclusion masks.
        for (const QString model :
             {"V01_Sprite", "V04_Warden", "V07_Bastion", "V10_Tempest", "K02_Lynx", "K05_Ironhide",
              "K08_Colossus", "K09_Strider", "O03_Hornet", "O09_Rampart", "O10_Monarch"}) {
            loadTank(model);
            QVERIFY2(loader()->tankInfo->camoTextures().size() == 3, qPrintable(model));
            QCOMPARE(loader()->tankInfo->exclusionMasks.size(), 3);
        }
        loadTank(QStringLiteral("O06_Falcon"));
        // Warnings logged before the bake, so only new lines are searched.
        const int warnings = Log::instance()->text(Warning).size();
        bake(QMessageBox::Ok);
        QCOMPARE(mBoxes.size(), 1);
        QCOMPARE(mBoxes.first().icon, QMessageBox::Warning);
        QCOMPARE(mBoxes.first().text,
                 QStringLiteral("This tank is currently not supported by the camouflage baking "
                                "system.\nAborting!"));
        QVERIFY(Log::instance()->text(Warning).mid(warnings).contains(
            QStringLiteral("not supported by the camouflage baking system.")));
        // A refused tank leaves neither the output file nor its folder behind.
        QVERIFY(!QFileInfo::exists(outputOf(loader()->tankInfo->camoTextures().first())));
        QVERIFY(!QFileInfo::exists(
            QFileInfo(outputOf(loader()->tankInfo->camoTextures().first())).path()));

        loadTank(QStringLiteral("V01_Sprite"));
        // The bake is refused for the destroyed model; the undamaged model is restored right
        // after.
        loader()->tankModel = Destroyed;
        bake(QMessageBox::Ok);
        loader()->tankModel = Undamaged;
        QCOMPARE(mBoxes.size(), 1);
        QCOMPARE(mBoxes.first().text,
                 QStringLiteral("Camo bake is only available in UnDamaged mode."));
    }

    void bakeWritesDxt1AtTheDiffusePaths()
    {
        loadTank(QStringLiteral("V04_Warden"));
        // The texture picker leaves the destroyed form's index behind.
        loader()->tankInfo->stateIndex = 1;
        // Read while the index is 1; the checks below expect exactly these files to be written.
        const QStringList diffuses = loader()->tankInfo->camoTextures();
        bake(QMessageBox::Ok);
        loader()->tankInfo->stateIndex = 0;
        QCOMPARE(mBoxes.size(), 1);
        QCOMPARE(mBoxes.last().icon, QMessageBox::Information);
        QCOMPARE(mBoxes.last().text, QStringLiteral("Camouflage bake export complete."));
        // Each file gives two status lines, the path line and then "Done", in list order.
        QCOMPARE(mWindow.status.size(), 2 * diffuses.size());
        for (int i = 0; i < diffuses.size(); ++i) {
            const QString out = outputOf(diffuses.at(i));
            QCOMPARE(mWindow.status.at(2 * i), QStringLiteral("Saving baked camo file: ") + out);
            QCOMPARE(mWindow.status.at(2 * i + 1), QStringLiteral("Saving baked camo file: Done"));
            const DdsTextureSize size = gameTextureSize(diffuses.at(i));
            QVERIFY(size.width > 0);
            const QString info = tool(QStringLiteral("nvddsinfo"), {out});
            QVERIFY2(info.contains(QStringLiteral("FourCC: 'DXT1'")), qPrintable(out + info));
            QVERIFY(info.contains(QStringLiteral("Width: ") + QString::number(size.width)));
            QVERIFY(info.contains(QStringLiteral("Height: ") + QString::number(size.height)));
            // A full mip chain: e.g. 1024x512 gives floor(log2(1024)) + 1 = 11 levels.
            const int levels = int(std::floor(std::log2(qMax(size.width, size.height)))) + 1;
            QVERIFY(info.contains(QStringLiteral("Mipmap count: ") + QString::number(levels)));
        }
    }

    // With every colour's strength 0 the bake is the diffuse itself, unflipped.
    void neutralBakeKeepsTheDiffuse()
    {
        loadTank(QStringLiteral("K05_Ironhide"));
        // The strength (alpha) of every colour is 0, so the colour values themselves do not
        // matter.
        camo()->colors.fill(glm::vec4(255, 0, 255, 0));
        const QString diffuse = loader()->tankInfo->camoTextures().first();
        const QString out = outputOf(diffuse);
        // Removed first so that a bake from an earlier slot cannot pass the comparison.
        QFile::remove(out);
        // The user's anisotropic filter must not blur a bake that maps texel to pixel.
        QVERIFY(TextureLoader::instance()->anisotropy > 1.0f);
        bake(QMessageBox::Ok);
        QCOMPARE(mBoxes.last().text, QStringLiteral("Camouflage bake export complete."));
        // The game's own diffuse, read from the zips and written out as the reference image.
        const std::unique_ptr<QBuffer> game(FileManager::instance()->readFromZips(diffuse));
        QVERIFY(game);
        const QString reference = mTree->path() + QStringLiteral("/reference.dds");
        QVERIFY(writeFile(reference, game->data()));
        QString result;
        // nvdecompress writes a .tga beside each DDS; the two names are gathered for compare.
        for (const QString &dds : {reference, out}) {
            tool(QStringLiteral("nvdecompress"), {dds});
            QString tga = dds;
            tga.replace(QStringLiteral(".dds"), QStringLiteral(".tga"));
            result += tga + QLatin1Char(' ');
        }
        const QStringList tgas = result.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString psnr =
            tool(QStringLiteral("compare"), {QStringLiteral("-metric"), QStringLiteral("PSNR"),
                                             tgas.at(0), tgas.at(1), QStringLiteral("null:")});
        // compare prints the PSNR first; above 30 dB counts as equal, and "inf" means identical
        // images.
        QVERIFY2(psnr.section(QLatin1Char(' '), 0, 0).toDouble() > 30.0
                     || psnr.startsWith(QStringLiteral("inf")),
                 qPrintable(psnr));
    }

    void overwriteAsksAndFailuresKeepTheOldFile()
    {
        loadTank(QStringLiteral("V07_Bastion"));
        const QStringList diffuses = loader()->tankInfo->camoTextures();
        const QString first = outputOf(diffuses.first());
        const QByteArray mine("the user's own texture");
        // A file of the user's own already stands at the first target.
        QVERIFY(writeFile(first, mine));
        bake(QMessageBox::Cancel);
        const MessageBoxRequest &question = mBoxes.first();
        QCOMPARE(question.title, QStringLiteral("Hullscope"));
        QCOMPARE(question.text, QStringLiteral("WARNING! ") + first
                                    + QStringLiteral(" already exists.\nAre you sure you want to "
                                                     "overwrite this file?"));
        // The question offers Ok and Cancel, with Cancel as the default.
        QCOMPARE(question.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(question.defaultButton, QMessageBox::Cancel);
        // Cancel leaves the user's bytes untouched.
        QCOMPARE(fileBytes(first), mine);
        bake(QMessageBox::Ok);
        // With Ok the file is overwritten with a DDS, whose data starts with the magic "DDS ".
        QVERIFY(fileBytes(first).startsWith("DDS "));

        // A diffuse the game lacks (size 0 x 0), a path out of the mod folder, a target
        // that is a folder: each fails before anything is touched, and the box names
        // each with its reason.
        QStringList &list = loader()->tankInfo->undamagedDiffuse;
        QStringList &masks = loader()->tankInfo->exclusionMasks;
        const QString missing = QStringLiteral("vehicles/velmora/gone/Missing_AM.dds");
        const QString escape = QStringLiteral("../../escape_AM.dds");
        list = QStringList({missing, escape, diffuses.at(1)});
        // A file the user owns at the missing texture's target must survive the failure.
        QVERIFY(writeFile(outputOf(missing), mine));
        QFile::remove(outputOf(diffuses.at(1)));
        // A folder at the last target makes its write fail.
        QVERIFY(QDir().mkpath(outputOf(diffuses.at(1))));
        bake(QMessageBox::Ok);
        QCOMPARE(fileBytes(outputOf(missing)), mine);
        QVERIFY(QFileInfo(outputOf(diffuses.at(1))).isDir());
        QVERIFY(!QFileInfo::exists(mTree->path() + QStringLiteral("/escape_AM.dds")));
        QCOMPARE(mBoxes.last().icon, QMessageBox::Warning);
        const QString failed = QStringLiteral("Failed to save camo bake file: ");
        // The box lists each failed target with its reason line, in list order.
        QVERIFY2(mBoxes.last().text.startsWith(
                     failed + outputOf(missing)
                     + QStringLiteral("\nThe game's texture is missing or has an unusable size.\n")
                     + failed + escape + QStringLiteral("\nIt lies outside the mod folder.\n")
                     + failed + outputOf(diffuses.at(1)) + QLatin1Char('\n')),
                 qPrintable(mBoxes.last().text));
        // The failing folder is the last file in the list, so the text carries no note about
        // remaining files.
        QVERIFY(!mBoxes.last().text.contains(QStringLiteral("remaining")));
        QVERIFY(!mWindow.status.contains(QStringLiteral("Saving baked camo file: Done")));

        // A diffuse outside the tank's folder gets its own folder made.
        const QString shared = QStringLiteral("vehicles/camouflage/velmora_summer_1.dds");
        list = QStringList({shared});
        // One mask for the one diffuse, keeping both lists the same length.
        masks = QStringList({masks.first()});
        QFile::remove(outputOf(shared));
        bake(QMessageBox::Ok);
        QCOMPARE(mBoxes.last().text, QStringLiteral("Camouflage bake export complete."));
        QVERIFY(fileBytes(outputOf(shared)).startsWith("DDS "));
    }

    // Each output's folder is made just before its file, none for a file that fails;
    // a failed write stops the bake; declining every file writes nothing and says so.
    void bakeFoldersComeLateAndAFailedWriteStops()
    {
        loadTank(QStringLiteral("K08_Colossus"));
        QStringList &list = loader()->tankInfo->undamagedDiffuse;
        QStringList &masks = loader()->tankInfo->exclusionMasks;
        const QStringList own = loader()->tankInfo->camoTextures();
        const QString missing = QStringLiteral("vehicles/kastrel/lost/Missing_AM.dds");
        const QString other = QStringLiteral("vehicles/kastrel/K09_Strider/Hull_AM.dds");
        // A diffuse missing from the game, the tank's own hull, and another tank's hull, with the
        // same mask for each.
        list = QStringList({missing, own.first(), other});
        masks = QStringList({masks.first(), masks.first(), masks.first()});
        QStringList folders;
        for (const QString &game : std::as_const(list)) {
            folders.append(QFileInfo(outputOf(game)).path());
            // Each folder must be absent beforehand, or the timing check below would prove
            // nothing.
            QVERIFY2(!QFileInfo::exists(folders.last()), qPrintable(folders.last()));
        }
        QList<bool> madeBefore;
        // Each time the status names the next file of the list, records whether that file's folder
        // already exists; three falses mean no folder exists when its status line appears.
        mWindow.onStatus = [&](const QString &text) {
            const int i = madeBefore.size();
            if (i < list.size() && text.endsWith(outputOf(list.at(i)))) {
                madeBefore.append(QFileInfo::exists(folders.at(i)));
            }
        };
        bake(QMessageBox::Ok);
        mWindow.onStatus = nullptr;
        QCOMPARE(madeBefore, QList<bool>({false, false, false}));
        // No folder is made for the file that failed.
        QVERIFY(!QFileInfo::exists(folders.first()));
        QVERIFY(fileBytes(outputOf(own.first())).startsWith("DDS "));
        QVERIFY(fileBytes(outputOf(other)).startsWith("DDS "));
        QCOMPARE(mWindow.status.count(QStringLiteral("Saving baked camo file: Done")), 2);
        QVERIFY(mBoxes.last().text.startsWith(QStringLiteral("Failed to save camo bake file: ")
                                              + outputOf(missing)));

        // A file that cannot be written ends the bake: the next is not tried.
        const QString blocked = outputOf(own.at(1));
        // A folder at the first target makes its write fail.
        QVERIFY(QDir().mkpath(blocked));
        list = QStringList({own.at(1), own.at(2)});
        masks = QStringList({masks.first(), masks.first()});
        bake(QMessageBox::Ok);
        // Nothing is left saying that a file is being saved.
        QCOMPARE(mWindow.status,
                 QStringList({QStringLiteral("Saving baked camo file: ") + blocked, QString()}));
        QVERIFY(!QFileInfo::exists(outputOf(own.at(2))));
        // Within this bake: the overwrite question, then the warning.
        QCOMPARE(mBoxes.size(), 2); // the question, as something is in the way
        QCOMPARE(mBoxes.last().icon, QMessageBox::Warning);
        const QString text = mBoxes.last().text;
        QVERIFY2(text.startsWith(QStringLiteral("Failed to save camo bake file: ") + blocked
                                 + QLatin1Char('\n'))
                     && text.endsWith(QStringLiteral("\nThe remaining files were not baked.")),
                 qPrintable(text));
        // Two line breaks: the path line, one reason line, then the note about remaining files.
        QCOMPARE(text.count(QLatin1Char('\n')), 2);

        // Every overwrite declined: nothing written, and the box says so.
        list = QStringList({own.first(), other});
        const QByteArray before = fileBytes(outputOf(own.first()));
        // Both targets exist, so both overwrite questions are answered Cancel.
        bake(QMessageBox::Cancel);
        // Two questions and the closing information box.
        QCOMPARE(mBoxes.size(), 3);
        QCOMPARE(mBoxes.last().icon, QMessageBox::Information);
        QCOMPARE(mBoxes.last().text,
                 QStringLiteral("Camouflage bake export: nothing was written."));
        QVERIFY(!mWindow.status.contains(QStringLiteral("Saving baked camo file: Done")));
        QCOMPARE(fileBytes(outputOf(own.first())), before);
        // Reloading restores the diffuse and mask lists this slot replaced.
        loadTank(QStringLiteral("K08_Colossus"));
    }
};

// Makes the application and runs the private slots in declaration order.
QTEST_MAIN(TestCamoLoaderGl)
#include "test_camoloader_gl.moc"
