/*
 * Tests the camera controller, the camera maths and the camera file with Qt Test. Each slot builds
 * a CameraController, drives it through its slots and mouse calls, then checks the signals it
 * emits, the camera's eye, view and projection, and the shared MatrixStack. init creates a fresh
 * MatrixStack before every slot so the controller's projection lands in it. cleanup deletes that
 * stack and clears the file chooser handler, because several slots install handlers that capture
 * their own locals by reference. A FakeClock replaces the controller's time source, so release
 * timing and spin speeds come out as exact numbers.
 */
#include "core/dialogs.h"
#include "core/log.h"
#include "core/savefile.h"
#include "render/camera.h"
#include "render/cameracontroller.h"
#include "render/camerafile.h"
#include "render/matrixstack.h"
#include "render/transformstack.h"

#include "support/fulldisk.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>

// Registers glm::vec3 with Qt's meta-type system, so it can be a QTest data column fetched by
// QFETCH in presets_data and presets.
Q_DECLARE_METATYPE(glm::vec3)

namespace {

// Compares component by component: every absolute difference must be at most eps. For example, (1,
// 2, 3) and (1, 2, 3.00005) pass with the default 1e-4.
bool fuzzyVec(const glm::vec3 &a, const glm::vec3 &b, float eps = 1e-4f)
{
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(eps)));
}

// Formats a vector for QVERIFY2 failure messages, so a failing check shows the actual value.
QString vecText(const glm::vec3 &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x).arg(v.y).arg(v.z);
}

// A clock the test moves by hand.
struct FakeClock
{
    // Milliseconds as the controller sees them; tests advance it by hand between press and
    // release. It starts at 1000, not 0.
    qint64 now = 1000;
    // The returned function captures this, so the FakeClock must outlive any controller given this
    // clock. Each test declares the clock before the controller, so the clock is destroyed last.
    CameraController::Clock clock()
    {
        return [this]() { return now; };
    }
};

} // namespace

// Every slot gets a new MatrixStack from init and loses it in cleanup, so no projection or view
// leaks from one slot into the next.
class TestCamera : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resetGivesDefaultViewAndSignalsInOrder();
    void presets_data();
    void presets();
    void presetKeepsTargetZoomFov();
    void perspectiveConstants();
    void orthographicFollowsFormula();
    void matrixStackDefaultsAndView();
    void zeroHeightGivesFiniteProjection();
    void typeEncodings();

    void orbitWrapsPastHalfTurn();
    void wrapDegrees_data();
    void wrapDegrees();
    void wheelClampsButZoomSlotDoesNot();
    void releaseTiming_data();
    void releaseTiming();
    void autoRotationFollowsDrag();
    void panHonoursInvertAndLock();
    void rollHasNoWrap();
    void pressUsesItsOwnPosition();
    void pressCursors_data();
    void pressCursors();

    void pickPixelStaysInsideFramebuffer_data();
    void pickPixelStaysInsideFramebuffer();
    void backgroundPickReachesFarPlane();

    void cameraFileText();
    void cameraFileRoundTrip_data();
    void cameraFileRoundTrip();
    void malformedCameraFileChangesNothing();
    void missingElementsReadAsZeroAndAreClamped();
    void cancelledChooserDoesNothing();
    void failedSaveIsShown_data();
    void failedSaveIsShown();

    void transformStackPushPop();

private:
    // One temporary folder for the whole class; slots keep apart by file name (view0, view1,
    // broken, partial, cameras).
    QTemporaryDir mDir;
    // Owned here; matrixStackDefaultsAndView deletes it early and sets it to nullptr, which leaves
    // cleanup's delete harmless.
    MatrixStack *mStack = nullptr;
};

void TestCamera::init()
{
    // Created before any controller in the slot, so MatrixStack::instance() returns this object
    // and the controller's projection is written into it, as perspectiveConstants checks.
    mStack = new MatrixStack;
}

void TestCamera::cleanup()
{
    // Handlers capture slot locals such as paths and request lists by reference; clearing the
    // handler keeps a later dialog from calling into a dead frame.
    setFileChooserHandler({});
    delete mStack;
    mStack = nullptr;
}

// resetCamera must emit eight signals in a fixed order with the defaults fov 55, zoom 12, rotation
// (28, -25, 0) and target 0. It must also clear the target and the spin velocity.
void TestCamera::resetGivesDefaultViewAndSignalsInOrder()
{
    CameraController c;
    QStringList order;
    QList<double> values;
    // The inner lambda copies name by value, because the outer call's parameter is gone by the
    // time a signal fires. It captures order and values by reference, and its auto parameter takes
    // each signal's own argument type and converts it to double.
    auto record = [&](const char *name) {
        return [&order, &values, name](auto v) {
            order << QLatin1String(name);
            values << double(v);
        };
    };
    connect(&c, &CameraController::cameraFovChanged, this, record("fov"));
    connect(&c, &CameraController::cameraZoomChanged, this, record("zoom"));
    connect(&c, &CameraController::cameraRotationXChanged, this, record("rotX"));
    connect(&c, &CameraController::cameraRotationYChanged, this, record("rotY"));
    connect(&c, &CameraController::cameraRotationZChanged, this, record("rotZ"));
    connect(&c, &CameraController::cameraPositionXChanged, this, record("posX"));
    connect(&c, &CameraController::cameraPositionYChanged, this, record("posY"));
    connect(&c, &CameraController::cameraPositionZChanged, this, record("posZ"));
    // Sets the aspect before the reset, so the projection is built for a real viewport.
    c.resize(800, 600);
    // A non-default target and spin show that the reset puts both back to zero.
    c.cameraTarget = glm::vec3(3.0f);
    c.spinVelocity = glm::vec3(5.0f);
    c.resetCamera();

    QCOMPARE(order, (QStringList {"fov", "zoom", "rotX", "rotY", "rotZ", "posX", "posY", "posZ"}));
    QCOMPARE(values, (QList<double> {55, 12, 28, -25, 0, 0, 0, 0}));
    // With the target at the origin, the eye must sit exactly zoom = 12 units away.
    QVERIFY(std::abs(glm::length(c.camera.eye) - 12.0f) < 1e-4f);
    QCOMPARE(c.spinVelocity, glm::vec3(0.0f));
    QCOMPARE(c.camera.target, glm::vec3(0.0f));
    QCOMPARE(c.camera.fov, 55.0f);

    // The view takes the eye to the origin and its axes are orthonormal.
    const glm::vec4 eyeInView = c.camera.view * glm::vec4(c.camera.eye, 1.0f);
    QVERIFY2(fuzzyVec(glm::vec3(eyeInView), glm::vec3(0.0f)), qPrintable(vecText(eyeInView)));
    // The product of the transposed axes with the axes is the identity only when right, up and
    // back are unit length and mutually perpendicular.
    const glm::mat3 axes(c.camera.right, c.camera.up, c.camera.back);
    const glm::mat3 gram = glm::transpose(axes) * axes;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(fuzzyVec(gram[i], glm::mat3(1.0f)[i]));
    }
    QVERIFY(fuzzyVec(c.camera.forward, -c.camera.back));
}

void TestCamera::presets_data()
{
    // Each row maps a preset index to its expected rotation and eye. The eye lies 12 units (the
    // reset zoom) from the origin: pitch 90 puts it on +y, yaw 180 on -z.
    QTest::addColumn<int>("index");
    QTest::addColumn<glm::vec3>("rotation");
    QTest::addColumn<glm::vec3>("eye");
    QTest::newRow("Top") << 1 << glm::vec3(90, 0, 0) << glm::vec3(0, 12, 0);
    QTest::newRow("Bottom") << 2 << glm::vec3(-90, 0, 0) << glm::vec3(0, -12, 0);
    QTest::newRow("Left") << 3 << glm::vec3(0, -90, 0) << glm::vec3(12, 0, 0);
    QTest::newRow("Right") << 4 << glm::vec3(0, 90, 0) << glm::vec3(-12, 0, 0);
    QTest::newRow("Front") << 5 << glm::vec3(0, 0, 0) << glm::vec3(0, 0, 12);
    QTest::newRow("Back") << 6 << glm::vec3(0, 180, 0) << glm::vec3(0, 0, -12);
}

void TestCamera::presets()
{
    QFETCH(int, index);
    QFETCH(glm::vec3, rotation);
    QFETCH(glm::vec3, eye);
    CameraController c;
    c.resize(640, 480);
    c.resetCamera();
    QSignalSpy rotY(&c, &CameraController::cameraRotationYChanged);
    // Every preset here changes yaw or pitch away from the reset's -25 yaw, so exactly one
    // rotation-Y signal is expected.
    c.cameraViewChanged(index);
    QCOMPARE(c.cameraRotation, rotation);
    QCOMPARE(rotY.count(), 1);
    QVERIFY2(fuzzyVec(c.camera.eye, eye), qPrintable(vecText(c.camera.eye)));
    // Looking at the target from there.
    const glm::vec4 target = c.camera.view * glm::vec4(0, 0, 0, 1);
    // The origin, seen from the eye, lies straight ahead along the view's -z axis at the zoom
    // distance of 12.
    QVERIFY(fuzzyVec(glm::vec3(target), glm::vec3(0, 0, -12)));
}

void TestCamera::presetKeepsTargetZoomFov()
{
    // A preset only changes the angles. Target, zoom and field of view stay as they were, and no
    // zoom signal is sent.
    CameraController c;
    c.resize(640, 480);
    c.resetCamera();
    c.setcameraPositionX(1.5);
    c.setCameraZoom(20);
    c.setCameraFov(40);
    QSignalSpy zoomSpy(&c, &CameraController::cameraZoomChanged);
    // Preset 6 is Back (yaw 180). With target (1.5, 0, 0) and zoom 20, the eye goes to target +
    // (0, 0, -20).
    c.cameraViewChanged(6);
    QCOMPARE(c.cameraTarget, glm::vec3(1.5f, 0, 0));
    QCOMPARE(c.zoom, 20.0f);
    QCOMPARE(c.fov, 40.0f);
    QCOMPARE(zoomSpy.count(), 0);
    QVERIFY(fuzzyVec(c.camera.eye, glm::vec3(1.5f, 0, -20)));

    // Index 0 is a full reset; unknown indices keep the angles.
    c.cameraViewChanged(7);
    QCOMPARE(c.cameraRotation, glm::vec3(0, 180, 0));
    c.cameraViewChanged(0);
    QCOMPARE(c.cameraRotation, glm::vec3(28, -25, 0));
    QCOMPARE(c.cameraTarget, glm::vec3(0.0f));
    QCOMPARE(c.zoom, 12.0f);
}

void TestCamera::perspectiveConstants()
{
    // Checks the perspective projection against the standard column-major layout, with fov 55,
    // aspect 800/400 = 2, near 0.1 and far 400.
    CameraController c;
    c.resize(800, 400);
    c.resetCamera();
    const glm::mat4 &p = c.camera.projection;
    // f is the cotangent of half the vertical field of view. Dividing f by the aspect of 2 gives
    // the horizontal scale in p[0][0].
    const float f = 1.0f / std::tan(glm::radians(55.0f) / 2.0f);
    QVERIFY(qFuzzyCompare(p[1][1], f));
    QVERIFY(qFuzzyCompare(p[0][0], f / 2.0f));
    QVERIFY(qFuzzyCompare(p[2][2], -(400.0f + 0.1f) / (400.0f - 0.1f)));
    QVERIFY(qFuzzyCompare(p[3][2], -2.0f * 400.0f * 0.1f / (400.0f - 0.1f)));
    QCOMPARE(p[2][3], -1.0f);
    QCOMPARE(p[3][3], 0.0f);
    // The controller also writes its projection into the shared stack created in init.
    QCOMPARE(mStack->projection, p);
}

void TestCamera::orthographicFollowsFormula()
{
    CameraController c;
    c.resize(800, 400);
    c.resetCamera();
    // Selector index 1 selects the orthographic kind.
    c.cameraTypeChanged(1);
    QCOMPARE(c.camera.type, int(Camera::TypeOrthographic));
    const glm::mat4 &p = c.camera.projection;
    // s = zoom / aspect = 6: half-width 400 * 6 * 0.002, half-height 200 * 6 * 0.002.
    QVERIFY(qFuzzyCompare(p[0][0], 1.0f / 4.8f));
    QVERIFY(qFuzzyCompare(p[1][1], 1.0f / 2.4f));
    QVERIFY(p[1][1] > 0.0f); // upright, not mirrored
    // In the standard orthographic form, -2/(far - near) = -0.001 gives a depth span of 2000. A
    // zero p[3][2] means that span is centred on zero, running from -1000 to 1000.
    QCOMPARE(p[2][2], -0.001f);
    QCOMPARE(p[3][2], 0.0f);
    // A zero x translation means the horizontal bounds are symmetric about the view axis.
    QCOMPARE(p[3][0], 0.0f);
    QCOMPARE(p[3][3], 1.0f);
    QCOMPARE(mStack->projection, p);

    // Unknown selector indices keep the kind.
    c.cameraTypeChanged(5);
    QCOMPARE(c.camera.type, int(Camera::TypeOrthographic));
    c.cameraTypeChanged(0);
    QCOMPARE(c.camera.type, int(Camera::TypePerspective));
    // The -1 in p[2][3] is the perspective divide, present only in the perspective form.
    QCOMPARE(c.camera.projection[2][3], -1.0f);
}

void TestCamera::matrixStackDefaultsAndView()
{
    // instance() reports the stack created in init, the one live MatrixStack.
    QCOMPARE(MatrixStack::instance(), mStack);
    const glm::mat4 bias = mStack->depthBias;
    // The depth bias maps clip coordinates from -1..1 into 0..1: x -1 becomes 0, y 1 stays 1, z 0
    // becomes 0.5.
    const glm::vec4 mapped = bias * glm::vec4(-1, 1, 0, 1);
    QCOMPARE(mapped, glm::vec4(0, 1, 0.5f, 1));
    QCOMPARE(bias[3], glm::vec4(0.5f, 0.5f, 0.5f, 1));
    QCOMPARE(mStack->lightView, glm::mat4(1.0f));

    Camera camera;
    camera.distance = 5.0f;
    camera.setRotation(glm::vec3(30, 40, 0));
    // Non-default projection and stack contents show what setView overwrites.
    mStack->projection = glm::mat4(2.0f);
    mStack->stack = {glm::mat4(3.0f), glm::mat4(4.0f)};
    mStack->setView(camera);
    QCOMPARE(mStack->view, camera.view);
    // setView replaces the whole stack with one matrix, here equal to the projection set just
    // before.
    QCOMPARE(mStack->stack, QVector<glm::mat4> {glm::mat4(2.0f)});
    // A pure rotation is its own normal matrix.
    for (int i = 0; i < 3; ++i) {
        // For a pure rotation the inverse transpose equals the matrix itself. The translation of
        // the view does not enter its upper 3 x 3, so the normal matrix must match that block.
        QVERIFY(fuzzyVec(mStack->normalMatrix[i], glm::mat3(camera.view)[i]));
    }

    delete mStack;
    mStack = nullptr;
    // Deleting the stack clears the instance, so later calls don't reach a deleted object.
    QCOMPARE(MatrixStack::instance(), nullptr);
}

void TestCamera::zeroHeightGivesFiniteProjection()
{
    CameraController c;
    // Before any resize the aspect defaults to 1, so the projection is built without dividing by a
    // zero height.
    c.resetCamera(); // before the first resize
    QCOMPARE(c.camera.aspect, 1.0f);
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            QVERIFY2(std::isfinite(c.camera.projection[col][row]),
                     qPrintable(QStringLiteral("[%1][%2]").arg(col).arg(row)));
        }
    }
    // A height of 0 keeps the aspect at 1 instead of dividing 300 by 0.
    c.resize(300, 0);
    QCOMPARE(c.camera.aspect, 1.0f);
    QVERIFY(std::isfinite(c.camera.projection[0][0]));
}

void TestCamera::typeEncodings()
{
    // Selector indices 0 and 1 map to the two kinds; any other index, negative included, gives an
    // empty optional, which callers treat as "keep the current kind".
    QCOMPARE(cameraTypeFromSelectorIndex(0), std::optional<int>(Camera::TypePerspective));
    QCOMPARE(cameraTypeFromSelectorIndex(1), std::optional<int>(Camera::TypeOrthographic));
    QVERIFY(!cameraTypeFromSelectorIndex(2));
    QVERIFY(!cameraTypeFromSelectorIndex(-1));
    QCOMPARE(cameraSelectorIndexFromType(Camera::TypePerspective), 0);
    QCOMPARE(cameraSelectorIndexFromType(Camera::TypeOrthographic), 1);
    QCOMPARE(Camera().type, int(Camera::TypePerspective));
}

void TestCamera::orbitWrapsPastHalfTurn()
{
    FakeClock clock;
    // Under this clock only the drag distance matters here, not the time.
    CameraController c(clock.clock());
    c.cameraRotation = glm::vec3(10, 178, 0);
    QSignalSpy rotY(&c, &CameraController::cameraRotationYChanged);
    c.mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier, false);
    // Ten pixels of horizontal drag turn the yaw by 3 degrees (0.3 per pixel). 178 + 3 = 181 wraps
    // to -179.
    c.mouseMove(QPointF(110, 100), Qt::LeftButton); // +3 degrees
    QVERIFY(std::abs(c.cameraRotation.y - -179.0f) < 1e-4f);
    QCOMPARE(c.cameraRotation.x, 10.0f);
    QCOMPARE(rotY.count(), 1);
    QVERIFY(std::abs(rotY.at(0).at(0).toDouble() - -179.0) < 1e-4);
    // The drag accumulator keeps the unwrapped +3 degrees, the amount the release later turns into
    // spin.
    QVERIFY(std::abs(c.dragAccumulator.y - 3.0f) < 1e-4f);
}

void TestCamera::wrapDegrees_data()
{
    // Angles wrap into [-180, 180] with both ends kept as they are: 190 becomes -170, -190 becomes
    // 170, and 725 loses two full turns to become 5.
    QTest::addColumn<float>("in");
    QTest::addColumn<float>("out");
    QTest::newRow("inside") << 45.0f << 45.0f;
    QTest::newRow("180 stays") << 180.0f << 180.0f;
    QTest::newRow("-180 stays") << -180.0f << -180.0f;
    QTest::newRow("181") << 181.0f << -179.0f;
    QTest::newRow("190") << 190.0f << -170.0f;
    QTest::newRow("-190") << -190.0f << 170.0f;
    QTest::newRow("two turns") << 725.0f << 5.0f;
}

void TestCamera::wrapDegrees()
{
    QFETCH(float, in);
    QFETCH(float, out);
    // The global scope is named because this slot, also called wrapDegrees, hides the free
    // function.
    QVERIFY2(std::abs(::wrapDegrees(in) - out) < 1e-3f,
             qPrintable(QString::number(::wrapDegrees(in))));
}

void TestCamera::wheelClampsButZoomSlotDoesNot()
{
    CameraController c;
    c.resize(640, 480);
    c.resetCamera();
    QSignalSpy zoomSpy(&c, &CameraController::cameraZoomChanged);
    // Each notch of 120 zooms in; twenty notches from 12 reach the lower clamp of 1, and the eye
    // follows to distance 1.
    for (int i = 0; i < 20; ++i) {
        c.wheel(120);
    }
    QCOMPARE(c.zoom, 1.0f);
    QCOMPARE(zoomSpy.last().at(0).toInt(), 1);
    QVERIFY(std::abs(glm::length(c.camera.eye) - 1.0f) < 1e-4f);
    // Sixty notches outward stop at the upper clamp of 50.
    for (int i = 0; i < 60; ++i) {
        c.wheel(-120);
    }
    QCOMPARE(c.zoom, 50.0f);
    // A zero delta leaves the zoom unchanged.
    c.wheel(0);
    QCOMPARE(c.zoom, 50.0f);

    // The zoom slot takes values the wheel would clamp: 0 and 70 are stored, and the camera
    // distance follows.
    c.setCameraZoom(0);
    QCOMPARE(c.zoom, 0.0f);
    c.setCameraZoom(70);
    QCOMPARE(c.zoom, 70.0f);
    QCOMPARE(c.camera.distance, 70.0f);
    QCOMPARE(zoomSpy.last().at(0).toInt(), 70);
}

void TestCamera::releaseTiming_data()
{
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<float>("velocityY");
    // 30 px right is 9 degrees.
    QTest::newRow("0 ms counts as 1") << 0 << 9000.0f;
    QTest::newRow("1 ms") << 1 << 9000.0f;
    QTest::newRow("2 ms") << 2 << 4500.0f;
    QTest::newRow("500 ms") << 500 << 18.0f;
}

void TestCamera::releaseTiming()
{
    QFETCH(int, durationMs);
    QFETCH(float, velocityY);
    FakeClock clock;
    CameraController c(clock.clock());
    c.mousePress(QPointF(0, 0), Qt::LeftButton, Qt::NoModifier, false);
    c.mouseMove(QPointF(30, 0), Qt::LeftButton);
    // Time passes only between the move and the release, so the whole duration counts toward the
    // speed.
    clock.now += durationMs;
    QCOMPARE(c.mouseRelease(false), NavigationCursor::Idle);
    // The tolerance is relative, so 9000 and 18 get the same share of slack.
    QVERIFY2(std::abs(c.spinVelocity.y - velocityY) < velocityY * 1e-5f,
             qPrintable(QString::number(c.spinVelocity.y)));
}

void TestCamera::autoRotationFollowsDrag()
{
    FakeClock clock;
    CameraController c(clock.clock());
    c.resize(640, 480);
    c.resetCamera();

    // No drag since the press: nothing moves.
    c.mousePress(QPointF(0, 0), Qt::LeftButton, Qt::NoModifier, false);
    clock.now += 100;
    c.mouseRelease(false);
    c.autoRotate(1000.0);
    QCOMPARE(c.cameraRotation.y, -25.0f);

    // 300 px (90 degrees) in 500 ms: 180 degrees per second of drag, 180/7 of spin.
    c.mousePress(QPointF(0, 0), Qt::LeftButton, Qt::NoModifier, false);
    c.mouseMove(QPointF(300, 0), Qt::LeftButton);
    // 300 px is 90 degrees; 90 degrees in 500 ms is 180 per second.
    clock.now += 500;
    c.mouseRelease(false);
    QVERIFY(std::abs(c.spinVelocity.y - 180.0f) < 1e-3f);
    // Set directly, with no signal, so the spin below starts from 0.
    c.cameraRotation.y = 0.0f;
    QSignalSpy rotY(&c, &CameraController::cameraRotationYChanged);
    // With a spin of 180, an argument of 7000 turns the yaw by 180 degrees and 7000/18 by 10
    // degrees. The argument is therefore scaled so that 7000 applies one second of spin.
    c.autoRotate(7000.0);
    QVERIFY(std::abs(c.cameraRotation.y - 180.0f) < 1e-3f);
    c.autoRotate(7000.0 / 18.0); // +10 degrees: 190 wraps
    QVERIFY(std::abs(c.cameraRotation.y - -170.0f) < 1e-3f);
    // Each auto-rotation step emits one rotation-Y signal.
    QCOMPARE(rotY.count(), 2);
    // The camera turned with it.
    Camera expected = c.camera;
    // Rebuilding a camera from the new angles must give the same eye, so autoRotate also moved the
    // camera itself.
    expected.setRotation(c.cameraRotation);
    QCOMPARE(c.camera.eye, expected.eye);
}

void TestCamera::panHonoursInvertAndLock()
{
    for (bool inverted : {false, true}) {
        CameraController c;
        c.resize(640, 480);
        c.resetCamera();
        // Inversion flips the pan direction: normally the target moves against the camera's right
        // axis, inverted with it.
        c.setMouseInverted(inverted, false);
        const glm::vec3 right = c.camera.right;
        QSignalSpy posX(&c, &CameraController::cameraPositionXChanged);
        QCOMPARE(*c.mousePress(QPointF(100, 100), Qt::RightButton, Qt::NoModifier, false).cursor,
                 NavigationCursor::Pan);
        // 150 px of drag moves the target one world unit.
        c.mouseMove(QPointF(250, 100), Qt::RightButton); // 150 px: one unit
        const glm::vec3 expected = right * (inverted ? 1.0f : -1.0f);
        QVERIFY2(fuzzyVec(c.cameraTarget, expected), qPrintable(vecText(c.cameraTarget)));
        QCOMPARE(c.camera.target, c.cameraTarget);
        QCOMPARE(posX.count(), 1);
        // The lock stays set for the whole pan and clears on release.
        QVERIFY(c.panLock);

        // The dock's echo during the pan is ignored.
        c.setcameraPositionX(42.0);
        QCOMPARE(c.cameraTarget, expected);
        c.mouseRelease(false);
        QVERIFY(!c.panLock);
        // After the release the same value is applied to both the stored target and the camera.
        c.setcameraPositionX(42.0);
        QCOMPARE(c.cameraTarget.x, 42.0f);
        QCOMPARE(c.camera.target.x, 42.0f);
    }
}

void TestCamera::rollHasNoWrap()
{
    CameraController c;
    // Roll starts near the -180 end to show it is not wrapped.
    c.cameraRotation.z = -175.0f;
    QSignalSpy rotZ(&c, &CameraController::cameraRotationZChanged);
    QSignalSpy rotX(&c, &CameraController::cameraRotationXChanged);
    c.mousePress(QPointF(0, 0), Qt::MiddleButton, Qt::NoModifier, false);
    // Middle drag of 130 px downward changes only the roll, by -10 degrees: -175 becomes -185,
    // with no pitch signal.
    c.mouseMove(QPointF(0, 130), Qt::MiddleButton);
    QVERIFY(std::abs(c.cameraRotation.z - -185.0f) < 1e-4f);
    QCOMPARE(rotZ.count(), 1);
    QCOMPARE(rotX.count(), 0);

    // Two buttons at once do nothing, but the position is still taken.
    c.mouseMove(QPointF(50, 50), Qt::LeftButton | Qt::RightButton);
    QCOMPARE(c.lastMouseX, 50.0);
    QCOMPARE(rotZ.count(), 1);
}

void TestCamera::pressUsesItsOwnPosition()
{
    CameraController c;
    // Moves to another point first, to show the press records its own position.
    c.mouseMove(QPointF(10, 10), Qt::NoButton);
    const PressResult ray =
        c.mousePress(QPointF(300, 200), Qt::LeftButton, Qt::ControlModifier, true);
    QVERIFY(ray.castArmourRay);
    QVERIFY(!ray.cursor);
    QCOMPARE(c.lastMouseX, 300.0);
    QCOMPARE(c.lastMouseY, 200.0);

    // The first drag delta is measured from the press.
    c.mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier, false);
    // The delta is 10 px from the press point, not from (300, 200), so 3 degrees.
    c.mouseMove(QPointF(110, 100), Qt::LeftButton);
    QVERIFY(std::abs(c.dragAccumulator.y - 3.0f) < 1e-4f);
}

void TestCamera::pressCursors_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("armour");
    // Each row gives buttons and modifiers, whether armour is on, the expected cursor (-1 when the
    // press returns none) and whether an armour ray is requested. A ray needs Ctrl, the left
    // button alone and armour on; Ctrl+Shift falls back to orbit.
    QTest::addColumn<int>("cursor"); // -1: unchanged
    QTest::addColumn<bool>("ray");
    QTest::newRow("right") << int(Qt::RightButton) << 0 << false << int(NavigationCursor::Pan)
                           << false;
    QTest::newRow("left") << int(Qt::LeftButton) << 0 << false << int(NavigationCursor::Orbit)
                          << false;
    QTest::newRow("middle") << int(Qt::MiddleButton) << 0 << false << int(NavigationCursor::Roll)
                            << false;
    QTest::newRow("two buttons") << int(Qt::LeftButton | Qt::RightButton) << 0 << false << -1
                                 << false;
    QTest::newRow("ctrl left, armour")
        << int(Qt::LeftButton) << int(Qt::ControlModifier) << true << -1 << true;
    QTest::newRow("ctrl left, no armour")
        << int(Qt::LeftButton) << int(Qt::ControlModifier) << false << -1 << false;
    QTest::newRow("ctrl right, armour")
        << int(Qt::RightButton) << int(Qt::ControlModifier) << true << -1 << false;
    QTest::newRow("ctrl+shift left")
        << int(Qt::LeftButton) << int(Qt::ControlModifier | Qt::ShiftModifier) << true
        << int(NavigationCursor::Orbit) << false;
}

void TestCamera::pressCursors()
{
    QFETCH(int, buttons);
    QFETCH(int, modifiers);
    QFETCH(bool, armour);
    QFETCH(int, cursor);
    QFETCH(bool, ray);
    CameraController c;
    c.spinVelocity = glm::vec3(1.0f);
    const PressResult r = c.mousePress(QPointF(1, 2), Qt::MouseButtons(buttons),
                                       Qt::KeyboardModifiers(modifiers), armour);
    QCOMPARE(r.castArmourRay, ray);
    QCOMPARE(r.cursor ? int(*r.cursor) : -1, cursor);
    // Every press, whatever its buttons, stops any spin in progress.
    QCOMPARE(c.spinVelocity, glm::vec3(0.0f));
    // The release cursor depends only on the armour flag passed in: Armour when set, otherwise
    // Idle.
    QCOMPARE(c.mouseRelease(armour), armour ? NavigationCursor::Armour : NavigationCursor::Idle);
}

void TestCamera::pickPixelStaysInsideFramebuffer_data()
{
    // For a 200 x 100 framebuffer the rows fit column = x and row = height - y, each clamped into
    // range. y 0 gives 100, clamped to 99; y 99.5 gives 0; x 200 gives 199; x -5 and y 130 clamp
    // to 0.
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("px");
    QTest::addColumn<int>("py");
    QTest::newRow("top row") << 10.0 << 0.0 << 10 << 99;
    QTest::newRow("bottom row") << 10.0 << 99.5 << 10 << 0;
    QTest::newRow("middle") << 50.0 << 50.0 << 50 << 50;
    QTest::newRow("past right") << 200.0 << 50.0 << 199 << 50;
    QTest::newRow("outside left/below") << -5.0 << 130.0 << 0 << 0;
}

void TestCamera::pickPixelStaysInsideFramebuffer()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, px);
    QFETCH(int, py);
    QCOMPARE(depthPixelForPick(x, y, 200, 100), glm::ivec2(px, py));
}

void TestCamera::backgroundPickReachesFarPlane()
{
    CameraController c;
    c.resize(400, 300);
    c.resetCamera();
    // A depth of 1.0 at the viewport centre gives a ray from the eye straight along forward,
    // ending 1000 units away.
    const CameraRay centre = cameraRayThrough(c.camera, 200, 150, 400, 300, 1.0f);
    QCOMPARE(centre.from, c.camera.eye);
    const glm::vec3 dir = glm::normalize(centre.to - centre.from);
    QVERIFY(fuzzyVec(dir, c.camera.forward));
    QVERIFY(std::abs(glm::length(centre.to - centre.from) - 1000.0f) < 1e-2f);

    // A corner ray lands on the far plane point under the cursor.
    const CameraRay corner = cameraRayThrough(c.camera, 0, 0, 400, 300, 1.0f);
    // The expected corner direction comes from unprojecting clip point (-1, 1, 1), the far-plane
    // top-left corner, through the inverse of projection times view.
    const glm::vec4 farPoint =
        glm::inverse(c.camera.projection * c.camera.view) * glm::vec4(-1, 1, 1, 1);
    // Dividing by w turns the homogeneous point into a world position.
    const glm::vec3 expectedDir = glm::normalize(glm::vec3(farPoint / farPoint.w) - c.camera.eye);
    QVERIFY(fuzzyVec(glm::normalize(corner.to - corner.from), expectedDir));
    QVERIFY(std::isfinite(corner.to.x));
}

void TestCamera::cameraFileText()
{
    CameraFile file;
    file.target = glm::vec3(0.1f, 0, -2.5f);
    file.rotation = glm::vec3(28.5f, -25, 0);
    file.fov = 55;
    file.zoom = 12;
    file.type = 1;
    const QString text = writeCameraFile(file);
    // Writes one element per line with a one-space indent and space-separated vector parts.
    // Numbers appear in their shortest form, so 55.0 is written as 55.
    QCOMPARE(text, QStringLiteral("<Camera>\n"
                                  " <Target>0.1 0 -2.5</Target>\n"
                                  " <Rotation>28.5 -25 0</Rotation>\n"
                                  " <Fov>55</Fov>\n"
                                  " <Zoom>12</Zoom>\n"
                                  " <Type>1</Type>\n"
                                  "</Camera>\n"));

    QCOMPARE(parseCameraVector(QStringLiteral("1 2 3")), glm::vec3(1, 2, 3));
    QCOMPARE(parseCameraVector(QStringLiteral(" 1\t2  3 ")), glm::vec3(1, 2, 3));
    // The parser needs exactly three numbers, separated by any whitespace. A missing part, a
    // non-number or a comma decimal gives the zero vector.
    QCOMPARE(parseCameraVector(QStringLiteral("1 2")), glm::vec3(0));
    QCOMPARE(parseCameraVector(QStringLiteral("1 x 3")), glm::vec3(0));
    QCOMPARE(parseCameraVector(QStringLiteral("1,5 2 3")), glm::vec3(0));
}

void TestCamera::cameraFileRoundTrip_data()
{
    QTest::addColumn<int>("typeIndex");
    QTest::newRow("perspective") << 0;
    QTest::newRow("orthographic") << 1;
}

void TestCamera::cameraFileRoundTrip()
{
    QFETCH(int, typeIndex);
    // A separate file per row, so the perspective and orthographic runs don't share a path.
    const QString path = mDir.filePath(QStringLiteral("view%1.Camera").arg(typeIndex));
    QList<FileChooserRequest> requests;
    // The handler records every request and answers both the save and the open with the same path.
    setFileChooserHandler([&](const FileChooserRequest &r) {
        requests << r;
        return path;
    });

    CameraController saver;
    saver.resize(640, 480);
    saver.resetCamera();
    saver.cameraTypeChanged(typeIndex);
    // Every saved field gets a non-default value, so the round trip can tell a loaded value from a
    // default.
    saver.setcameraPositionX(0.1);
    saver.setcameraPositionZ(-3.0);
    saver.setcameraRotationX(28.5);
    saver.setCameraFov(40);
    saver.setCameraZoom(17);
    saver.saveCameraView();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, FileChooserKind::SaveFile);
    QCOMPARE(requests[0].caption, QStringLiteral("Save Camera File"));
    // The save dialog opens with no starting folder and filters on the .Camera suffix.
    QCOMPARE(requests[0].dir, QString());
    QCOMPARE(requests[0].filter, QStringLiteral("Camera (*.Camera)"));

    CameraController loader;
    loader.resize(640, 480);
    loader.resetCamera();
    QSignalSpy loaded(&loader, &CameraController::cameraFileLoaded);
    QSignalSpy fovSpy(&loader, &CameraController::cameraFovChanged);
    QSignalSpy posZ(&loader, &CameraController::cameraPositionZChanged);
    loader.loadCameraView();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[1].kind, FileChooserKind::OpenFile);
    QCOMPARE(requests[1].caption, QStringLiteral("Open Camera File"));

    // Yaw and roll keep their reset values of -25 and 0, because only pitch was changed before
    // saving.
    QCOMPARE(loader.cameraRotation, glm::vec3(28.5f, -25, 0));
    QCOMPARE(loader.cameraTarget, glm::vec3(0.1f, 0, -3));
    QCOMPARE(loader.fov, 40.0f);
    QCOMPARE(loader.zoom, 17.0f);
    QCOMPARE(loader.camera.type, saver.camera.type);
    QVERIFY(fuzzyVec(loader.camera.eye, saver.camera.eye));
    // Type, fov and zoom together must rebuild the same projection bit for bit.
    QCOMPARE(loader.camera.projection, saver.camera.projection);
    QCOMPARE(loaded.count(), 1);
    // The loaded signal carries the camera type as a selector index.
    QCOMPARE(loaded.at(0).at(0).toInt(), typeIndex);
    QCOMPARE(fovSpy.at(0).at(0).toInt(), 40);
    QCOMPARE(posZ.at(0).at(0).toDouble(), -3.0);
}

void TestCamera::malformedCameraFileChangesNothing()
{
    const QString path = mDir.filePath(QStringLiteral("broken.Camera"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The XML stops mid-element, so parsing fails.
    out.write("<Camera><Target>1 2 3</Target><Fov>30");
    out.close();
    setFileChooserHandler([&](const FileChooserRequest &) { return path; });

    CameraController c;
    c.resize(640, 480);
    c.resetCamera();
    const glm::mat4 view = c.camera.view;
    QSignalSpy loaded(&c, &CameraController::cameraFileLoaded);
    QSignalSpy fovSpy(&c, &CameraController::cameraFovChanged);
    c.loadCameraView();
    // A file that fails to parse leaves the view, fov and signals untouched.
    QCOMPARE(c.camera.view, view);
    QCOMPARE(c.fov, 55.0f);
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(fovSpy.count(), 0);
    // Empty input is also rejected, not read as a camera with zero values.
    QVERIFY(!readCameraFile(QByteArray()));
}

void TestCamera::missingElementsReadAsZeroAndAreClamped()
{
    // An empty Camera element parses. Every missing element reads as zero, and type 0 is
    // perspective.
    const std::optional<CameraFile> empty = readCameraFile("<Camera/>");
    QVERIFY(empty);
    QCOMPARE(empty->target, glm::vec3(0));
    QCOMPARE(empty->fov, 0.0f);
    QCOMPARE(empty->zoom, 0.0f);
    QCOMPARE(empty->type, 0);

    const QString path = mDir.filePath(QStringLiteral("partial.Camera"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The rotation has two numbers and so reads as zero; target and zoom are missing, and a fov of
    // 200 is out of range.
    out.write("<Camera><Rotation>10 20</Rotation><Fov>200</Fov><Type>1</Type></Camera>");
    out.close();
    setFileChooserHandler([&](const FileChooserRequest &) { return path; });

    CameraController c;
    c.resize(640, 480);
    c.resetCamera();
    c.setcameraPositionX(5.0);
    c.loadCameraView();
    // A loaded file replaces every field, so the target of 5 set before the load becomes 0.
    QCOMPARE(c.cameraRotation, glm::vec3(0));
    QCOMPARE(c.cameraTarget, glm::vec3(0));
    // No zoom and an absurd field of view would give an infinite projection.
    QCOMPARE(c.zoom, 1.0f);
    // The field of view is clamped to at most 90 degrees and the zoom to at least 1.
    QCOMPARE(c.fov, 90.0f);
    QCOMPARE(c.camera.type, int(Camera::TypeOrthographic));
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            QVERIFY(std::isfinite(c.camera.projection[col][row]));
        }
    }
}

void TestCamera::cancelledChooserDoesNothing()
{
    int asked = 0;
    setFileChooserHandler([&](const FileChooserRequest &) {
        ++asked;
        // An empty path means the chooser was cancelled: save writes nothing and load changes
        // nothing.
        return QString();
    });
    CameraController c;
    c.resetCamera();
    QSignalSpy loaded(&c, &CameraController::cameraFileLoaded);
    c.saveCameraView();
    c.loadCameraView();
    QCOMPARE(asked, 2);
    QCOMPARE(loaded.count(), 0);
    // Still the reset rotation, so the load did not run.
    QCOMPARE(c.cameraRotation, glm::vec3(28, -25, 0));
}

void TestCamera::failedSaveIsShown_data()
{
    QTest::addColumn<bool>("full"); // else a folder stands where the file should go
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    // When a folder stands at the path, the open fails; when the disk is full, the write fails.
    QTest::newRow("not opened") << false << "Could not open camera file."
                                << "Filename refers to a directory";
    QTest::newRow("not written") << true << "Could not write camera file."
                                 << "No space left on device";
}

void TestCamera::failedSaveIsShown()
{
    QFETCH(bool, full);
    QFETCH(QString, what);
    QFETCH(QString, reason);
    // The log writes to ../data from the current folder.
    const QString oldCurrent = QDir::currentPath();
    QVERIFY(QDir(mDir.path()).mkpath(QStringLiteral("bin_x64")));
    QVERIFY(QDir::setCurrent(mDir.filePath(QStringLiteral("bin_x64"))));
    const std::unique_ptr<Log> log = std::make_unique<Log>();
    QDir::setCurrent(oldCurrent);

    const QString folder = mDir.filePath(QStringLiteral("cameras"));
    FullDisk disk(folder);
    // Applies the project's full-disk requirement to this FullDisk before the failing save relies
    // on it.
    HULLSCOPE_REQUIRE_FULL_DISK(disk);
    const QString path = folder + QStringLiteral("/view.Camera");
    if (full) {
        // The full-disk case first writes a file with known contents, so the test can check it
        // survives the failed save.
        QVERIFY(saveFileBytes(path, "old view"));
        disk.fill();
    } else {
        QVERIFY(QDir().mkpath(path));
    }
    setFileChooserHandler([&](const FileChooserRequest &) { return path; });
    QList<MessageBoxRequest> boxes;
    // Records every message box and answers Ok, so the test never waits on a dialog.
    setMessageBoxHandler([&](const MessageBoxRequest &box) {
        boxes << box;
        return int(QMessageBox::Ok);
    });
    CameraController c;
    c.resetCamera();
    c.saveCameraView();
    // Cleared right after the save, because the handler captures boxes, a local of this slot.
    setMessageBoxHandler({});

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    // The box shows the kind of failure, then the path, then the system's reason.
    QCOMPARE(boxes[0].text, what + '\n' + path + QStringLiteral(": ") + reason);
    // The error log holds only the short text, with its level tag and a CRLF ending; the path goes
    // to the warning log once.
    QCOMPARE(log->text(Error), QStringLiteral("[ Error ] ") + what + QStringLiteral("\r\n"));
    QCOMPARE(log->text(Warning).count(path), 1);
    if (full) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A failed write must keep the previous file's contents.
        QCOMPARE(file.readAll(), QByteArray("old view"));
    }
}

void TestCamera::transformStackPushPop()
{
    TransformStack t;
    // Popping an empty stack changes nothing, and current stays the identity.
    t.pop();
    QCOMPARE(t.current, glm::mat4(1.0f));
    QVERIFY(t.stack.isEmpty());
    const glm::mat4 a = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    t.current = a;
    // Each push saves current; each pop restores the most recently saved matrix, last in first
    // out.
    t.push();
    t.current = a * a;
    t.push();
    t.current = glm::mat4(0.0f);
    t.pop();
    QCOMPARE(t.current, a * a);
    t.pop();
    QCOMPARE(t.current, a);
    QVERIFY(t.stack.isEmpty());
    // A pop past the bottom leaves current as it is.
    t.pop();
    QCOMPARE(t.current, a);
}

// The GUI-less main runs these tests without a window system.
QTEST_GUILESS_MAIN(TestCamera)
#include "test_camera.moc"
