/*
 * Turns mouse, wheel and dock input into the camera's target, rotation, zoom and field of view,
 * and keeps the projection in step with the view's size and camera type. Press, move and release
 * form one drag: mousePress resets the drag state and the anchor point, mouseMove applies each
 * delta by button, and mouseRelease turns the rotation gathered during the drag into a spin speed
 * that autoRotate then uses. Each change goes back out through the Changed signals, and the dock's
 * values come in through the setcamera slots, so cameraTarget and cameraRotation are the copy both
 * sides share. Camera files are saved and loaded through the dialog helpers, and loaded values are
 * clamped before use.
 */
#include "render/cameracontroller.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/log.h"
#include "core/savefile.h"
#include "render/camerafile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Near and far planes for the perspective projection only; the orthographic branch sets its own
// box from the view size.
constexpr float perspectiveNear = 0.1f;
constexpr float perspectiveFar = 400.0f;
// What the dock's field-of-view box and zoom slider allow.
constexpr float minFov = 20.0f;
constexpr float maxFov = 90.0f;
constexpr float minZoom = 1.0f;
constexpr float maxZoom = 50.0f;

// Maps any non-finite value, +infinity included, to lo: std::clamp alone would pass a NaN through
// unchanged and send +infinity to hi.
float clampFinite(float v, float lo, float hi)
{
    if (!std::isfinite(v)) {
        return lo;
    }
    return std::clamp(v, lo, hi);
}

} // namespace

// Brings an angle into the -180..180 range by the nearest multiple of 360: 190 gives -170 and 725
// gives 5. NaN and infinities come back unchanged.
float wrapDegrees(float degrees)
{
    if (!std::isfinite(degrees)) {
        return degrees;
    }
    // Equals one "above 180: minus 360, below -180: plus 360" step for every
    // angle a single step can bring back, and keeps going for larger ones.
    return float(std::remainder(double(degrees), 360.0));
}

// A null clock is replaced by a steady timer started here; the shared_ptr keeps the timer alive
// inside the lambda, so press-to-release timing works without a clock from the caller.
CameraController::CameraController(Clock clock, QObject *parent)
    : QObject(parent)
    , mClock(std::move(clock))
{
    if (!mClock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        mClock = [timer]() { return timer->elapsed(); };
    }
}

// Stores the view size and the centred orthographic bounds as left, right, top, bottom (800 x 600
// gives -400, 400, 300, -300), then rebuilds the projection for the new aspect.
void CameraController::resize(int width, int height)
{
    widthPx = width;
    heightPx = height;
    orthoExtents[0] = -width / 2.0f;
    orthoExtents[1] = width / 2.0f;
    orthoExtents[2] = height / 2.0f;
    orthoExtents[3] = -height / 2.0f;
    updateProjection();
}

void CameraController::updateProjection()
{
    // Before the first resize the height is 0; any finite aspect does until then.
    const float aspect = heightPx != 0 ? float(widthPx) / float(heightPx) : 1.0f;
    if (camera.type == Camera::TypeOrthographic) {
        // Bottom below top, so the picture stays upright.
        const float s = zoom / aspect;
        const float w = float(widthPx);
        const float h = float(heightPx);
        camera.aspect = aspect;
        camera.setOrthographic(-w / 2.0f * s, w / 2.0f * s, -h / 2.0f * s, h / 2.0f * s);
    } else {
        camera.fov = fov;
        camera.near = perspectiveNear;
        camera.far = perspectiveFar;
        camera.aspect = aspect;
        camera.setPerspective();
    }
}

// Records the press time and clears the drag sum and the spin, so the release measures only this
// drag. With Control held nothing navigates; only a plain left press in armour mode asks the
// caller to cast an armour ray. Any other button combination keeps the default result.
PressResult CameraController::mousePress(const QPointF &pos, Qt::MouseButtons buttons,
                                         Qt::KeyboardModifiers modifiers, bool armourMode)
{
    pressMs = mClock();
    dragAccumulator = glm::vec3(0.0f);
    spinVelocity = glm::vec3(0.0f);
    // A press can come without a move to the same spot (after a dialog closed);
    // the ray and the first drag delta must start here, not at a stale point.
    lastMouseX = pos.x();
    lastMouseY = pos.y();

    PressResult result;
    if (modifiers == Qt::ControlModifier) {
        result.castArmourRay = armourMode && buttons == Qt::LeftButton;
        return result;
    }
    if (buttons == Qt::RightButton) {
        result.cursor = NavigationCursor::Pan;
    } else if (buttons == Qt::LeftButton) {
        result.cursor = NavigationCursor::Orbit;
    } else if (buttons == Qt::MiddleButton) {
        result.cursor = NavigationCursor::Roll;
    }
    return result;
}

// The buttons must match exactly, so a drag with two buttons held moves nothing but still advances
// the anchor at the end.
void CameraController::mouseMove(const QPointF &pos, Qt::MouseButtons buttons)
{
    const double dx = pos.x() - lastMouseX;
    const double dy = pos.y() - lastMouseY;
    if (buttons == Qt::LeftButton) {
        // Left drag orbits at 0.3 degrees per pixel: vertical motion tilts about X and horizontal
        // motion turns about Y. The same amounts go into dragAccumulator for the spin speed worked
        // out at release.
        cameraRotation.x += float(0.3 * dy);
        cameraRotation.y += float(0.3 * dx);
        dragAccumulator.x += float(0.3 * dy);
        dragAccumulator.y += float(0.3 * dx);
        cameraRotation.x = wrapDegrees(cameraRotation.x);
        cameraRotation.y = wrapDegrees(cameraRotation.y);
        // The camera follows through the dock, which calls the rotation slots back.
        emitRotation();
    } else if (buttons == Qt::RightButton) {
        // Right drag pans 1/150 unit per pixel; x is negated before invertX applies, and invertX
        // and invertY are 1 or -1 from setMouseInverted. panLock stays set until release.
        const glm::vec3 d(float(-(dx / 150.0) * invertX), float((dy / 150.0) * invertY), 0.0f);
        camera.pan(d);
        panLock = true;
        cameraTarget = camera.target;
        emitPosition();
    } else if (buttons == Qt::MiddleButton) {
        // Middle drag rolls 1/13 degree per pixel of vertical motion. This angle is not wrapped.
        cameraRotation.z -= float(dy / 13.0);
        emit cameraRotationZChanged(cameraRotation.z);
    }
    // The anchor moves after every event, so the next delta is measured from this point.
    lastMouseX = pos.x();
    lastMouseY = pos.y();
}

// Turns the drag's orbit total into degrees per second for autoRotate: 30 degrees gathered over
// 500 ms gives 60. A release under 2 ms after the press counts as 1 ms, so a click never divides
// by zero. The pan lock is released too.
NavigationCursor CameraController::mouseRelease(bool armourMode)
{
    qint64 d = mClock() - pressMs;
    if (d < 2) {
        d = 1;
    }
    spinVelocity = dragAccumulator * 1000.0f / float(d);
    panLock = false;
    return armourMode ? NavigationCursor::Armour : NavigationCursor::Idle;
}

// Each wheel event moves zoom by exactly 1, whatever the size of delta; a positive delta zooms in.
// The result is held to 1..50 and feeds both the projection and the view distance.
void CameraController::wheel(int delta)
{
    if (delta > 0) {
        zoom -= 1.0f;
    } else if (delta < 0) {
        zoom += 1.0f;
    }
    zoom = std::clamp(zoom, minZoom, maxZoom);
    updateProjection();
    camera.distance = zoom;
    camera.updateView();
    emit cameraZoomChanged(int(zoom));
}

// Continues the release's spin about Y only: at 60 degrees per second and 70 ms elapsed, Y
// advances 70 / 7000 * 60 = 0.6 degrees.
void CameraController::autoRotate(double elapsedMs)
{
    cameraRotation.y = float(double(cameraRotation.y) + elapsedMs / 7000.0 * spinVelocity.y);
    cameraRotation.y = wrapDegrees(cameraRotation.y);
    camera.setRotation(cameraRotation);
    emit cameraRotationYChanged(cameraRotation.y);
}

void CameraController::setMouseInverted(bool x, bool y)
{
    invertX = x ? -1.0f : 1.0f;
    invertY = y ? -1.0f : 1.0f;
}

// Ignored while panLock is set, so position values arriving during a right drag do not overwrite
// the target the pan just set.
void CameraController::setTargetComponent(int component, double v)
{
    if (panLock) {
        return;
    }
    cameraTarget[component] = float(v);
    camera.target = cameraTarget;
    camera.updateView();
}

// Sets one axis (0 x, 1 y, 2 z) without wrapping or emitting back. mouseMove only emits, so a left
// drag reaches the camera through this call.
void CameraController::setRotationComponent(int component, double v)
{
    cameraRotation[component] = float(v);
    camera.setRotation(cameraRotation);
}

void CameraController::setcameraPositionX(double v)
{
    setTargetComponent(0, v);
}

void CameraController::setcameraPositionY(double v)
{
    setTargetComponent(1, v);
}

void CameraController::setcameraPositionZ(double v)
{
    setTargetComponent(2, v);
}

void CameraController::setcameraRotationX(double v)
{
    setRotationComponent(0, v);
}

void CameraController::setcameraRotationY(double v)
{
    setRotationComponent(1, v);
}

void CameraController::setcameraRotationZ(double v)
{
    setRotationComponent(2, v);
}

void CameraController::setCameraFov(int v)
{
    // Unlike loadCameraView, this slot does not clamp the value to 20..90.
    fov = float(v);
    updateProjection();
    emit cameraFovChanged(int(fov));
}

void CameraController::setCameraZoom(int v)
{
    // Unlike wheel, this slot does not clamp the value to 1..50.
    zoom = float(v);
    camera.distance = zoom;
    camera.updateView();
    updateProjection();
    emit cameraZoomChanged(int(zoom));
}

void CameraController::resetCamera()
{
    // Restores target 0, zoom 12, fov 55, rotation (28, -25, 0) and no spin, then emits every
    // value so the dock shows them.
    camera.reset();
    cameraTarget = glm::vec3(0.0f);
    zoom = 12.0f;
    spinVelocity = glm::vec3(0.0f);
    cameraRotation = glm::vec3(28.0f, -25.0f, 0.0f);
    fov = 55.0f;
    updateProjection();
    emit cameraFovChanged(55);
    emit cameraZoomChanged(12);
    camera.target = cameraTarget;
    camera.setRotation(cameraRotation);
    camera.distance = zoom;
    camera.updateView();
    emitRotation();
    emitPosition();
    updateProjection();
}

void CameraController::cameraTypeChanged(int i)
{
    // An index that cameraTypeFromSelectorIndex does not map leaves the type as it was; the
    // projection is rebuilt either way.
    if (const std::optional<int> type = cameraTypeFromSelectorIndex(i)) {
        camera.type = *type;
    }
    updateProjection();
}

void CameraController::cameraViewChanged(int i)
{
    // Index 0 is the full reset; 1 to 6 set fixed rotations, and any other index re-applies the
    // current rotation. Target and zoom are kept.
    switch (i) {
    case 0: resetCamera(); return;
    case 1: // Top
        cameraRotation = glm::vec3(90.0f, 0.0f, 0.0f);
        break;
    case 2: // Bottom
        cameraRotation = glm::vec3(-90.0f, 0.0f, 0.0f);
        break;
    case 3: // Left
        cameraRotation = glm::vec3(0.0f, -90.0f, 0.0f);
        break;
    case 4: // Right
        cameraRotation = glm::vec3(0.0f, 90.0f, 0.0f);
        break;
    case 5: // Front
        cameraRotation = glm::vec3(0.0f, 0.0f, 0.0f);
        break;
    case 6: // Back
        cameraRotation = glm::vec3(0.0f, 180.0f, 0.0f);
        break;
    default: break;
    }
    emitRotation();
    camera.setRotation(cameraRotation);
}

void CameraController::saveCameraView()
{
    // Writes the current target, rotation, fov, zoom and type index. A cancelled dialog writes
    // nothing.
    const QString name = chooseSaveFile(mDialogParent, tr("Save Camera File"), QString(),
                                        QStringLiteral("Camera (*.Camera)"), QStringList());
    if (name.isEmpty()) {
        return;
    }
    CameraFile contents;
    contents.target = camera.target;
    contents.rotation = cameraRotation;
    contents.fov = fov;
    contents.zoom = zoom;
    contents.type = cameraSelectorIndexFromType(camera.type);
    SaveFailure failure;
    if (!saveFileBytes(name, writeCameraFile(contents).toUtf8(), &failure)) {
        // The user chose the file: a box says what became of it.
        logLine(failure.openFailed ? QStringLiteral("Could not open camera file.")
                                   : QStringLiteral("Could not write camera file."),
                Error);
        showWarning(mDialogParent, APP_NAME,
                    (failure.openFailed ? tr("Could not open camera file.")
                                        : tr("Could not write camera file."))
                        + QLatin1Char('\n') + fileAndReason(failure.file, failure.reason),
                    QMessageBox::Ok, QMessageBox::NoButton);
    }
}

void CameraController::loadCameraView()
{
    // A cancelled dialog, a file that will not open or contents that readCameraFile rejects all
    // leave the camera as it was; only the open failure is logged.
    const QString name = chooseOpenFile(mDialogParent, tr("Open Camera File"), QString(),
                                        QStringLiteral("Camera (*.Camera)"), QStringList());
    if (name.isEmpty()) {
        return;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("Could not open camera file."), Error);
        return;
    }
    const std::optional<CameraFile> contents = readCameraFile(file.readAll());
    file.close();
    if (!contents) {
        return;
    }

    // From here the file's values replace the camera's, and every signal goes out afterwards so
    // the dock and the type selector show them.
    camera.reset();
    cameraTarget = contents->target;
    camera.target = cameraTarget;
    cameraRotation = contents->rotation;
    camera.setRotation(cameraRotation);
    // A missing or zero Fov or Zoom would make the projection infinite; hold both
    // to the range the dock would force.
    zoom = clampFinite(contents->zoom, minZoom, maxZoom);
    camera.distance = zoom;
    fov = clampFinite(contents->fov, minFov, maxFov);
    if (const std::optional<int> type = cameraTypeFromSelectorIndex(contents->type)) {
        camera.type = *type;
    }
    camera.updateView();
    updateProjection();
    emitRotation();
    emitPosition();
    emit cameraFovChanged(int(fov));
    emit cameraZoomChanged(int(zoom));
    emit cameraFileLoaded(cameraSelectorIndexFromType(camera.type));
}

void CameraController::emitRotation()
{
    emit cameraRotationXChanged(cameraRotation.x);
    emit cameraRotationYChanged(cameraRotation.y);
    emit cameraRotationZChanged(cameraRotation.z);
}

void CameraController::emitPosition()
{
    // The target is what goes out as the position.
    emit cameraPositionXChanged(cameraTarget.x);
    emit cameraPositionYChanged(cameraTarget.y);
    emit cameraPositionZChanged(cameraTarget.z);
}
