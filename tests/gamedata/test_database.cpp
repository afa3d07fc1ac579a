/*
 * Tests the tank database that is built from a game folder and queried through SQL. initTestCase
 * builds everything once: a temporary bin working folder with a sibling data folder, a
 * ServiceStack of Log, MoReaderCached, FileManager and Settings, one Database, and a hand-made
 * game folder. All slots share that Database and its table, and QtTest runs slots in declaration
 * order, so filterQueries, lookupsOfHandMadeDefinitions, failedInsertGoesOn and
 * queriesWithoutTable read the table that handMadeLists rebuilt from the hand game. useGame points
 * the settings and FileManager at a game and writes tank_list.cfg; rebuildDatabase, or emitting
 * brastelPathChanged, then fills the table, and rows() reads query results. Recorder structs stand
 * in for the camo and window callbacks.
 */
#include "gamedata/database.h"
#include "gamedata/moreadercached.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/fatalerror.h"
#include "core/filemanager.h"
#include "core/log.h"
#include "core/settings.h"

#include "support/servicestack.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <tuple>

namespace {

// Path of the sample game, fixed at build time.
const QString SAMPLE = QStringLiteral(HULLSCOPE_SAMPLE_GAME_DIR);

// Creates missing parent folders first. A failed open is recorded through QVERIFY2, which returns
// from this helper only.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// One vehicle entry of a plain nation list.
QByteArray vehicle(const QByteArray &model, const QByteArray &level, const QByteArray &tags,
                   const QByteArray &name)
{
    // For example, vehicle("A01", "1", "lightTank", "T") gives
    // <A01><level>1</level><tags>lightTank</tags><userString>T</userString><description>T
    // text</description></A01>.
    return "<" + model + "><level>" + level + "</level><tags>" + tags + "</tags><userString>" + name
           + "</userString><description>" + name + " text</description></" + model + ">";
}

// Counts clears and records each load as "path|nation" with forward slashes, so expected strings
// hold on every platform. Each load reports success.
struct CamoRecorder : DatabaseCamoHooks
{
    int clears = 0;
    QStringList loads;
    void clearCamouflages() override { ++clears; }
    bool loadCamoXml(const QString &camoPath, const QString &nation) override
    {
        loads << QDir::fromNativeSeparators(camoPath) + QLatin1Char('|') + nation;
        return true;
    }
};

// Records each status as "text|timeout" and counts scene reloads, with no dialog parent.
struct WindowRecorder : DatabaseWindowHooks
{
    QStringList statuses;
    int reloads = 0;
    void showStatus(const QString &text, int timeoutMs) override
    {
        statuses << text + QLatin1Char('|') + QString::number(timeoutMs);
    }
    QWidget *dialogParent() override { return nullptr; }
    void reloadSceneAfterRebuild() override { ++reloads; }
};

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceStack<Log, MoReaderCached, FileManager, Settings>> mServices;

private:
    // One folder for the whole run, because the services and the Database outlive single slots.
    QTemporaryDir mTemp;
    QString mOldCwd;
    QList<MessageBoxRequest> mBoxes;

    QString dataDir() const { return mTemp.filePath(QStringLiteral("data")); }
    QString handGame() const { return mTemp.filePath(QStringLiteral("hand/Brastel")); }

    // Sets the field directly, so no brastelPathChanged is emitted and nothing rebuilds until a
    // slot asks for it. Zip files are reloaded for the new path before the tank list is written.
    void useGame(const QString &gamePath, const QByteArray &tankList)
    {
        Settings::instance()->brastelPath = gamePath;
        FileManager::instance()->loadZipFiles();
        writeFile(dataDir() + QStringLiteral("/tank_list.cfg"), tankList);
    }

    void useSampleGame()
    {
        QFile list(SAMPLE + QStringLiteral("/data/tank_list.cfg"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        useGame(SAMPLE + QStringLiteral("/Brastel"), list.readAll());
    }

    // A hand-made game: loose plain lists, the sample's catalogues for the
    // nation and "all" texts, plain texts (no catalogue) for names and classes.
    void useHandGame(const QByteArray &tankList) { useGame(handGame(), tankList); }

    // Takes ownership of the query the filter functions return and deletes it. Slots read column 0
    // for ids, 1 for nation folders, 4 for names and 8 for tiers.
    static QStringList rows(QSqlQuery *query, int column)
    {
        std::unique_ptr<QSqlQuery> owned(query);
        QStringList values;
        while (owned->next()) {
            values << owned->value(column).toString();
        }
        return values;
    }

    static QString logText(int level) { return Log::instance()->text(level); }

private slots:
    void initTestCase()
    {
        QVERIFY(mTemp.isValid());
        QVERIFY(QFileInfo(SAMPLE + QStringLiteral("/Brastel/Brastel.exe")).exists());
        QDir().mkpath(mTemp.filePath(QStringLiteral("bin")));
        QDir().mkpath(dataDir());
        mOldCwd = QDir::currentPath();
        // The program's relative paths ("../data/") resolve against its folder.
        QVERIFY(QDir::setCurrent(mTemp.filePath(QStringLiteral("bin"))));
        // The program's relative "../data/" paths now reach this folder.
        QFile::copy(SAMPLE + QStringLiteral("/data/resources.cfg"),
                    dataDir() + QStringLiteral("/resources.cfg"));
        // BrastelPath names no real folder, and ModPath points into the temporary folder.
        writeFile(dataDir() + QStringLiteral("/settings.cfg"),
                  "<Settings><Version>1</Version><Paths><BrastelPath>none</BrastelPath>"
                  "<ModPath>"
                      + mTemp.filePath(QStringLiteral("mod")).toUtf8()
                      + "</ModPath></Paths></Settings>");
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            mBoxes.append(request);
            return int(QMessageBox::Ok);
        });

        // Created after the working folder and settings.cfg exist, so Settings reads this file.
        mServices = std::make_unique<ServiceStack<Log, MoReaderCached, FileManager, Settings>>();
        new Database();

        const QString hand = handGame();
        writeFile(hand + QStringLiteral("/Brastel.exe"), "");
        QVERIFY(QDir().mkpath(hand + QStringLiteral("/res/text/LC_MESSAGES")));
        // The sample's catalogue gives the hand game its nation and "all" texts.
        QFile::copy(SAMPLE + QStringLiteral("/Brastel/res/text/LC_MESSAGES/menu.mo"),
                    hand + QStringLiteral("/res/text/LC_MESSAGES/menu.mo"));
        // Maps lightTank to Light and heavyTank to Heavy; mediumTank has no entry.
        writeFile(hand + QStringLiteral("/res/scripts/item_defs/item_types.xml"),
                  "<?xml version=\"1.0\"?><item_types.xml><vehicle><tags>"
                  "<lightTank><userString>Light</userString></lightTank>"
                  "<heavyTank><userString>Heavy</userString></heavyTank>"
                  "</tags></vehicle></item_types.xml>");
        // The comment and the processing instruction must be skipped while reading. handMadeLists
        // shows Observer and Drill kept out of the table and Oddity's level "x" stored as tier 0.
        writeFile(hand + QStringLiteral("/res/lists/alpha/list.xml"),
                  "<list.xml><!-- a comment --><?pi data?>"
                      + vehicle("Observer", "1", "lightTank", "Observer")
                      + vehicle("A00_training_alpha", "1", "lightTank", "Drill")
                      + vehicle("A01_Training", "1", "lightTank", "Training Day")
                      + vehicle("A02_Quote", "10", "heavyTank", "O'Brien")
                      + vehicle("A03_Under", "2", "lightTank", "AxB")
                      + vehicle("A04_Odd", "x", "lightTank", "Oddity")
                      // A class without an item-type entry and no description.
                      + "<A05_Bare><level>2</level><tags>mediumTank</tags>"
                        "<userString>Bare</userString></A05_Bare>"
                      // No class at all: no class of the item-type table either.
                      + vehicle("A06_NoTags", "2", "", "Untagged") + "</list.xml>");
        // Another folder of the same name: the same translated nation.
        // B02_Copy shares its translated name with A03_Under, which is read first.
        writeFile(hand + QStringLiteral("/res/other/alpha/list.xml"),
                  "<list.xml>" + vehicle("B01_Twin", "3", "heavyTank", "Twin")
                      + vehicle("B02_Copy", "4", "lightTank", "AxB") + "</list.xml>");
        // A list with no entries, which logs "Nation list empty.".
        writeFile(hand + QStringLiteral("/res/lists/empty/list.xml"), "<list.xml> </list.xml>");
        // Definitions below the lower-cased list folder.
        writeFile(hand + QStringLiteral("/res/lists/alpha/a02_quote.xml"),
                  "<a02_quote.xml><hull><models><undamaged>"
                  "vehicles/n/Folder/normal/lod0/Hull.model</undamaged></models></hull>"
                  "</a02_quote.xml>");
        // "vehicles/n" has fewer than three path elements, so the lookups give empty strings.
        writeFile(hand + QStringLiteral("/res/lists/alpha/a03_under.xml"),
                  "<a03_under.xml><hull><models><undamaged>vehicles/n</undamaged></models></hull>"
                  "</a03_under.xml>");
    }

    void cleanupTestCase()
    {
        // The Database is deleted before the service stack, the reverse of how they were created.
        delete Database::instance();
        mServices.reset();
        setMessageBoxHandler({});
        QDir::setCurrent(mOldCwd);
    }

    void init()
    {
        mBoxes.clear();
        resetFatalErrorState();
        // Recorders are locals of their slots; clearing the hooks here keeps a slot that failed
        // before detaching them from leaving dangling pointers.
        Database::instance()->setCamoHooks(nullptr);
        Database::instance()->setWindowHooks(nullptr);
    }

    void sampleGameTable()
    {
        useSampleGame();
        Database *db = Database::instance();
        QSignalSpy rebuilt(db, &Database::databaseRebuilt);
        // One rebuild gives one databaseRebuilt signal.
        db->rebuildDatabase();

        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(db->nations, QStringList({"All", "Velmora", "Kastrel", "Oriande"}));
        QCOMPARE(db->categories.value(0), QStringLiteral("All"));
        QCOMPARE(db->categories.size(), 6);
        QCOMPARE(db->tiers,
                 QStringList({"All", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));

        const QStringList names = rows(db->filterQueryAll("All", "All", "All"), 4);
        // Twelve rows from the sample, with Observer excluded.
        QCOMPARE(names.size(), 12);
        QVERIFY(!names.contains(QStringLiteral("Observer")));
        // Ordered by nation folder, then tier.
        const QStringList folders = rows(db->filterQuery("All", "All", "All", "%%"), 1);
        QCOMPARE(folders.size(), 12);
        QStringList sorted = folders;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(folders, sorted);
        QCOMPARE(rows(db->filterQuery("Kastrel", "All", "All", "%%"), 8),
                 QStringList({"2", "5", "8", "9"}));
        // Ids start at 1, so 12 inserts leave 13 as the next one.
        QCOMPARE(db->nextId, 13);
        QVERIFY(mBoxes.isEmpty());

        // Nation folder, then tier, then insertion order.
        const QStringList tiers = rows(db->filterQueryAll("All", "All", "All"), 8);
        const QStringList ids = rows(db->filterQueryAll("All", "All", "All"), 0);
        // Each (folder, tier, id) key must be strictly greater than the one before: for example a
        // folder with tiers 2 then 5 passes, but a tier going back down within one folder fails.
        for (int i = 1; i < folders.size(); ++i) {
            const auto key = [&](int row) {
                return std::make_tuple(folders.at(row), tiers.at(row).toInt(), ids.at(row).toInt());
            };
            QVERIFY2(key(i - 1) < key(i), qPrintable(QString::number(i)));
        }
    }

    void cataloguesFollowTheGamePath()
    {
        useSampleGame();
        Database *db = Database::instance();
        // The reader is pointed at the hand game, yet the lookups go by the settings' game path:
        // the sample answers, and an empty folder gives an empty string and a debug line.
        MoReaderCached::instance()->setGamePath(handGame());
        QCOMPARE(db->translateNation("velmora"), QStringLiteral("Velmora"));
        QTemporaryDir empty;
        Settings::instance()->brastelPath = empty.path();
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Failed to open file: ")));
        QCOMPARE(db->translateNation("velmora"), QString());
        // Clears the reader's path, and the sample game is set up again for later slots.
        MoReaderCached::instance()->setGamePath(QString());
        useSampleGame();
        QCOMPARE(db->translateNation("velmora"), QStringLiteral("Velmora"));
    }

    void gamePathSignalRebuilds()
    {
        useSampleGame();
        Database *db = Database::instance();
        QSignalSpy rebuilt(db, &Database::databaseRebuilt);
        // The signal is enough to start a rebuild.
        emit Settings::instance()->brastelPathChanged();
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(rows(db->filterQueryAll("All", "All", "All"), 4).size(), 12);
        const QString info = logText(Info);
        QVERIFY(info.contains(QStringLiteral("Building database.")));
        QVERIFY(info.contains(
            QRegularExpression(QStringLiteral("Database rebuilt in: [0-9.]+ seconds"))));
    }

    void sampleGameLookups()
    {
        useSampleGame();
        Database *db = Database::instance();
        db->rebuildDatabase();
        // The path is relative to the game's resources and compared with forward slashes.
        QCOMPARE(QDir::fromNativeSeparators(db->xmlFileOf("Warden")),
                 QStringLiteral("scripts/item_defs/vehicles/velmora/v04_warden.xml"));
        QCOMPARE(db->translatedNationOf("Warden"), QStringLiteral("Velmora"));
        QCOMPARE(db->translatedCategoryOf("Warden"), QStringLiteral("Medium Tanks"));
        QCOMPARE(db->tierOf("Warden"), QStringLiteral("4"));
        QCOMPARE(db->shortName("Warden"), QStringLiteral("v04_warden"));
        // Loose definition, packed definition in a package.
        QCOMPARE(db->tankDirectory("Warden"), QStringLiteral("vehicles/velmora/V04_Warden"));
        QCOMPARE(db->tankDirectory("Lynx"), QStringLiteral("vehicles/kastrel/K02_Lynx"));
        for (const QString &lookup : {db->xmlFileOf("nobody"), db->tierOf("nobody"),
                                      db->shortName("nobody"), db->tankDirectory("nobody")}) {
            QVERIFY(lookup.isEmpty());
        }
    }

    void camoAndWindowHooks()
    {
        useSampleGame();
        Database *db = Database::instance();
        CamoRecorder camo;
        WindowRecorder window;
        db->setCamoHooks(&camo);
        db->setWindowHooks(&window);
        // The hooks are detached right after the rebuild, before any check can fail.
        db->rebuildDatabase();
        db->setCamoHooks(nullptr);
        db->setWindowHooks(nullptr);

        QCOMPARE(camo.clears, 1);
        // One load per nation, in nation order, with the translated nation name.
        QCOMPARE(camo.loads,
                 QStringList({"scripts/item_defs/vehicles/velmora/customization.xml|Velmora",
                              "scripts/item_defs/vehicles/kastrel/customization.xml|Kastrel",
                              "scripts/item_defs/vehicles/oriande/customization.xml|Oriande"}));
        // The start status stays up (timeout 0); the done status lasts 4000 ms.
        QCOMPARE(window.statuses,
                 QStringList({"Rebuilding database.|0", "Database rebuilt.|4000"}));
        QCOMPARE(window.reloads, 1);
    }

    void rebuildTwiceReplacesEverything()
    {
        useSampleGame();
        Database *db = Database::instance();
        QSignalSpy rebuilt(db, &Database::databaseRebuilt);
        db->rebuildDatabase();
        const QStringList nations = db->nations;
        db->rebuildDatabase();
        QCOMPARE(rebuilt.count(), 2);
        QCOMPARE(db->nations, nations);
        // A second rebuild replaces the rows: ids run from 1 to 12 again, all unique.
        QStringList ids = rows(db->filterQueryAll("All", "All", "All"), 0);
        std::sort(ids.begin(), ids.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QCOMPARE(ids.size(), 12);
        QCOMPARE(ids.first(), QStringLiteral("1"));
        QCOMPARE(ids.last(), QStringLiteral("12"));
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 12);
    }

    void handMadeLists()
    {
        // A and B name folders that translate alike; C's list is empty and D's list is missing.
        useHandGame("<TankList><!-- nations -->"
                    "<A><ResPath>lists/alpha</ResPath><DataPath>vehicles/n</DataPath></A>"
                    "<B><ResPath>other/alpha</ResPath><DataPath>vehicles/b</DataPath></B>"
                    "<C><ResPath>lists/empty</ResPath><DataPath>vehicles/e</DataPath></C>"
                    "<D><ResPath>lists/missing</ResPath><DataPath>vehicles/m</DataPath></D>"
                    "</TankList>");
        Database *db = Database::instance();
        CamoRecorder camo;
        db->setCamoHooks(&camo);
        db->rebuildDatabase();

        const QStringList names = rows(db->filterQueryAll("All", "All", "All"), 4);
        QCOMPARE(QSet<QString>(names.begin(), names.end()),
                 QSet<QString>(
                     {"Training Day", "O'Brien", "AxB", "Oddity", "Bare", "Untagged", "Twin"}));
        // Eight rows but seven names, because "AxB" comes from both alpha folders.
        QCOMPARE(names.size(), 8);
        // Both folders named alpha translate alike: one entry, both read.
        QCOMPARE(db->nations, QStringList({"All", "nations/alpha"}));
        QCOMPARE(camo.loads.size(), 2);
        // The empty category comes from classes that have no item-type entry.
        QCOMPARE(db->categories, QStringList({"All", "Light", "Heavy", ""}));
        QCOMPARE(db->translatedCategoryOf("Bare"), QString());
        QCOMPARE(db->translatedCategoryOf("Untagged"), QString());
        // "All" plus tiers 1 to 10.
        QCOMPARE(db->tiers.size(), 11);
        QCOMPARE(db->tierOf("Oddity"), QStringLiteral("0"));
        QVERIFY(logText(Error).contains(QStringLiteral("Nation list empty.")));
        QVERIFY(logText(Warning).contains(
            QStringLiteral("Failed to load nation file: ")
            + QDir::toNativeSeparators(QStringLiteral("lists/missing/list.xml"))));
    }

    void filterQueries_data()
    {
        QTest::addColumn<QString>("nation");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("tier");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("names");

        // Tier "1" must match exactly, not as a prefix of "10". The other rows pin a quote inside
        // the pattern, case-insensitive matching, '_' as a one-character wildcard ("%x_%" matches
        // both AxB rows), class and nation filters, and a quoted nation that matches nothing.
        QTest::newRow("tier 1 is not tier 10") << "All"
                                               << "All"
                                               << "1"
                                               << "%%" << QStringList({"Training Day"});
        QTest::newRow("tier 10") << "All"
                                 << "All"
                                 << "10"
                                 << "%%" << QStringList({"O'Brien"});
        QTest::newRow("quote") << "All"
                               << "All"
                               << "All"
                               << "%'B%" << QStringList({"O'Brien"});
        QTest::newRow("case-insensitive") << "All"
                                          << "All"
                                          << "All"
                                          << "%bRIEN%" << QStringList({"O'Brien"});
        QTest::newRow("underscore wildcard") << "All"
                                             << "All"
                                             << "All"
                                             << "%x_%" << QStringList({"AxB", "AxB"});
        QTest::newRow("class") << "All"
                               << "Heavy"
                               << "All"
                               << "%%" << QStringList({"O'Brien", "Twin"});
        QTest::newRow("nation and class") << "nations/alpha"
                                          << "Heavy"
                                          << "3"
                                          << "%%" << QStringList({"Twin"});
        QTest::newRow("quoted nation") << "it's"
                                       << "All"
                                       << "All"
                                       << "%%" << QStringList();
    }

    void filterQueries()
    {
        QFETCH(QString, nation);
        QFETCH(QString, category);
        QFETCH(QString, tier);
        QFETCH(QString, pattern);
        QFETCH(QStringList, names);
        QStringList found =
            rows(Database::instance()->filterQuery(nation, category, tier, pattern), 4);
        // Both lists are sorted because row order is not what these rows test.
        found.sort();
        names.sort();
        QCOMPARE(found, names);
    }

    void lookupsOfHandMadeDefinitions()
    {
        // These lookups read the table that handMadeLists left.
        Database *db = Database::instance();
        QCOMPARE(db->translatedNationOf("O'Brien"), QStringLiteral("nations/alpha"));
        QCOMPARE(db->shortName("O'Brien"), QStringLiteral("a02_quote"));
        QCOMPARE(db->modelPartsOf(db->xmlFileOf("O'Brien")), QStringLiteral("Folder"));
        QCOMPARE(db->tankDirectory("O'Brien"), QStringLiteral("vehicles/n/Folder"));
        // Fewer than three path elements, and a definition that does not exist.
        QCOMPARE(db->modelPartsOf(db->xmlFileOf("AxB")), QString());
        QCOMPARE(db->tankDirectory("AxB"), QString());
        QCOMPARE(db->modelPartsOf(db->xmlFileOf("Oddity")), QString());
        QCOMPARE(db->tankDirectory("Oddity"), QString());
        // Two tanks of one translated name: the first row answers.
        QCOMPARE(db->xmlFileOf("AxB"),
                 QDir::toNativeSeparators(QStringLiteral("lists/alpha/a03_under.xml")));
        QCOMPARE(db->tierOf("AxB"), QStringLiteral("2"));
    }

    void failedInsertGoesOn()
    {
        Database *db = Database::instance();
        const int next = db->nextId;
        // Forcing id 1, which is already taken, makes the insert fail with a UNIQUE error.
        db->nextId = 1;
        QVERIFY(!db->insertTank("alpha", "nations/alpha", "X01", "Clash", "lightTank", "Light", 1,
                                "vehicles/n/X01", "lists/alpha/x01.xml", ""));
        QVERIFY(
            logText(Error).contains(QStringLiteral("Database error: UNIQUE constraint failed")));
        // The id is used up even though the insert failed.
        QCOMPARE(db->nextId, 2);
        // The same statement serves the next row.
        db->nextId = next;
        QVERIFY(db->insertTank("alpha", "nations/alpha", "X02", "Fresh", "lightTank", "Light", 1,
                               "vehicles/n/X02", "lists/alpha/x02.xml", ""));
        QCOMPARE(rows(db->filterQuery("All", "All", "All", "%Clash%"), 4), QStringList());
        QCOMPARE(rows(db->filterQuery("All", "All", "All", "%Fresh%"), 0),
                 QStringList({QString::number(next)}));
    }

    void queriesWithoutTable()
    {
        Database *db = Database::instance();
        // Without the table, each query gives no rows, lookups give empty strings, and the insert
        // fails.
        QVERIFY(QSqlQuery(db->db).exec(QStringLiteral("DROP TABLE Tanks_Tbl")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^SQL ERROR: ")));
        QVERIFY(rows(db->filterQuery("All", "All", "All", "%%"), 4).isEmpty());
        QVERIFY(rows(db->filterQueryAll("All", "Heavy", "3"), 4).isEmpty());
        QVERIFY(db->xmlFileOf("Twin").isEmpty());
        QVERIFY(db->tankDirectory("O'Brien").isEmpty());
        QVERIFY(!db->insertTank("alpha", "nations/alpha", "X03", "Lost", "lightTank", "Light", 1,
                                "vehicles/n/X03", "lists/alpha/x03.xml", ""));

        // A rebuild brings the table back and fills it through a fresh statement.
        db->rebuildDatabase();
        // Still the hand game, so eight rows.
        QCOMPARE(rows(db->filterQueryAll("All", "All", "All"), 4).size(), 8);
    }

    void noNationLoads()
    {
        useHandGame("<TankList><D><ResPath>lists/missing</ResPath><DataPath>v/m</DataPath></D>"
                    "</TankList>");
        Database *db = Database::instance();
        db->rebuildDatabase();
        // With no nation loaded, the tier list still holds "All" and "1".
        QCOMPARE(db->tiers, QStringList({"All", "1"}));
        QCOMPARE(db->nations, QStringList({"All"}));
        QVERIFY(rows(db->filterQueryAll("All", "All", "All"), 4).isEmpty());
    }

    void damagedLevelKeepsTheTierListBounded()
    {
        // The file stays in the hand game folder, but only this slot's tank list names it.
        writeFile(handGame() + QStringLiteral("/res/lists/huge/list.xml"),
                  "<list.xml>" + vehicle("H01_Huge", "2147483647", "heavyTank", "Huge")
                      + "</list.xml>");
        useHandGame("<TankList><H><ResPath>lists/huge</ResPath><DataPath>v/h</DataPath></H>"
                    "</TankList>");
        Database *db = Database::instance();
        db->rebuildDatabase();
        // The maximum int level caps the list at "All" plus 1 to 100, while the row keeps its full
        // level.
        QCOMPARE(db->tiers.size(), 101);
        QCOMPARE(db->tiers.last(), QStringLiteral("100"));
        QCOMPARE(rows(db->filterQueryAll("All", "All", "2147483647"), 4), QStringList({"Huge"}));
        QVERIFY(logText(Warning).contains(QStringLiteral(
            "Tank list: level 2147483647 of H01_Huge is above 100; the tier list stops at 100.")));
    }

    void missingItemTypes()
    {
        useSampleGame();
        Database *db = Database::instance();
        db->rebuildDatabase();
        QVERIFY(!rows(db->filterQueryAll("All", "All", "All"), 4).isEmpty());

        QTemporaryDir game;
        writeFile(game.filePath(QStringLiteral("Brastel.exe")), "");
        // A game folder with the executable but no item_types.xml.
        Settings::instance()->brastelPath = game.path();
        QSignalSpy rebuilt(db, &Database::databaseRebuilt);
        CamoRecorder camo;
        WindowRecorder window;
        db->setCamoHooks(&camo);
        db->setWindowHooks(&window);
        db->rebuildDatabase();
        db->setCamoHooks(nullptr);
        db->setWindowHooks(nullptr);

        const QString path = QDir::toNativeSeparators(
            game.path() + QStringLiteral("/res/scripts/item_defs/item_types.xml"));
        QVERIFY(logText(Warning).contains(QStringLiteral("Could not locate: ") + path));
        QCOMPARE(mBoxes.size(), 1);
        QCOMPARE(mBoxes.at(0).icon, QMessageBox::Warning);
        QCOMPARE(mBoxes.at(0).title, APP_NAME);
        QCOMPARE(mBoxes.at(0).text, QStringLiteral("Could not build the database.\nPlease check "
                                                   "that your Brastel path is correct."));
        QCOMPARE(mBoxes.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(mBoxes.at(0).defaultButton, QMessageBox::NoButton);
        // The earlier rows are cleared, not kept.
        QVERIFY(rows(db->filterQueryAll("All", "All", "All"), 4).isEmpty());
        // The list must hear of the emptied table.
        QCOMPARE(rebuilt.count(), 1);
        // No success text and no scene reload after a failed rebuild.
        QCOMPARE(window.statuses, QStringList({"Rebuilding database.|0"}));
        QCOMPARE(window.reloads, 0);
        // The camouflages are cleared before the failure, and nothing is loaded after it.
        QCOMPARE(camo.clears, 1);
        QVERIFY(camo.loads.isEmpty());
    }

    void missingTankList_data()
    {
        // At start-up (loop not running) the error is queued as fatal; with the loop running it is
        // only logged, so queued is empty.
        QTest::addColumn<bool>("loopRunning");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("queued");
        const QString missing = QStringLiteral("Could not open tank list file.");
        const QString malformed = QStringLiteral("Could not set XML content.");
        QTest::newRow("missing, start-up") << false << QByteArray() << missing << missing;
        QTest::newRow("missing, loop runs") << true << QByteArray() << missing << "";
        QTest::newRow("malformed, start-up")
            << false << QByteArray("<TankList><A>") << malformed << malformed;
    }

    void missingTankList()
    {
        QFETCH(bool, loopRunning);
        QFETCH(QByteArray, contents);
        QFETCH(QString, error);
        QFETCH(QString, queued);
        useSampleGame();
        Database *db = Database::instance();
        db->rebuildDatabase();
        QFile::remove(dataDir() + QStringLiteral("/tank_list.cfg"));
        // No contents leaves the file missing.
        if (!contents.isEmpty()) {
            writeFile(dataDir() + QStringLiteral("/tank_list.cfg"), contents);
        }

        eventLoopRunning = loopRunning;
        QSignalSpy rebuilt(db, &Database::databaseRebuilt);
        db->rebuildDatabase();
        // Reset so later slots run in the start-up state.
        eventLoopRunning = false;

        QVERIFY(logText(Error).contains(error));
        // Takes the queued text and clears it.
        QCOMPARE(takePendingFatalError(), queued);
        QVERIFY(rows(db->filterQueryAll("All", "All", "All"), 4).isEmpty());
        QCOMPARE(rebuilt.count(), 1);
    }

    void serviceLifecycleAndLogLines()
    {
        useSampleGame();
        // The instance pointer is null after deletion, and the log ends with the shutdown line.
        delete Database::instance();
        QVERIFY(!Database::instance());
        QVERIFY(logText(Info).endsWith(QStringLiteral("Database shutdown.\r\n")));

        // A fresh service opens a fresh connection and hears the game path again.
        new Database();
        QVERIFY(logText(Info).endsWith(QStringLiteral("Creating connection to database.\r\n")));
        Database *db = Database::instance();
        QVERIFY(db->db.isOpen());
        // The meta-object cast by the base's name must give the Singleton base subobject.
        QCOMPARE(db->qt_metacast("Singleton<Database>"),
                 static_cast<void *>(static_cast<Singleton<Database> *>(db)));
        MoReaderCached *reader = MoReaderCached::instance();
        QCOMPARE(reader->qt_metacast("Singleton<MoReaderCached>"),
                 static_cast<void *>(static_cast<Singleton<MoReaderCached> *>(reader)));
        QSignalSpy rebuilt(db, &Database::databaseRebuilt);
        emit Settings::instance()->brastelPathChanged();
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(rows(db->filterQueryAll("All", "All", "All"), 4).size(), 12);

        // The rebuild's own lines, in their order.
        const QString info = logText(Info);
        // lastIndexOf finds this rebuild's start, so older lines in the log are ignored.
        const qsizetype building = info.lastIndexOf(QStringLiteral("Building database.\r\n"));
        const qsizetype loading =
            info.indexOf(QStringLiteral("Loading tank list file: ")
                             + QDir::toNativeSeparators(
                                 QStringLiteral("scripts/item_defs/vehicles/velmora/list.xml\r\n")),
                         building);
        const qsizetype done = info.indexOf(QStringLiteral("Database rebuilt in: "), building);
        QVERIFY(building >= 0);
        QVERIFY(loading > building);
        QVERIFY(done > loading);
    }

    void rebuildSeconds_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // Milliseconds become seconds with trailing zeros dropped: 1234 gives "1.234", 0 gives
        // "0", 60000 gives "60".
        QTest::newRow("1234 ms") << qint64(1234) << "1.234";
        QTest::newRow("12 ms") << qint64(12) << "0.012";
        QTest::newRow("1 ms") << qint64(1) << "0.001";
        QTest::newRow("0 ms") << qint64(0) << "0";
        QTest::newRow("a minute") << qint64(60000) << "60";
    }

    void rebuildSeconds()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(Database::rebuildSecondsText(ms), text);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
