/*
 * These tests cover reading turrets and guns from a tank definition and a shared guns file, the
 * chooser that picks the current turret and gun by display name, and the rotation limits and
 * transforms of TankLoader. HAND_DEFINITION is parsed as plain text and, after buildWithWriters
 * runs pack_text on it, in packed form. Both are read against HAND_GUNS. Display names come from
 * HAND_CATALOGUE, compiled with msgfmt into the hand game that init() points brastelPath at.
 * init() also clears the chooser and the loader's window hooks, so no case sees an earlier
 * selection. SpinBoxRecorder stands in for the window and records the ranges setupRotationLimits
 * arms.
 */
#include "tanktestsupport.h"

#include "gamedata/vectortext.h"
#include "gamedata/writerfixtures.h"

#include "tank/turretgun.h"
#include "tank/turretgunchooser.h"

#include <glm/gtc/matrix_transform.hpp>

#include <clocale>

namespace {

// Every field of every turret and gun, for comparing two readings with a readable diff.
QString describe(const QVector<Turret> &turrets)
{
    // Formats any indexable vector, e.g. glm::vec2(-20, 40) as "(-20 40)".
    auto v = [](const auto &vector) {
        QStringList parts;
        for (int i = 0; i < vector.length(); ++i) {
            parts << QString::number(vector[i]);
        }
        return QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    };
    QString text;
    for (const Turret &t : turrets) {
        // The first arg call fills %1 to %10 with strings; each later call replaces the lowest
        // placeholder left, so maxHealth, yawLimits and the gun count land in %11, %12 and %13.
        text += QStringLiteral("%1 '%2' %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13\n")
                    .arg(t.tagName, t.displayName, t.exclusionMask, v(t.camoTiling),
                         v(t.turretPosition), v(t.gunPosition), v(t.hullPosition), t.undamagedModel,
                         t.collisionModel, t.destroyedModel)
                    .arg(t.maxHealth)
                    .arg(v(t.yawLimits))
                    .arg(t.guns.size());
        for (const Gun &g : t.guns) {
            // Nine strings fill %1 to %9; the second call puts extraPitchFront and the mask into
            // %10 and %11.
            text += QStringLiteral("  %1 '%2' %3 %4 %5 %6 %7 %8 %9 %10 %11\n")
                        .arg(g.tagName, g.displayName, g.undamagedModel, g.destroyedModel,
                             g.collisionModel, v(g.turretYawLimits), v(g.camoTiling),
                             v(g.pitchLimits), v(g.extraPitchBack))
                        .arg(v(g.extraPitchFront), g.exclusionMask);
        }
    }
    return text;
}

// Hand-made cases: XML comments among turrets and guns, T1 with its own mask and tiling, G1 with
// an unsupported side sector, SharedGun named by its own text "Shared", T2 with a pitch of "abc"
// and tiling without a mask, and T3, whose catalogue name repeats T1's "Tiger".
const QByteArray HAND_DEFINITION = R"(<hand.xml>
  <camouflage><exclusionMask>root_CM.dds</exclusionMask></camouflage>
  <hull><turretPositions><turret>1 2 3</turret></turretPositions></hull>
  <chassis><Chassis_H><hullPosition>0.5 1 0</hullPosition></Chassis_H></chassis>
  <turrets0>
    <!-- a comment is no turret -->
    <T1>
      <userString>#hand:T1</userString>
      <maxHealth>150</maxHealth>
      <gunPosition>0.25 1.5 2</gunPosition>
      <camouflage><exclusionMask>t1_CM.dds</exclusionMask><tiling>2 2 0.5 0</tiling></camouflage>
      <guns>
        <!-- nor a gun -->
        <G1>
          <models><undamaged>g1.model</undamaged></models>
          <turretYawLimits>-20 40</turretYawLimits>
          <pitchLimits>-10 20</pitchLimits>
          <extraPitchLimits><front>-5 15 20</front><side>1 2 3</side><back>0 5 40</back></extraPitchLimits>
        </G1>
        <SharedGun>Shared<pitchLimits>-3 7</pitchLimits><userString>ignored</userString></SharedGun>
      </guns>
    </T1>
    <T2>
      <userString>#hand:T2</userString>
      <yawLimits>-45 30</yawLimits>
      <guns><G1><turretYawLimits>0 0</turretYawLimits><pitchLimits>abc</pitchLimits>
        <camouflage><tiling>3 3 3 3</tiling></camouflage></G1></guns>
    </T2>
    <T3>
      <userString>#hand:T3</userString>
      <guns><G3><models><undamaged>shared/g3.model</undamaged></models><pitchLimits>5</pitchLimits></G3></guns>
    </T3>
  </turrets0>
</hand.xml>)";

// The shared gun SharedGun refers to, with the limits the turret's copy lacks and a user string
// that gives its display name.
const QByteArray HAND_GUNS =
    "<guns.xml><shared><SharedGun><userString>#hand:Shared</userString>"
    "<turretYawLimits>-15 15</turretYawLimits><pitchLimits>-9 9</pitchLimits>"
    "</SharedGun></shared></guns.xml>";

// The empty msgid is the header that declares UTF-8; T1 and T3 both translate to "Tiger", which is
// what merges them.
const QByteArray HAND_CATALOGUE =
    "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "msgid \"T1\"\nmsgstr \"Tiger\"\n"
    "msgid \"T2\"\nmsgstr \"Panther\"\n"
    "msgid \"T3\"\nmsgstr \"Tiger\"\n"
    "msgid \"G1\"\nmsgstr \"Gun One\"\n"
    "msgid \"G3\"\nmsgstr \"Gun Three\"\n"
    "msgid \"Shared\"\nmsgstr \"Shared Cannon\"\n";

struct SpinBoxRecorder : TankLoaderWindowHooks
{
    QStringList calls;
    void armTurretRotation(double minimum, double maximum) override
    {
        // Adding 0.0 turns a negative zero into positive zero, so a negated 0 prints as "0" and
        // not "-0"; e.g. gun yaw 0 30 is shown as "turret -30 0".
        calls << QStringLiteral("turret %1 %2").arg(minimum + 0.0).arg(maximum + 0.0);
    }
    void armGunRotation(double minimum, double maximum) override
    {
        calls << QStringLiteral("gun %1 %2").arg(minimum + 0.0).arg(maximum + 0.0);
    }
    QWidget *dialogParent() override { return nullptr; }
};

// w = 1 so the matrix's translation is applied as well as its rotation.
glm::vec3 apply(const glm::mat4 &m, const glm::vec3 &p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

bool near(const glm::vec3 &a, const glm::vec3 &b)
{
    // True only when every component differs by less than 1e-5.
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-5f)));
}

} // namespace

class TestTurretGun : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TankServices> mServices;
    QString mHandGame;
    QDomDocument mHandPlain;
    QDomDocument mHandPacked;
    QDomDocument mHandGuns;

    TurretGunChooser *chooser() { return TurretGunChooser::instance(); }

    QVector<Turret> readSample(const QString &nation, const QString &model, bool *packed = nullptr)
    {
        return readTurrets(readGameXml(sampleDefinition(nation, model), packed),
                           readGameXml(sampleGuns(nation)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(SAMPLE + QStringLiteral("/Brastel/Brastel.exe")));
        mServices = std::make_unique<TankServices>();
        mHandGame = mServices->path(QStringLiteral("hand"));
        const QString po = mServices->path(QStringLiteral("hand.po"));
        QVERIFY(writeFile(po, HAND_CATALOGUE));
        QDir().mkpath(mHandGame + QStringLiteral("/res/text/LC_MESSAGES"));
        // The compiled hand.mo must land under the hand game's res/text/LC_MESSAGES, where the
        // #hand: strings of the definition are looked up; msgfmt must exit with 0.
        QCOMPARE(
            QProcess::execute(QStringLiteral("msgfmt"),
                              {QStringLiteral("-o"),
                               mHandGame + QStringLiteral("/res/text/LC_MESSAGES/hand.mo"), po}),
            0);
        // The writer script packs the definition text; its output under "definition" is the packed
        // form that handDefinition reads in its "packed" row.
        const QMap<QString, QByteArray> packed = buildWithWriters(
            {{QStringLiteral("definition"),
              QStringLiteral("pack_text(r'''%1''')").arg(QString::fromUtf8(HAND_DEFINITION))}});
        QVERIFY(packed.contains(QStringLiteral("definition")));
        mHandPacked = PackedXmlReader::parse(packed.value(QStringLiteral("definition")),
                                             QStringLiteral("hand.xml"));
        mHandPlain = PackedXmlReader::parse(HAND_DEFINITION, QStringLiteral("hand.xml"));
        mHandGuns = PackedXmlReader::parse(HAND_GUNS, QStringLiteral("guns.xml"));
    }

    void cleanupTestCase() { mServices.reset(); }

    void init()
    {
        Settings::instance()->brastelPath = mHandGame;
        chooser()->clear();
        TankLoader::instance()->setWindowHooks(nullptr);
    }

    void limitsText()
    {
        // Read alike under a comma-decimal locale, where one is installed.
        for (const char *locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
            // setlocale returns null when a locale is not installed, and that locale is then
            // skipped.
            if (std::setlocale(LC_NUMERIC, locale)) {
                QCOMPARE(parseLimits(QStringLiteral("-10 20")), glm::vec2(-10, 20));
                QCOMPARE(parseLimits(QStringLiteral(" 0.5\t-7.25 ")), glm::vec2(0.5f, -7.25f));
                // A single number, like text that is not a number, reads as the zero vector.
                QCOMPARE(parseLimits(QStringLiteral("5")), glm::vec2(0.0f));
                QCOMPARE(parseLimits(QStringLiteral("abc")), glm::vec2(0.0f));
            }
        }
        // Restored so the later cases parse under the C locale.
        std::setlocale(LC_NUMERIC, "C");
    }

    // Limits, shared guns, extra pitch sectors, tiling, masks and the merge of turrets
    // of one name, from the hand-made definition in both forms.
    void handDefinition_data()
    {
        QTest::addColumn<bool>("packed");
        QTest::newRow("plain") << false;
        QTest::newRow("packed") << true;
    }

    void handDefinition()
    {
        QFETCH(bool, packed);
        // The log only grows, so this case looks only at the warnings appended while its own
        // turrets are read.
        const QString warningsBefore = Log::instance()->text(Warning);
        const QVector<Turret> turrets = readTurrets(packed ? mHandPacked : mHandPlain, mHandGuns);
        const QString warnings = Log::instance()->text(Warning).mid(warningsBefore.size());
        QCOMPARE(warnings.count(QLatin1String("Found an unsupported pitch node: side on gun: G1")),
                 1);

        // The file holds three turrets, but T3's name "Tiger" repeats T1's, so T3 merges into the
        // first.
        QCOMPARE(turrets.size(), 2);
        const Turret &tiger = turrets.at(0);
        QCOMPARE(tiger.tagName, QStringLiteral("T1"));
        QCOMPARE(tiger.displayName, QStringLiteral("Tiger"));
        // T1 gives no yawLimits, so it gets the full circle, -180 to 180.
        QCOMPARE(tiger.yawLimits, glm::vec2(-180.0f, 180.0f));
        // Positions have x negated: turret 1 2 3 becomes -1 2 3, hull 0.5 becomes -0.5 and gun
        // 0.25 becomes -0.25.
        QCOMPARE(tiger.turretPosition, glm::vec3(-1.0f, 2.0f, 3.0f));
        QCOMPARE(tiger.hullPosition, glm::vec3(-0.5f, 1.0f, 0.0f));
        QCOMPARE(tiger.gunPosition, glm::vec3(-0.25f, 1.5f, 2.0f));
        QCOMPARE(tiger.exclusionMask, QStringLiteral("t1_CM.dds"));
        QCOMPARE(tiger.camoTiling, glm::vec4(2.0f, 2.0f, 0.5f, 0.0f));
        QCOMPARE(tiger.maxHealth, 150);
        // T3 repeats Tiger: its gun joins the first turret.
        QCOMPARE(tiger.guns.size(), 3);

        const Gun &g1 = tiger.guns.at(0);
        QCOMPARE(g1.displayName, QStringLiteral("Gun One"));
        QCOMPARE(g1.undamagedModel, QStringLiteral("g1.model"));
        QCOMPARE(g1.turretYawLimits, glm::vec2(-20.0f, 40.0f));
        // Pitch is negated and swapped: the written -10 20 becomes (-20, 10).
        QCOMPARE(g1.pitchLimits, glm::vec2(-20.0f, 10.0f));
        QCOMPARE(g1.extraPitchFront, glm::vec3(-5.0f, 15.0f, 20.0f));
        QCOMPARE(g1.extraPitchBack, glm::vec3(0.0f, 5.0f, 40.0f));
        // G1 has no camouflage of its own, so it takes the definition's root mask and a tiling of
        // all ones.
        QCOMPARE(g1.exclusionMask, QStringLiteral("root_CM.dds"));
        QCOMPARE(g1.camoTiling, glm::vec4(1.0f));

        // A shared gun: name and missing limits from guns.xml, its own limits kept.
        const Gun &shared = tiger.guns.at(1);
        QCOMPARE(shared.displayName, QStringLiteral("Shared Cannon"));
        QCOMPARE(shared.turretYawLimits, glm::vec2(-15.0f, 15.0f));
        // The turret's own pitch -3 7 is kept and flipped to -7 3; the yaw it lacks, -15 15, comes
        // from guns.xml.
        QCOMPARE(shared.pitchLimits, glm::vec2(-7.0f, 3.0f));

        // Only the element's own text makes a gun shared, not that of its children.
        QCOMPARE(tiger.guns.at(2).displayName, QStringLiteral("Gun Three"));
        // G3's pitch "5" is a single number, so it reads as zero.
        QCOMPARE(tiger.guns.at(2).pitchLimits, glm::vec2(0.0f));

        const Turret &panther = turrets.at(1);
        QCOMPARE(panther.displayName, QStringLiteral("Panther"));
        // Turret yaw is kept as written, unlike gun pitch.
        QCOMPARE(panther.yawLimits, glm::vec2(-45.0f, 30.0f));
        QCOMPARE(panther.exclusionMask, QStringLiteral("root_CM.dds"));
        QCOMPARE(panther.guns.size(), 1);
        // Tiling without an own mask is not read.
        QCOMPARE(panther.guns.at(0).camoTiling, glm::vec4(1.0f));
        QCOMPARE(panther.guns.at(0).turretYawLimits, glm::vec2(0.0f));
    }

    void missingCatalogueMergesEveryTurret()
    {
        // With no catalogue, every display name is empty, so all three turrets merge into one and
        // their guns add up: 2 + 1 + 1 = 4.
        Settings::instance()->brastelPath = mServices->path(QStringLiteral("nowhere"));
        const QVector<Turret> turrets = readTurrets(mHandPlain, mHandGuns);
        QCOMPARE(turrets.size(), 1);
        QCOMPARE(turrets.at(0).displayName, QString());
        QCOMPARE(turrets.at(0).guns.size(), 4);
    }

    // Every sample tank reads alike from its own form and from the other one.
    void sampleTanksPlainAndPacked()
    {
        Settings::instance()->brastelPath = SAMPLE + QStringLiteral("/Brastel");
        const QStringList tanks = {"velmora/V01_Sprite",   "velmora/V04_Warden",
                                   "velmora/V07_Bastion",  "velmora/V10_Tempest",
                                   "kastrel/K05_Ironhide", "kastrel/K09_Strider",
                                   "oriande/O06_Falcon",   "oriande/O09_Rampart"};
        QStringList packedNames;
        for (const QString &tank : tanks) {
            const QString nation = tank.section(QLatin1Char('/'), 0, 0);
            bool packed = false;
            // The nation comes from the text before '/' and the model from the text after it;
            // packed reports which form the sample file is in.
            const QDomDocument own =
                readGameXml(sampleDefinition(nation, tank.section(QLatin1Char('/'), 1)), &packed);
            QVERIFY2(!own.documentElement().isNull(), qPrintable(tank));
            if (packed) {
                packedNames << tank;
            }
            const QDomDocument guns = readGameXml(sampleGuns(nation));
            const QString expected = describe(readTurrets(own, guns));
            // Reading asPlain(own) must give the same description, field by field, as reading own.
            QCOMPARE(describe(readTurrets(asPlain(own), guns)), expected);
            // At least one model path must appear, so the comparison is not between two empty
            // readings.
            QVERIFY(expected.contains(QLatin1String(".model")));
        }
        // The samples must include at least one packed file and one plain file, so both forms are
        // exercised.
        QVERIFY(packedNames.contains(QStringLiteral("kastrel/K05_Ironhide")));
        QVERIFY(!packedNames.contains(QStringLiteral("velmora/V04_Warden")));
    }

    void sampleLimits()
    {
        Settings::instance()->brastelPath = SAMPLE + QStringLiteral("/Brastel");
        const QVector<Turret> ironhide =
            readSample(QStringLiteral("kastrel"), QStringLiteral("K05_Ironhide"));
        QCOMPARE(ironhide.size(), 1);
        QCOMPARE(ironhide.at(0).yawLimits, glm::vec2(-45.0f, 30.0f));
        QCOMPARE(ironhide.at(0).guns.at(0).turretYawLimits, glm::vec2(-30.0f, 30.0f));
        QCOMPARE(ironhide.at(0).guns.at(0).pitchLimits, glm::vec2(-20.0f, 10.0f));
        QCOMPARE(ironhide.at(0).guns.at(0).extraPitchFront, glm::vec3(-5.0f, 15.0f, 20.0f));

        const QVector<Turret> bastion =
            readSample(QStringLiteral("velmora"), QStringLiteral("V07_Bastion"));
        QCOMPARE(bastion.size(), 2);
        QCOMPARE(bastion.at(0).yawLimits, glm::vec2(-180.0f, 180.0f));
        QCOMPARE(bastion.at(1).guns.size(), 3);
        const Gun &shared = bastion.at(1).guns.at(1);
        // Its display name comes from the sample guns file, as in the hand-made shared gun.
        QVERIFY(!shared.displayName.isEmpty());
        QCOMPARE(shared.turretYawLimits, glm::vec2(-20.0f, 20.0f));
        QCOMPARE(shared.pitchLimits, glm::vec2(-15.0f, 8.0f));
        // The first turret's gun, offered by the second with its own limits.
        QCOMPARE(bastion.at(1).guns.at(2).displayName, bastion.at(0).guns.at(0).displayName);
        QCOMPARE(bastion.at(1).guns.at(2).pitchLimits, glm::vec2(-18.0f, 6.0f));
    }

    // Limits and positions of NaN and inf read as missing (zero), each with a Warning,
    // so the rotation boxes and the tank's matrices get no NaN.
    void nonFiniteLimitsAndPositions()
    {
        Settings::instance()->brastelPath = SAMPLE + QStringLiteral("/Brastel");
        QFile file(
            QStringLiteral(HULLSCOPE_SOURCE_DIR "/tests/tank/data/v04_warden-limits-nan-inf.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString warningsBefore = Log::instance()->text(Warning);
        const QVector<Turret> turrets =
            readTurrets(PackedXmlReader::parse(file.readAll(), QStringLiteral("v04_warden.xml")),
                        readGameXml(sampleGuns(QStringLiteral("velmora"))));
        const QString warnings = Log::instance()->text(Warning).mid(warningsBefore.size());
        QCOMPARE(turrets.size(), 1);
        const Turret &turret = turrets.at(0);
        QCOMPARE(turret.yawLimits, glm::vec2(0.0f));
        QCOMPARE(turret.gunPosition, glm::vec3(0.0f));
        QCOMPARE(turret.hullPosition, glm::vec3(0.0f));
        QCOMPARE(turret.guns.at(0).turretYawLimits, glm::vec2(0.0f));
        QCOMPARE(turret.guns.at(0).pitchLimits, glm::vec2(0.0f));
        // The log must hold a not-finite warning for each of these vector texts.
        for (const char *text : {"nan inf", "nan nan", "inf -inf", "nan 1e39 -inf", "1e38 nan 0"}) {
            QVERIFY2(warnings.contains(QStringLiteral("Vector text \"%1\": a number is not finite")
                                           .arg(QLatin1String(text))),
                     text);
        }

        // What the loader then hands the rotation boxes: the turret's limits, as the gun
        // has none of its own.
        SpinBoxRecorder boxes;
        // The hooks are set only around this call and removed right after, so the loader keeps no
        // pointer to the local recorder.
        TankLoader::instance()->setWindowHooks(&boxes);
        chooser()->setTurrets(turrets);
        chooser()->currentTurretName = turret.displayName;
        chooser()->currentGunName = turret.guns.at(0).displayName;
        TankLoader::instance()->setupRotationLimits();
        TankLoader::instance()->setWindowHooks(nullptr);
        // The gun has no yaw of its own, so the turret's zero limits are used; adding 0.0 prints
        // both ends as 0.
        QCOMPARE(boxes.calls,
                 (QStringList {QStringLiteral("turret 0 0"), QStringLiteral("gun 0 0")}));
    }

    void chooserLookups()
    {
        chooser()->setTurrets(readTurrets(mHandPlain, mHandGuns));
        // After setTurrets no names are chosen yet, so there is no current turret, and selectGun
        // returns false.
        QVERIFY(chooser()->listSet);
        QVERIFY(!chooser()->currentTurret());
        QVERIFY(!chooser()->selectGun(QStringLiteral("Gun One")));

        // The same gun in two turrets: each turret's own record.
        chooser()->currentGunName = QStringLiteral("Gun One");
        chooser()->currentTurretName = QStringLiteral("Panther");
        // currentGun points into Panther's own guns vector, not to Tiger's record of the same gun.
        QCOMPARE(chooser()->currentGun(), &chooser()->currentTurret()->guns[0]);
        QCOMPARE(chooser()->currentGun()->pitchLimits, glm::vec2(0.0f));
        chooser()->currentTurretName = QStringLiteral("Tiger");
        QCOMPARE(chooser()->currentGun()->pitchLimits, glm::vec2(-20.0f, 10.0f));

        // A gun the current turret lacks is still found in another.
        chooser()->currentTurretName = QStringLiteral("Panther");
        chooser()->currentGunName = QStringLiteral("Gun Three");
        // G3 exists only in Tiger, yet currentGun finds it with Panther chosen; selectGun gives
        // false for it, and true for Gun One, which Panther has.
        QCOMPARE(chooser()->currentGun()->tagName, QStringLiteral("G3"));
        QVERIFY(!chooser()->selectGun(QStringLiteral("Gun Three")));
        QVERIFY(chooser()->selectGun(QStringLiteral("Gun One")));

        // clear() drops the list, the listSet flag and both current records.
        chooser()->clear();
        QVERIFY(!chooser()->listSet);
        QVERIFY(chooser()->turrets.isEmpty());
        QVERIFY(!chooser()->currentTurret());
        QVERIFY(!chooser()->currentGun());
    }

    void rotationLimits()
    {
        SpinBoxRecorder boxes;
        TankLoader *loader = TankLoader::instance();
        chooser()->setTurrets(readTurrets(mHandPlain, mHandGuns));
        chooser()->currentTurretName = QStringLiteral("Tiger");
        chooser()->currentGunName = QStringLiteral("Gun One");
        loader->setupRotationLimits(); // no hooks: nothing happens
        loader->setWindowHooks(&boxes);
        loader->setupRotationLimits();
        // The gun's turret yaw -20 40, shown the other way round.
        QCOMPARE(boxes.calls, QStringList({"turret -40 20", "gun -20 10"}));

        boxes.calls.clear();
        chooser()->currentTurretName = QStringLiteral("Panther");
        loader->setupRotationLimits();
        // A gun yaw of 0 0 falls back to the turret's -45 30.
        QCOMPARE(boxes.calls, QStringList({"turret -30 45", "gun 0 0"}));

        boxes.calls.clear();
        // No gun has this name, so no box is armed.
        chooser()->currentGunName = QStringLiteral("None");
        loader->setupRotationLimits();
        QVERIFY(boxes.calls.isEmpty());
    }

    // A gun traverse that is zero on one side only is still the gun's own; only 0 0
    // hands the turret box the turret's -45 30.
    void gunYawLimits_data()
    {
        QTest::addColumn<QString>("gunYaw");
        QTest::addColumn<QString>("turretBox");
        QTest::newRow("right only") << "0 30"
                                    << "turret -30 0";
        QTest::newRow("left only") << "-30 0"
                                   << "turret 0 30";
        QTest::newRow("none") << "0 0"
                              << "turret -30 45";
    }

    void gunYawLimits()
    {
        QFETCH(QString, gunYaw);
        // One turret, T2 with yaw -45 30, and one gun, G1, with the row's traverse; the catalogue
        // names them Panther and Gun One.
        const QByteArray definition = "<t.xml><turrets0><T2><userString>#hand:T2</userString>"
                                      "<yawLimits>-45 30</yawLimits><guns><G1><turretYawLimits>"
                                      + gunYaw.toLatin1()
                                      + "</turretYawLimits></G1></guns></T2></turrets0></t.xml>";
        chooser()->setTurrets(
            readTurrets(PackedXmlReader::parse(definition, QStringLiteral("t.xml")), mHandGuns));
        chooser()->currentTurretName = QStringLiteral("Panther");
        chooser()->currentGunName = QStringLiteral("Gun One");
        SpinBoxRecorder boxes;
        TankLoader::instance()->setWindowHooks(&boxes);
        TankLoader::instance()->setupRotationLimits();
        TankLoader::instance()->setWindowHooks(nullptr);
        // value(0) gives an empty string when no box was armed, so that case fails the comparison
        // without an index error.
        QTEST(boxes.calls.value(0), "turretBox");
    }

    void rotations()
    {
        TankLoader *loader = TankLoader::instance();
        const glm::vec3 pivot(1.0f, 2.0f, 3.0f);
        // The pivot itself stays fixed under the turret transform.
        loader->setTurretRotation(90.0f);
        QVERIFY(near(apply(loader->turretTransform(pivot), pivot), pivot));
        // A point on the gun axis, one unit ahead of the pivot, turns a quarter about it.
        QVERIFY(near(apply(loader->turretTransform(pivot), pivot + glm::vec3(0, 0, 1)),
                     pivot + glm::vec3(1, 0, 0)));
        loader->setGunRotation(90.0f);
        // At 90 degrees the gun transform turns the point ahead of the pivot on z to the point
        // above it on y.
        QVERIFY(near(apply(loader->gunTransform(pivot), pivot + glm::vec3(0, 0, 1)),
                     pivot + glm::vec3(0, 1, 0)));
        loader->setTankRotation(180.0f);
        // A tank rotation of 180 degrees maps +x to -x.
        QVERIFY(near(apply(loader->tankRotation, glm::vec3(1, 0, 0)), glm::vec3(-1, 0, 0)));
        loader->setTurretRotation(0.0f);
        // A rotation of 0 degrees gives exactly the identity matrix.
        QCOMPARE(loader->turretRotation, glm::mat4(1.0f));
    }
};

// Unlike the extraction test, this one runs under QTEST_GUILESS_MAIN, which creates a
// QCoreApplication and no widgets.
QTEST_GUILESS_MAIN(TestTurretGun)
#include "test_turretgun.moc"
