/*
 * Loads, places, draws and exports one tank part through the hooks of the tank that owns it.
 * Except for part 4, load composes model and position from the visuals of parts 0, 1 and 2 of the
 * form being loaded. draw and exportObj multiply model onto the tank's transform stack: the
 * chassis pushes before and pops after, while the other parts leave their product on the stack for
 * whatever comes after them. During a draw, drawGroups applies each group's camouflage, and
 * exclusionMask remembers masks that were missing.
 */
#include "render/tankmesh.h"

#include "core/log.h"
#include "core/settings.h"
#include "gamedata/primitiveparser.h"
#include "gamedata/visualnode.h"
#include "render/internal/glcore.h"
#include "render/material.h"
#include "render/objexport.h"
#include "render/shaderprogram.h"
#include "render/textureloader.h"
#include "render/transformstack.h"
#include "render/visual.h"

#include <QOpenGLFunctions_3_2_Core>

#include <glm/gtc/matrix_transform.hpp>

namespace {

// Stands in for the tank's stack while no tank is registered.
TransformStack &fallbackStack()
{
    // Built on first use and shared by every part drawn or exported without hooks.
    static TransformStack stack;
    return stack;
}

} // namespace

TankMesh::TankMesh()
{
    primitives = std::make_unique<PrimitiveParser>();
    visual = std::make_unique<Visual>();
}

TankMesh::~TankMesh() = default;

TransformStack &TankMesh::tankStack() const
{
    TransformStack *stack = mTankHooks ? mTankHooks->transformStack() : nullptr;
    return stack ? *stack : fallbackStack();
}

bool TankMesh::load(const QString &meshPath, const glm::vec3 &mountPosition, quint32 meshPart,
                    bool tankTextures)
{
    // Stored before anything can fail, so reload retries the same path, part and position even
    // after a failed load.
    part = meshPart;
    path = meshPath;
    position = mountPosition;
    mMissingMasks.clear();
    // Form 0 without hooks; the form selects whose part meshes supply the hard points.
    const int form = mTankHooks ? mTankHooks->loadingForm() : 0;

    if (!primitives->load(path)) {
        return false;
    }
    const bool built =
        visual->load(primitives.get(), path, geometries, extraGeometries, true, tankTextures);
    // The buffers and geometries hold what the file had; its bytes need not stay.
    primitives->clear();
    // Checked after the clear, so the parser is emptied whether or not the visual was built.
    if (!built) {
        return false;
    }
    if (part == 4) {
        return true;
    }

    auto visualOf = [this, form](quint32 which) -> const Visual * {
        const Mesh *mesh = mTankHooks ? mTankHooks->partMesh(which, form) : nullptr;
        return mesh ? mesh->visual.get() : nullptr;
    };
    // Without a tank the chassis is its own source of the "tank" node.
    const Visual *chassis = mTankHooks ? visualOf(0) : (part == 0 ? visual.get() : nullptr);
    const TankPartPlacement placement =
        composeTankPartModel(part, position, *visual, chassis, visualOf(1), visualOf(2));
    model = placement.model;
    position = placement.position;
    return true;
}

bool TankMesh::reload()
{
    deleteGeometries();
    // reload always asks for shared textures (tankTextures false), whatever the first load used,
    // and passes the position that load last stored.
    extraGeometries.clear();
    primitives->clear();
    visual->clear();
    return load(path, position, part, false);
}

void TankMesh::clear()
{
    clearShared();
    extraGeometries.clear();
    mMissingMasks.clear();
    position = glm::vec3(0.0f);
}

bool TankMesh::exportObj(QString *failure)
{
    TransformStack &stack = tankStack();
    if (part == 0) {
        stack.push();
    }
    stack.current = stack.current * model;
    // Without settings nothing is written and false comes back with *failure untouched, but the
    // chassis still restores the stack.
    const Settings *settings = Settings::instance();
    const bool written =
        settings && writeObjFiles(settings->modPath, path, geometries, stack.current, failure);
    if (part == 0) {
        stack.pop();
    }
    return written;
}

void TankMesh::draw(bool hidden, bool mainPass, Material *overrideMaterial,
                    ShaderProgram *overrideProgram)
{
    TransformStack &stack = tankStack();
    if (part == 0) {
        stack.push();
    }
    // Once per draw, however many render sets the visual has, so that a part's
    // placement and everything mounted on it match the export.
    stack.current = stack.current * model;
    const glm::mat4 current = stack.current;
    const MeshMatrices matrices = meshMatrices(current, mainPass);
    modelView = matrices.modelView;
    mvp = matrices.mvp;

    // A hidden part still updates the stack and its matrices, so parts placed after it keep their
    // positions.
    if (!hidden) {
        // Cached here because drawGroups runs once per group and reads these fields instead of
        // asking the hooks again.
        mShownForm = mTankHooks ? mTankHooks->shownForm() : 0;
        mCamouflage = mTankHooks ? mTankHooks->camouflage() : TankCamouflage();
        GroupPass pass;
        pass.shadowPass = !mainPass;
        pass.forceDoubleSided = part == 0;
        pass.modelUniform = current;
        pass.matrices = matrices;
        pass.overrideMaterial = overrideMaterial;
        pass.overrideProgram = overrideProgram;
        drawRenderSets(pass, [this](Material *material) { drawGroups(material); });
    }

    if (part == 0) {
        stack.pop();
    }
}

GLuint TankMesh::exclusionMask(const QString &name)
{
    TextureLoader *textures = TextureLoader::instance();
    if (name.isEmpty() || !textures) {
        return 0;
    }
    // A name in this set was already logged by findTexture, so this branch repeats its two cache
    // lookups silently.
    if (mMissingMasks.contains(name)) {
        // Looked up without logging: the mask may be loaded after its first miss.
        QString slashed = name;
        slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
        GLuint texture = textures->tankTextures.value(name, 0);
        if (texture == 0) {
            texture = textures->tankTextures.value(slashed, 0);
        }
        if (texture != 0) {
            mMissingMasks.remove(name);
        }
        return texture;
    }
    // With loadIfMissing false only the tank cache is searched and nothing is loaded; 0 means no
    // mask.
    const GLuint texture = textures->findTexture(name, false);
    if (texture == 0) {
        // The loader has reported the miss; asking again every frame would repeat it.
        mMissingMasks.insert(name);
    }
    return texture;
}

void TankMesh::drawGroups(Material *material)
{
    QOpenGLFunctions_3_2_Core *gl = internal::glCore();
    const CamouflageDecision decision =
        decideCamouflage(mShownForm, part, material->identifier, mCamouflage);
    // Written on both outcomes, so a material camouflaged in an earlier draw is not left enabled.
    material->camoEnabled = decision.enabled;
    if (decision.enabled) {
        material->camoColor0 = decision.colors[0];
        material->camoColor1 = decision.colors[1];
        material->camoColor2 = decision.colors[2];
        material->camoColor3 = decision.colors[3];
        material->camoTiling = decision.tiling;
        material->bindExclusionMap(exclusionMask(decision.maskName));
        if (gl && material->program) {
            // The camoMap sampler is pointed at unit 9, the unit the camouflage texture is bound
            // to next.
            gl->glUniform1i(material->program->uniform(QStringLiteral("camoMap")), 9);
        }
        if (TextureLoader *textures = TextureLoader::instance()) {
            textures->bind(9, mCamouflage.texture);
        }
        material->bindCamouflage();
    }
    // bind() sent the value before it was decided for this group.
    material->uploadCamoEnabled();
}
