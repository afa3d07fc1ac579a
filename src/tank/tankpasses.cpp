/*
 * Draws the loaded tank for one render pass, counts its shown triangles, writes its parts out as
 * files and hands its texture-space triangles to a sink. render picks the plain or armor path;
 * both go through drawModes, which picks material, program and polygon mode, and then drawForm,
 * which places and draws the four parts of one form. The current matrix of mTransformStack is
 * shared by all of these: each drawForm starts it again from tankRotation and stacks the turret
 * and then the gun matrix on it, so the gun turns with the turret.
 */
#include "tank/tankloader.h"
#include "tank/turretgun.h"
#include "tank/turretgunchooser.h"

#include "render/material.h"
#include "render/materialloader.h"
#include "render/polygonmode.h"
#include "render/renderwidget.h"
#include "render/transformstack.h"
#include "render/visual.h"

void TankLoader::drawForm(TankModel form, bool allHidden, int pass, Material *material,
                          ShaderProgram *program)
{
    // Pass 0 is the shadow-depth pass; the parts are told whether this is the main pass.
    const bool mainPass = pass != 0;
    mTransformStack->current = glm::mat4(1.0f) * tankRotation;
    Mesh *hull = mParts->mesh(TankPart::Hull, form);
    Mesh *turret = mParts->mesh(TankPart::Turret, form);
    Mesh *gun = mParts->mesh(TankPart::Gun, form);
    mParts->mesh(TankPart::Chassis, form)
        ->draw(allHidden || hideChassis, mainPass, material, program);
    hull->draw(allHidden || hideHull, mainPass, material, program);
    // The turret pivots about the hull's position plus its own; the product stays on the matrix,
    // so the gun is placed on top of it.
    mTransformStack->current *= turretTransform(hull->position + turret->position);
    turret->draw(allHidden || hideTurret, mainPass, material, program);
    mTransformStack->current *= gunTransform(gun->position);
    gun->draw(allHidden || hideGun, mainPass, material, program);
}

void TankLoader::drawModes(TankModel form, int pass, bool gridAllowed)
{
    MaterialLoader *materials = MaterialLoader::instance();
    Material *material = nullptr;
    ShaderProgram *program = nullptr;
    // The grid texture replaces the parts' own materials only when the caller allows it and a
    // default material is found.
    if (gridTexture && gridAllowed && materials) {
        material = materials->defaultMaterials.value(materials->defaultIndex, nullptr);
    }
    Material *wire = materials ? materials->wireframeMaterial : nullptr;
    // Solid-with-wire draws the form twice: once filled with the normal material, then again in
    // lines with the wireframe material and its program.
    if (solidWire) {
        drawForm(form, false, pass, material, nullptr);
        material = wire;
        program = wire ? wire->program : nullptr;
        setPolygonLines(true);
    }
    if (wireframe) {
        material = wire;
        program = wire ? wire->program : nullptr;
        setPolygonLines(true);
    }
    // The shadow pass always draws with the depth material, whatever the shown modes chose.
    if (pass == 0) {
        material = materials ? materials->depthMaterial : nullptr;
    }
    drawForm(form, false, pass, material, program);
    // Line mode is switched back so later drawing is filled.
    if (wireframe || solidWire) {
        setPolygonLines(false);
    }
}

void TankLoader::render(int pass)
{
    // In wireframe mode the tank casts no shadow: the depth pass draws nothing.
    if (!loaded || (pass == 0 && wireframe)) {
        return;
    }
    mTransformStack->current = glm::mat4(1.0f) * tankRotation;
    if (armorView) {
        renderArmorView(pass);
        return;
    }
    const TankModel form = shownTankModel();
    drawModes(form, pass, form == Undamaged);
}

void TankLoader::renderArmorView(int pass)
{
    // The collision parts are placed even when another form is shown, so that shots
    // hit where the tank is drawn.
    if (armorMeshMode != Collision) {
        // The collision form is drawn with every part hidden, so its parts get their matrices even
        // though only the undamaged form shows.
        drawForm(Collision, true, pass, nullptr, nullptr);
    }
    const TankModel form = armorMeshMode == Collision ? Collision : Undamaged;
    drawModes(form, pass, armorMeshMode == 0);
}

quint32 TankLoader::triangleCount() const
{
    // Indexed by the part's integer value, in the order chassis, hull, turret, gun.
    const bool hidden[] = {hideChassis, hideHull, hideTurret, hideGun};
    quint32 count = 0;
    for (TankPart part : allTankParts) {
        const Mesh *mesh = mParts->mesh(part, shownTankModel());
        // A part with no mesh or no visual adds nothing.
        if (!hidden[int(part)] && mesh && mesh->visual) {
            count += mesh->visual->triangleCount();
        }
    }
    return count;
}

bool TankLoader::exportAll(QString *failure)
{
    if (!loaded) {
        return false;
    }
    // The current matrix is reset to identity, leaving out the tank rotation that render puts
    // there.
    mTransformStack->current = glm::mat4(1.0f);
    bool written = true;
    // Every part is tried, whatever an earlier one answered; the first failure is told.
    for (TankPart part : allTankParts) {
        QString partFailure;
        // For example, when the hull and gun both fail, false comes back and *failure holds the
        // hull's reason.
        if (!mParts->mesh(part, shownTankModel())->exportObj(&partFailure)) {
            if (written && failure) {
                *failure = partFailure;
            }
            written = false;
        }
    }
    return written;
}

void TankLoader::damageModeChanged(TankModel model)
{
    tankModel = model;
    // The visual editor's panes are refreshed for the newly chosen form.
    updateVisualEditor();
}

void TankLoader::armorToggle(bool on)
{
    armorView = on;
}

void TankLoader::collectUvMeshes(UvMeshSink *sink)
{
    if (!sink) {
        return;
    }
    QVector<UvMapEntry> entries;
    // Before the first load there are no part meshes to read.
    for (const TankPart part : {TankPart::Chassis, TankPart::Hull}) {
        if (const Mesh *mesh = mParts->mesh(part, Undamaged)) {
            // The chassis and hull entries are copied from the meshes' extraGeometries, not read
            // from files.
            entries += mesh->extraGeometries;
        }
    }
    // Read from their files into CPU records only: no buffer, material or texture.
    for (const Turret &turret : std::as_const(mTurretGunChooser->turrets)) {
        (void)collectModelUvTriangles(turret.undamagedModel, &entries);
        for (const Gun &gun : turret.guns) {
            (void)collectModelUvTriangles(gun.undamagedModel, &entries);
        }
    }
    QStringList textures;
    // Each texture is listed once, case-sensitively, in the order it first appears among the
    // entries.
    for (const UvMapEntry &entry : std::as_const(entries)) {
        if (!textures.contains(entry.texture, Qt::CaseSensitive)) {
            textures.append(entry.texture);
        }
    }
    sink->buildTabs(entries, textures);
}
