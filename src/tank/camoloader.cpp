/*
 * Keeps the camouflage choices of each nation and the one applied to the current tank. loadCamoXml
 * turns one nation's catalogue into records that each own a GL texture and a preview image, and
 * clear gives both back. loadTankCamo copies the tank's nation list into current, and selectCamo,
 * descriptions and images all filter that list by season through seasonRecords, so a row index
 * names the same record in each. applyRecord copies the chosen record's texture, colours and this
 * tank's tiling into the fields TankLoader reads, and bakeCamo writes them onto the tank's diffuse
 * textures.
 */
#include "tank/camoloader.h"

#include "tank/tankinfo.h"
#include "tank/tankloader.h"
#include "tank/turretgun.h"
#include "tank/turretgunchooser.h"

#include "render/camobake.h"
#include "render/renderwidget.h"
#include "render/textureloader.h"

#include "gamedata/camocatalogue.h"
#include "gamedata/ddshelpers.h"
#include "gamedata/moreadercached.h"
#include "gamedata/packedxmlreader.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/filemanager.h"
#include "core/log.h"
#include "core/settings.h"

#include <QBuffer>
#include <QDir>

#include <memory>

CamoLoader::CamoLoader() = default;

CamoLoader::~CamoLoader()
{
    // clear deletes GL textures through TextureLoader, so the guard over the view is held around
    // it.
    ViewContextGuard guard(mView);
    clear();
}

void CamoLoader::setView(RenderWidget *view)
{
    mView = view;
}

bool CamoLoader::loadCamoXml(const QString &path, const QString &translatedNation)
{
    logLine(QStringLiteral("Loading camo xml file: ") + path, Info);
    const Settings *settings = Settings::instance();
    FileManager *files = FileManager::instance();
    // Example: with brastelPath "C:/game" and path "x/camo.xml" this gives
    // "C:\game\res\x\camo.xml" on Windows; without Settings the game path part is empty.
    const QString file =
        QDir::toNativeSeparators((settings ? settings->brastelPath : QString()) + QDir::separator()
                                 + QStringLiteral("res") + QDir::separator() + path);
    const std::unique_ptr<QBuffer> buffer(files ? files->openPlainFile(file) : nullptr);
    if (!buffer) {
        logLine(QStringLiteral("Could not load camo xml file: ") + path, Warning);
        return false;
    }
    const CamoCatalogue catalogue = readCamoCatalogue(PackedXmlReader::parse(buffer->data(), path));

    ViewContextGuard guard(mView);
    TextureLoader *textures = TextureLoader::instance();
    MoReaderCached *translator = MoReaderCached::instance();
    RecordList records;
    for (const CamoCatalogueEntry &entry : catalogue.camouflages) {
        // Records are allocated here and deleted only in clear; current and every list from
        // seasonRecords hold the same pointers without owning them.
        auto *record = new CamoRecord;
        record->armorColor = catalogue.armorColor;
        record->name = entry.name;
        record->colors = entry.colors;
        record->texture = entry.texture;
        logLine(QStringLiteral("Loading non cached texture: ") + entry.texture, Info);
        // loadTexture hands out a texture the record owns, and clear returns it through
        // deleteTexture; a file that cannot be loaded yields noTexture, a missing TextureLoader
        // yields 0.
        record->textureId = textures ? textures->loadTexture(entry.texture) : 0;
        record->preview = ddsThumbnail(entry.texture, catalogue.armorColor, entry.colors);
        record->tiling = entry.tiling;
        record->group = entry.group;
        record->description =
            translator ? translator->translate(entry.description) : entry.description;
        records.append(record);
    }
    // Each call appends, even for a nation already listed, and loadTankCamo takes the first entry
    // with a matching name. An empty catalogue still adds the nation, with no records.
    nations.append(NationEntry(translatedNation, records));
    return true;
}

void CamoLoader::clear()
{
    ViewContextGuard guard(mView);
    TextureLoader *textures = TextureLoader::instance();
    for (const NationEntry &entry : std::as_const(nations)) {
        for (CamoRecord *record : entry.second) {
            // The images handed out by images() are deleted here, so no caller may keep them past
            // clear.
            delete record->preview;
            // The fallback texture stands for every texture that failed to load: kept.
            if (textures) {
                textures->deleteTexture(record->textureId);
            }
            delete record;
        }
    }
    nations.clear();
    // current holds copies of the pointers just deleted, so it is emptied too. nation,
    // currentIndex and season are kept, so a later loadTankCamo for the same nation does not count
    // as a nation change.
    current = NationEntry();
    tankName.clear();
    rootExclusionMask.clear();
    rootExclusionMaskCopy.clear();
    tankExclusionMask.clear();
    texture.clear();
    textureId = 0;
    tiling = glm::vec4(0.0f);
    colors.fill(glm::vec4(0.0f));
}

void CamoLoader::loadTankCamo(const QString &name, const QString &rootMask,
                              const QString &rootMaskCopy, const QString &tankMask)
{
    logLine(QStringLiteral("Loading camouflage options for tank: ") + name, Info);
    tankName = name;
    // TankLoader passes its root mask as both rootMask and rootMaskCopy.
    rootExclusionMask = QDir::toNativeSeparators(rootMask);
    rootExclusionMaskCopy = QDir::toNativeSeparators(rootMaskCopy);
    tankExclusionMask = QDir::toNativeSeparators(tankMask);

    Database *database = Database::instance();
    const QString tankNation = database ? database->translatedNationOf(name) : QString();
    // Compared before nation is overwritten; without a Database tankNation is empty and differs
    // from any earlier nation.
    const bool nationChanged = tankNation != nation;
    if (nationChanged && mWindowHooks) {
        mWindowHooks->checkSummerSeason();
    }
    nation = tankNation;
    tankKey = database ? database->shortName(name) : QString();

    // Stays an empty list when no catalogue was read for this nation.
    current = NationEntry(nation, RecordList());
    for (const NationEntry &entry : std::as_const(nations)) {
        if (entry.first == nation) {
            current = entry;
            break;
        }
    }

    // The nation's first record of any season is applied here; selectCamo below replaces it only
    // when the index names a record of the season. Example: after a nation change (index 0, season
    // "summer") a nation with only winter records keeps its first winter record applied.
    if (current.second.isEmpty()) {
        applyRecord(nullptr);
    } else {
        applyRecord(current.second.first());
    }

    mLastSelectFirst = nationChanged;
    if (mWindowHooks) {
        // The hook gets the change flag but still sees the old currentIndex and season, which are
        // reset only below.
        mWindowHooks->updateCamoList(nationChanged);
    }
    if (nationChanged) {
        currentIndex = 0;
        season = QStringLiteral("summer");
    }
    selectCamo(currentIndex, season);
}

void CamoLoader::selectCamo(int index, const QString &group)
{
    // A click left over from before a rebuild or a reload may name nothing now.
    const RecordList records = seasonRecords(group);
    // Example: with three records in the group, index 3 or -1 leaves index, season and the applied
    // record unchanged.
    if (index < 0 || index >= records.size()) {
        return;
    }
    currentIndex = index;
    season = group;
    applyRecord(records.at(index));
}

void CamoLoader::applyRecord(const CamoRecord *record)
{
    if (!record) {
        texture.clear();
        textureId = 0;
        tiling = glm::vec4(0.0f);
        colors.fill(glm::vec4(0.0f));
        return;
    }
    colors = record->colors;
    texture = record->texture;
    textureId = record->textureId;
    // A record with no tiling entry for this tank's short name gives a zero tiling.
    tiling = record->tiling.value(tankKey, glm::vec4(0.0f));
}

CamoLoader::RecordList CamoLoader::seasonRecords(const QString &group) const
{
    RecordList records;
    // Catalogue order is kept, which keeps the indices of descriptions, images and selectCamo
    // aligned.
    for (CamoRecord *record : current.second) {
        if (record->group == group) {
            records.append(record);
        }
    }
    return records;
}

QStringList CamoLoader::descriptions(const QString &group) const
{
    QStringList list;
    for (const CamoRecord *record : seasonRecords(group)) {
        list.append(record->description);
    }
    return list;
}

QList<QImage *> CamoLoader::images(const QString &group) const
{
    QList<QImage *> list;
    for (const CamoRecord *record : seasonRecords(group)) {
        // The images stay owned by the records.
        list.append(record->preview);
    }
    return list;
}

void CamoLoader::bakeCamo()
{
    QWidget *parent = mWindowHooks ? mWindowHooks->dialogParent() : nullptr;
    TankLoader *loader = TankLoader::instance();
    if (!loader || !loader->tankInfo) {
        return;
    }
    // Only the undamaged form is baked; any other tankModel ends with this warning.
    if (loader->tankModel != Undamaged) {
        showWarning(parent, APP_NAME, tr("Camo bake is only available in UnDamaged mode."),
                    QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    const Settings *settings = Settings::instance();
    const QString modPath = settings ? settings->modPath : QString();
    // Each file's folder is made inside the mod folder just before the file is written,
    // so a refused or declined bake leaves no empty tank folder behind.

    const QStringList diffuses = loader->tankInfo->camoTextures();
    // Always the exclusion masks: the texture picker may have left another form's index.
    const QStringList masks = loader->tankInfo->exclusionMasks;
    // The i-th diffuse is baked with the i-th mask, so unequal counts cannot be paired. Two empty
    // lists pass and end in the "nothing was written" message.
    if (diffuses.size() != masks.size()) {
        const QString text =
            tr("This tank is currently not supported by the camouflage baking system.");
        logLine(text, Warning);
        showWarning(parent, APP_NAME, text + QStringLiteral("\n") + tr("Aborting!"),
                    QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }

    ViewContextGuard guard(mView);
    const Turret *turret =
        loader->turretGunChooser() ? loader->turretGunChooser()->currentTurret() : nullptr;
    QStringList failures;
    int written = 0;
    for (int i = 0; i < diffuses.size(); ++i) {
        CamoBakeJob job;
        job.diffusePath = diffuses.at(i);
        job.exclusionPath = masks.at(i);
        job.camoTexturePath = texture;
        job.camoTexture = textureId;
        job.colors = colors;
        // The first file takes the tank tiling as is; every later one takes it scaled by the
        // current turret's camoTiling, or as is when no turret is chosen.
        job.tiling = i == 0 || !turret ? tiling : turret->camoTiling * tiling;
        const QString output = bakeOutputPath(modPath, job.diffusePath);
        // When bakeOutputPath gives an empty name, the status line and messages name the diffuse
        // path instead.
        const QString name = output.isEmpty() ? job.diffusePath : output;
        if (mWindowHooks) {
            mWindowHooks->showStatus(tr("Saving baked camo file: ") + name, 0);
        }
        QString reason;
        const BakeResult result = saveBake(job, parent, &reason);
        // A declined overwrite ends that file with no further message.
        if (result == BakeResult::Written) {
            ++written;
            if (mWindowHooks) {
                mWindowHooks->showStatus(tr("Saving baked camo file: Done"), 0);
            }
        } else {
            // Nothing is being saved any more.
            if (mWindowHooks) {
                mWindowHooks->showStatus(QString(), 0);
            }
            if (result != BakeResult::Declined) {
                failures.append(tr("Failed to save camo bake file: ") + name + QLatin1Char('\n')
                                + reason);
            }
        }
        // The next file would meet the same full or refusing disk.
        if (result == BakeResult::WriteFailed) {
            if (i + 1 < diffuses.size()) {
                failures.append(tr("The remaining files were not baked."));
            }
            break;
        }
    }
    // Any failure shows only the collected lines, without the completion message, even when other
    // files were written.
    if (!failures.isEmpty()) {
        showWarning(parent, APP_NAME, failures.join(QLatin1Char('\n')), QMessageBox::Ok,
                    QMessageBox::NoButton);
        return;
    }
    // written stays 0 when every overwrite was declined.
    showInformation(parent, APP_NAME,
                    written > 0 ? tr("Camouflage bake export complete.")
                                : tr("Camouflage bake export: nothing was written."),
                    QMessageBox::Ok);
}
