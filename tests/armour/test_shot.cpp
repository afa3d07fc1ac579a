/*
 * Checks the shell rules and the traced shot of the armour code. A table-driven test feeds single
 * synthetic RawRayHit values straight into evaluate() and compares the angles, effective thickness
 * and ricochet flag; other tests cover carry-over between plates, grazing hits and an empty hit
 * list. expectedTable reads a text table, builds Bullet collision groups from tilted squares,
 * traces each shot through the Physics service and compares every RayResult, then repeats the raw
 * Bullet query to check the marker. Log and Physics live for the whole test case, and each traced
 * test clears the world's objects so the next one starts empty.
 */
#include "armour/collisionmesh.h"
#include "armour/internal/rayresultcallback.h"
#include "armour/physics.h"
#include "armour/shot.h"

#include "core/log.h"

#include "support/servicestack.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <vector>

namespace {

// A square of half-size 4 in the local z = 0 plane, split along (-4, -4)-(4, 4).
const QVector<glm::vec3> SQUARE = {{-4, -4, 0}, {4, -4, 0}, {4, 4, 0}, {-4, 4, 0}};
// Two triangles over the four SQUARE corners, (0,1,2) and (0,2,3), sharing the 0-2 diagonal;
// expectedTable repeats this pattern with an offset of four per plate.
const QVector<quint32> SQUARE_INDICES = {0, 1, 2, 0, 2, 3};

// The product is translate * rotate, so a point is first turned about the x axis through the
// origin and then lifted by z. For example, tiltAboutX(90, 5) takes (0, 4, 0) to (0, 0, 9).
glm::mat4 tiltAboutX(float degrees, float z)
{
    return glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, z)), glm::radians(degrees),
                       glm::vec3(1, 0, 0));
}

// A hit straight down the z axis at height z, 0.05 off the diagonal, on a plate of
// the given thickness whose normal is tilted from +z by degrees about x.
RawRayHit hitDown(const QString &name, int armor, float degrees, float z, quintptr object = 1)
{
    // Every hit travels straight down -z, so the angle to the tilted normal equals the tilt in
    // degrees.
    RawRayHit hit;
    hit.direction = glm::vec3(0, 0, -1);
    // Off the diagonal by 0.05 in y, so the point lies inside one triangle and not on the shared
    // edge.
    hit.hitPoint = glm::vec3(-0.6f, 0.05f, z);
    // The distance a ray fired from z = 20 would have travelled, which matches the (0, 0, -20) end
    // point that the tests pass in.
    hit.distance = 20.0f - z;
    // The normal is +z scaled to length 64 and turned by the tilt. Its w of 0 keeps it a
    // direction, so no translation applies, and it is left at length 64 rather than unit length.
    hit.normal = glm::vec3(tiltAboutX(degrees, 0) * glm::vec4(0, 0, 64, 0));
    hit.material = name;
    hit.armor = armor;
    hit.object = object;
    return hit;
}

// Takes expected as a double so that table values such as 136.733 are not rounded to float before
// the comparison.
void closeTo(float actual, double expected, const char *what)
{
    // The tolerance is relative with a floor of 1e-3: an expected 136.733 allows ±0.1367, while an
    // expected 0 or 0.5 allows ±0.001.
    const double tolerance = 1e-3 * qMax(1.0, qAbs(expected));
    // Written so that a NaN fails too.
    if (!(qAbs(double(actual) - expected) <= tolerance)) {
        QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3")
                             .arg(QLatin1String(what))
                             .arg(actual)
                             .arg(expected)));
    }
}

} // namespace

// The shell rules over plain hits, and the shot through a Bullet world built from
// triangle lists.
class TestShot : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceStack<Log, Physics>> mServices;

private slots:
    // Every Physics::instance() call below relies on this stack existing; resetting it in
    // cleanupTestCase destroys it once all tests have run.
    void initTestCase() { mServices = std::make_unique<ServiceStack<Log, Physics>>(); }
    void cleanupTestCase() { mServices.reset(); }

    // The worked values; the last row is a plate without a registry entry, which
    // would divide by a thickness of 0.
    void workedTable_data()
    {
        // type is the shell type passed as the third field of the shell parameters; deg is the
        // plate tilt, and so the angle between the ray and the normal.
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("caliber");
        QTest::addColumn<float>("normalization");
        QTest::addColumn<int>("armor");
        QTest::addColumn<float>("deg");
        QTest::addColumn<double>("normalized");
        QTest::addColumn<double>("effective");
        QTest::addColumn<bool>("ricochet");
        // Traced: 45 − 2 = 43 degrees, and 100 / cos 43° = 136.733. "within N" expects 0 because a
        // tilt of 1.5 is below the normalisation of 2, and the effective thickness stays at the
        // plate's 100.
        QTest::newRow("plain") << 0 << 88.f << 2.f << 100 << 45.f << 43.0 << 136.733 << false;
        QTest::newRow("within N") << 0 << 88.f << 2.f << 100 << 1.5f << 0.0 << 100.0 << false;
        // The expected values fit a normalisation scaled by 1.4 × caliber / armor once the calibre
        // is at least twice the plate: 60 − 2 × 1.4 × 88 / 40 = 53.84, and 40 / cos 53.84° =
        // 67.79.
        QTest::newRow("two calibres")
            << 0 << 88.f << 2.f << 40 << 60.f << 53.84 << 67.7918 << false;
        QTest::newRow("three calibres")
            << 1 << 88.f << 2.f << 25 << 80.f << 70.144 << 73.6036 << false;
        QTest::newRow("two, ricochet")
            << 0 << 88.f << 2.f << 30 << 80.f << 71.7867 << 95.9828 << true;
        QTest::newRow("plain ricochet")
            << 0 << 88.f << 2.f << 100 << 75.f << 73.0 << 342.030 << true;
        // HEAT has no normalisation, so the angle stays at 85 and 20 / cos 85° = 229.47; it
        // ricochets at 85. HE below it, at 83 degrees, is expected not to.
        QTest::newRow("HEAT") << 3 << 88.f << 0.f << 20 << 85.f << 85.0 << 229.474 << true;
        QTest::newRow("HE") << 2 << 88.f << 2.f << 100 << 85.f << 83.0 << 820.550 << false;
        QTest::newRow("thickness 0") << 0 << 88.f << 0.f << 0 << 40.f << 0.0 << 0.0 << false;
        // The calibre rules at exactly two and three times the plate, and 1 mm either side.
        QTest::newRow("2x - 1 mm") << 0 << 80.f << 2.f << 41 << 60.f << 58.0 << 77.3703 << false;
        // At exactly 2x (80 against 40) the scaled rule already applies, 60 − 2 × 1.4 × 2 = 54.4.
        // At 41 mm it does not, giving the plain 60 − 2 = 58.
        QTest::newRow("2x") << 0 << 80.f << 2.f << 40 << 60.f << 54.4 << 68.714 << false;
        QTest::newRow("2x + 1 mm") << 0 << 80.f << 2.f << 39 << 60.f << 54.2564 << 66.7627 << false;
        QTest::newRow("3x - 1 mm") << 0 << 90.f << 2.f << 31 << 85.f << 76.871 << 136.477 << true;
        // At exactly 3x (90 against 30) the normalised 76.6 does not ricochet. At 31 mm the ratio
        // is below three and 76.871 does, so the three-calibre exemption includes equality.
        QTest::newRow("3x") << 0 << 90.f << 2.f << 30 << 85.f << 76.6 << 129.451 << false;
        QTest::newRow("3x + 1 mm") << 0 << 90.f << 2.f << 29 << 85.f << 76.3103 << 122.537 << false;
        // Normalised angles of exactly 70 and 80 degrees, and one float step either side.
        QTest::newRow("70 - step")
            << 0 << 88.f << 10.000005f << 100 << 80.f << 70.0 << 292.380 << false;
        // All three rows show 70 within tolerance, but only the one whose normalised angle is a
        // hair above 70 ricochets; the ricochet test is strictly greater than 70, and for HEAT
        // strictly greater than 80.
        QTest::newRow("70") << 0 << 88.f << 10.f << 100 << 80.f << 70.0 << 292.380 << false;
        QTest::newRow("70 + step")
            << 0 << 88.f << 9.99999f << 100 << 80.f << 70.0 << 292.380 << true;
        QTest::newRow("HEAT 80 - step")
            << 3 << 88.f << 5.000005f << 100 << 85.f << 80.0 << 575.877 << false;
        QTest::newRow("HEAT 80") << 3 << 88.f << 5.f << 100 << 85.f << 80.0 << 575.877 << false;
        QTest::newRow("HEAT 80 + step")
            << 3 << 88.f << 4.999993f << 100 << 85.f << 80.0 << 575.877 << true;
    }
    void workedTable()
    {
        QFETCH(int, type);
        QFETCH(float, caliber);
        QFETCH(float, normalization);
        QFETCH(int, armor);
        QFETCH(float, deg);
        QFETCH(double, normalized);
        QFETCH(double, effective);
        QFETCH(bool, ricochet);
        // The end point (0, 0, -20) matches the distance hitDown sets for a hit at z = 0.
        const ShotOutcome outcome = evaluate({hitDown(QStringLiteral("hull"), armor, deg, 0)},
                                             {caliber, normalization, type}, glm::vec3(0, 0, -20));
        QCOMPARE(outcome.results.size(), 1);
        const RayResult &r = outcome.results.first();
        closeTo(r.angle, deg, "angle");
        closeTo(r.normalizedAngle, normalized, "normalized");
        closeTo(r.effectiveArmor, effective, "effective");
        QCOMPARE(r.ricochet, ricochet);
        QCOMPARE(r.armor, float(armor));
        // The marker sits 0.04 above the hit along z, back toward where the downward ray came
        // from.
        QCOMPARE(outcome.marker, glm::vec3(-0.6f, 0.05f, 0.04f));
    }

    // After a three-calibre plate nothing ricochets for the rest of the shot; the
    // stored shell type is rewritten only for a shot that hits.
    void ricochetCarriesOver()
    {
        // 88 mm against 25 mm is more than three calibres, which is what exempts the thicker plate
        // behind it.
        const RawRayHit thin = hitDown(QStringLiteral("thin"), 25, 80, 0, 1);
        const RawRayHit thick = hitDown(QStringLiteral("thick"), 100, 80, -2, 2);
        // Shell type 0 with caliber 88 and normalisation 2, in the same field order that
        // workedTable uses.
        ShotOutcome outcome = evaluate({thin, thick}, {88, 2, 0}, glm::vec3(0, 0, -20));
        QCOMPARE(outcome.results.size(), 2);
        // 80 − 2 = 78: the plain normalisation, well above 70, and yet the second plate is not
        // flagged as a ricochet.
        closeTo(outcome.results.at(1).normalizedAngle, 78.0, "normalized");
        QVERIFY(!outcome.results.at(1).ricochet);
        // With hits, shotEnd is the point of the last hit, here the thick plate at z = -2, not the
        // end point passed in.
        QCOMPARE(outcome.shotEnd, glm::vec3(-0.6f, 0.05f, -2));

        // A shot that hits replaces the shell type 7 it was given.
        QCOMPARE(evaluate({thick}, {88, 2, 7}, glm::vec3(0)).shellType, 2);
        // With no hits, the type stays as given, shotEnd falls back to the end point, and the
        // marker takes the value 999 in all three components.
        outcome = evaluate({}, {88, 2, 7}, glm::vec3(1, 2, 3));
        QCOMPARE(outcome.shellType, 7);
        QCOMPARE(outcome.shotEnd, glm::vec3(1, 2, 3));
        QCOMPARE(outcome.marker, glm::vec3(999.0f));
    }

    // A shell skimming along a plate meets it edge on: the plate is as thick as the
    // float range allows, never negative, and the shell glances off as before. Also
    // with a normalisation below zero, which would tip the angle past the right one.
    void grazing_data()
    {
        QTest::addColumn<glm::vec3>("direction");
        QTest::addColumn<float>("normalization");
        QTest::newRow("along x") << glm::vec3(1, 0, 0) << 0.0f;
        QTest::newRow("in plane") << glm::vec3(0.6f, 0.8f, 0) << 0.0f;
        QTest::newRow("barely into") << glm::vec3(0.6f, 0.8f, 1e-8f) << 0.0f;
        QTest::newRow("negative normalisation") << glm::vec3(0.6f, 0.8f, 0.2f) << -30.0f;
    }
    void grazing()
    {
        QFETCH(glm::vec3, direction);
        QFETCH(float, normalization);
        RawRayHit hit;
        // Directions are normalised here because evaluate receives them exactly as set, and the
        // angle checks below assume unit length.
        hit.direction = glm::normalize(direction);
        hit.hitPoint = glm::vec3(0.25f, 0.25f, 0);
        // The cross product of x and y is +z, so every direction in the rows lies in the plate's
        // plane, or nearly so, and meets it at or close to 90 degrees.
        hit.normal = glm::cross(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
        hit.material = QStringLiteral("hull_floor");
        hit.armor = 80;
        // Distance and object keep their defaults; only the geometry, the material and the 80 mm
        // plate matter here.
        const ShotOutcome outcome = evaluate({hit}, {88, normalization, ShellAP}, glm::vec3(0));
        QCOMPARE(outcome.results.size(), 1);
        const RayResult &r = outcome.results.first();
        // cos 90° is zero or a tiny float, so the plain quotient would be infinite or NaN; the
        // test demands a finite value above a million.
        QVERIFY2(std::isfinite(r.effectiveArmor) && r.effectiveArmor > 1e6f,
                 qPrintable(QString::number(r.effectiveArmor)));
        // In the last row the ray is about 78.7 degrees from the normal, and a normalisation of
        // −30 would push it past 90; the result must stay at or below 90.
        QVERIFY(r.normalizedAngle > 70.0f && r.normalizedAngle <= 90.0f);
        QVERIFY(r.ricochet);
    }

    // The shots of the expected-value script through the Bullet world: objects go in
    // last first, so the order comes from the sort, not from Bullet.
    void expectedTable()
    {
        // SHOT_TABLE is supplied by the build as the path of the table file. Lines are split on
        // single spaces with empty fields dropped, and # lines are comments.
        QFile file(QStringLiteral(SHOT_TABLE));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
        std::vector<std::unique_ptr<CollisionGroup>> groups;
        QVector<QVector<glm::vec3>> corners;
        QVector<glm::mat4> placements;
        RayResultsList expected;
        glm::vec3 from(0.0f);
        glm::vec3 to(0.0f);
        QString shotName;
        // Holds caliber, normalisation and type, in that field order, from the most recent "shot"
        // line.
        ShellParamaters shell;
        int shots = 0;
        auto number = [](const QStringList &f, int i) { return f.at(i).toFloat(); };
        auto point = [&](const QStringList &f, int i) {
            return glm::vec3(number(f, i), number(f, i + 1), number(f, i + 2));
        };
        // Line kinds: "shot name type caliber normalisation from(3) to(3)", "object name armor
        // spaced tilt z", "plate tilt z" adding four corners to the last object, "expect …" for
        // one result, and "result end(3) marker(3) storedType" to run the shot.
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (f.isEmpty() || f.first().startsWith(QLatin1Char('#'))) {
                continue;
            }
            const QString kind = f.first();
            if (kind == QLatin1String("shot")) {
                shotName = f.at(1);
                // The type is field 2 but goes third in the braces, matching the caliber,
                // normalisation, type order used in the other tests.
                shell = {number(f, 3), number(f, 4), f.at(2).toInt()};
                from = point(f, 5);
                to = point(f, 8);
                // A new shot drops earlier groups and expectations but not corners or placements.
                // Those are cleared only after "result", so the size check there catches objects
                // placed before a shot line.
                groups.clear();
                expected.clear();
            } else if (kind == QLatin1String("object")) {
                // A placeholder holding only the name, armor and spaced flag until "result", where
                // it is replaced by a group built from the geometry.
                auto group = std::make_unique<CollisionGroup>();
                group->name = f.at(1);
                group->armor = f.at(2).toInt();
                group->spaced = f.at(3).toInt();
                // An object's placement is a tilt and height; each plate's own tilt and height
                // come on top of it in local coordinates.
                placements.append(tiltAboutX(number(f, 4), number(f, 5)));
                corners.append(QVector<glm::vec3>());
                groups.push_back(std::move(group));
            } else if (kind == QLatin1String("plate")) {
                // Corners are stored already in object-local space; the object placement is
                // applied later by buildCollisionGroup.
                const glm::mat4 local = tiltAboutX(number(f, 1), number(f, 2));
                for (const glm::vec3 &v : SQUARE) {
                    corners.last().append(glm::vec3(local * glm::vec4(v, 1.0f)));
                }
            } else if (kind == QLatin1String("expect")) {
                // Fields 1 to 12 in order: material, armor, effective, angle, normalised, free
                // travel, spaced and ricochet as 0/1, hit point x y z, and hit class.
                RayResult r;
                r.material = f.at(1);
                r.armor = number(f, 2);
                r.effectiveArmor = number(f, 3);
                r.angle = number(f, 4);
                r.normalizedAngle = number(f, 5);
                r.freeTravel = number(f, 6);
                r.spaced = f.at(7) == QLatin1String("1");
                r.ricochet = f.at(8) == QLatin1String("1");
                r.hitPoint = point(f, 9);
                r.hitClass = f.at(12).toInt();
                expected.append(r);
            } else if (kind == QLatin1String("result")) {
                // Every object must have received exactly one placement and corner list; a
                // mismatch means the table placed objects outside a shot.
                QVERIFY2(groups.size() == size_t(corners.size()), qPrintable(shotName));
                // Build every group from its corners, four per plate, in table order.
                for (size_t g = 0; g < groups.size(); ++g) {
                    QVector<quint32> indices;
                    // Integer division by four gives the plate count; plate p uses corners p*4 to
                    // p*4+3, so the second plate's triangles are 4,5,6 and 4,6,7.
                    for (quint32 p = 0; p < quint32(corners[g].size()) / 4; ++p) {
                        for (quint32 i : SQUARE_INDICES) {
                            indices.append(p * 4 + i);
                        }
                    }
                    // The built group replaces the placeholder, so the metadata from the object
                    // line is copied across before the move.
                    auto built = buildCollisionGroup(corners[g], indices.constData(),
                                                     indices.size(), placements[g]);
                    built->name = groups[g]->name;
                    built->armor = groups[g]->armor;
                    built->spaced = groups[g]->spaced;
                    groups[g] = std::move(built);
                }
                // Groups are added in reverse so the world holds them last first, and a passing
                // order can only come from the sort.
                for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
                    Physics::instance()->addGroup(**it);
                }
                // Fields 1–3 are the expected shot end, 4–6 the marker and 7 the shell type stored
                // after the shot.
                checkShot(shotName, shell, from, to, expected, point(f, 1), point(f, 4),
                          f.at(7).toInt());
                // QVERIFY and QFAIL inside checkShot return only from checkShot, so the failure is
                // checked here to stop before running further shots.
                if (QTest::currentTestFailed()) {
                    return;
                }
                // Clears the world before the next shot's groups are added; otherwise earlier
                // plates would still be hit.
                Physics::instance()->clearObjects();
                groups.clear();
                corners.clear();
                placements.clear();
                ++shots;
            }
        }
        // Confirms that the whole table was read and no shot was skipped by a parse slip.
        QCOMPARE(shots, 11);
    }

    // A segment without length crosses nothing: a miss, never a NaN direction.
    void zeroLengthMisses()
    {
        // The square in the z = 0 plane; the segment below starts and ends on it at the same
        // off-diagonal point.
        auto group = buildCollisionGroup(SQUARE, SQUARE_INDICES.constData(), SQUARE_INDICES.size(),
                                         glm::mat4(1.0f));
        Physics::instance()->addGroup(*group);
        QSignalSpy spy(Physics::instance(), &Physics::rayHit);
        // A zero-length segment; normalising it would divide by zero, and the test expects an
        // ordinary miss instead.
        Physics::instance()->traceShot(glm::vec3(-0.6f, 0.05f, 0), glm::vec3(-0.6f, 0.05f, 0));
        QCOMPARE(spy.size(), 1);
        // The first argument of the single rayHit emission carries the result list.
        const auto results = spy.at(0).at(0).value<RayResultsList>();
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().material, QStringLiteral("Missed"));
        // Leaves the world empty, as expectedTable does after each shot.
        Physics::instance()->clearObjects();
    }

private:
    // Traces one table shot through Physics, compares every result and the stored state, then
    // repeats the Bullet query by hand to check the callback's parallel arrays and the marker.
    void checkShot(const QString &name, const ShellParamaters &shell, const glm::vec3 &from,
                   const glm::vec3 &to, const RayResultsList &expected, const glm::vec3 &end,
                   const glm::vec3 &marker, int storedType)
    {
        Physics *physics = Physics::instance();
        // Set before the trace so it uses this shot's shell; the stored type is read back
        // afterwards, because a hit rewrites it.
        physics->setShellParamaters(shell);
        QSignalSpy spy(physics, &Physics::rayHit);
        physics->traceShot(from, to);
        // rayHit is expected to have fired exactly once by the time traceShot returns, so the spy
        // is read without waiting.
        QCOMPARE(spy.size(), 1);
        const auto results = spy.at(0).at(0).value<RayResultsList>();
        QVERIFY2(results.size() == expected.size(), qPrintable(name));
        // The list kept by Physics must match the one sent with the signal.
        QCOMPARE(physics->results().size(), results.size());
        for (int i = 0; i < results.size(); ++i) {
            const RayResult &r = results.at(i);
            const RayResult &x = expected.at(i);
            QVERIFY2(r.material == x.material, qPrintable(name + QLatin1Char(' ') + r.material));
            closeTo(r.armor, x.armor, "armor");
            closeTo(r.effectiveArmor, x.effectiveArmor, "effective");
            closeTo(r.angle, x.angle, "angle");
            closeTo(r.normalizedAngle, x.normalizedAngle, "normalized");
            closeTo(r.freeTravel, x.freeTravel, "free travel");
            for (int c = 0; c < 3; ++c) {
                closeTo(r.hitPoint[c], x.hitPoint[c], "hit point");
            }
            QCOMPARE(r.spaced, x.spaced);
            QCOMPARE(r.ricochet, x.ricochet);
            QCOMPARE(r.hitClass, x.hitClass);
            QVERIFY(!r.skipped);
        }
        for (int c = 0; c < 3; ++c) {
            closeTo(physics->shotEnd[c], end[c], "shot end");
        }
        // shotStart is compared exactly, since it is expected to be the from point unchanged.
        QCOMPARE(physics->shotStart, from);
        QCOMPARE(physics->shellParamaters().shellType, storedType);

        // The marker, and the callback's arrays beside Bullet's, through the same query.
        internal::AllResultsRayResultCallback callback(btVector3(from.x, from.y, from.z),
                                                       btVector3(to.x, to.y, to.z));
        // The direction is set to straight down rather than computed from the two points.
        callback.rayDirection = btVector3(0, 0, -1);
        physics->world()->rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
        // triangleIndices and rayDirections must hold one entry per collision object Bullet
        // reported, so the sorted hits can pair them by index.
        QCOMPARE(callback.triangleIndices.size(), callback.m_collisionObjects.size());
        QCOMPARE(callback.rayDirections.size(), callback.m_collisionObjects.size());
        // Sorting by distance from the start and evaluating against to reproduces the marker that
        // traceShot would have computed.
        const ShotOutcome outcome = evaluate(internal::sortedRawHits(callback, from), shell, to);
        for (int c = 0; c < 3; ++c) {
            closeTo(outcome.marker[c], marker[c], "marker");
        }
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestShot)
#include "test_shot.moc"
