/*
 * Turns each primitive group of a tank part's model into a Bullet collision object that moves with
 * the part, carries armour data and is drawn coloured by thickness. load reads the model, and
 * buildCollisionObjects copies each group's triangles and builds its Bullet tree, either at once
 * or with planPieces splitting the work into pieces built on pool threads. In the threaded case
 * waitForShapes joins the workers and assembles the shapes, and every member that reads groups
 * calls it first. addToWorld walks the material groups in the same nested order that groups was
 * filled in, so group n always belongs to material group n. sharedSurveyCount is shared by all
 * meshes: assignArmor raises it, and clear and the destructor take back each mesh's share.
 */
#include "armour/collisionmesh.h"

#include "armour/collisionarmor.h"
#include "armour/collsionvisual.h"
#include "armour/physics.h"
#include "core/log.h"
#include "core/settings.h"
#include "gamedata/primitiveparser.h"
#include "render/material.h"
#include "render/materialloader.h"
#include "render/meshplacement.h"
#include "render/objexport.h"
#include "render/tankmesh.h"
#include "render/transformstack.h"

#include <QThreadPool>

#include <btBulletCollisionCommon.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Sum of surveyingDevices over all live meshes; assignArmor also uses its new value as a group's
// surveyId.
qint32 sharedSurveyCount = 0;

// Stands in for the tank's stack while no tank is registered.
TransformStack &fallbackStack()
{
    // Static, so matrices written into it by draw stay there between calls.
    static TransformStack stack;
    return stack;
}

// The trees of the groups of a tank are independent of each other, and building them
// is most of a load's work: a few threads take them while the loader goes on.
QThreadPool &shapePool()
{
    // Static, so the pool outlives every mesh; deleteGroups waits for a mesh's tasks before
    // freeing the groups those tasks write into.
    static QThreadPool pool;
    return pool;
}

// Bullet's compressed tree keeps a triangle's shape part in 10 bits.
constexpr int MAX_PIECES = 1024;

// Cuts the group's triangles into pieces of at most PIECE_TRIANGLES, evenly (larger
// ones past MAX_PIECES pieces), and makes room for their trees.
void planPieces(CollisionGroup &group)
{
    const int count = int(group.triangles.size());
    // Rounds up, then caps: 40000 triangles give (40000 + 16383) / 16384 = 3 pieces, starting at
    // 0, 13333 and 26666. Above 1024 × 16384 triangles the pieces grow instead. The product is
    // taken in 64 bits because count × j can pass the int range.
    const int pieces = std::min((count + PIECE_TRIANGLES - 1) / PIECE_TRIANGLES, MAX_PIECES);
    group.pieceStarts.clear();
    for (int j = 0; j < pieces; ++j) {
        group.pieceStarts.append(int(qint64(count) * j / pieces));
    }
    // Sized before any worker starts, so each worker writes only its own slot and the vectors
    // never reallocate under it; slots stay null until built.
    group.meshes.resize(size_t(pieces));
    group.pieces.resize(size_t(pieces));
}

// The tree of one piece. Its mesh lists the pieces before it as empty parts, so that
// Bullet names its triangles with shape part j, as the ray test reads them back.
void buildPiece(CollisionGroup &group, int j)
{
    const int start = group.pieceStarts.at(j);
    // A piece ends where the next one starts, and the last one ends at the triangle count.
    const int end = j + 1 < group.pieceStarts.size() ? group.pieceStarts.at(j + 1)
                                                     : int(group.triangles.size());
    auto mesh = std::make_unique<btTriangleIndexVertexArray>();
    // Adds j empty parts and then the real one, so this piece's triangles land in part j.
    for (int p = 0; p <= j; ++p) {
        btIndexedMesh part;
        part.m_numTriangles = p == j ? end - start : 0;
        part.m_triangleIndexBase =
            reinterpret_cast<const unsigned char *>(group.indices.constData() + 3 * start);
        part.m_triangleIndexStride = 3 * int(sizeof(qint32));
        // The whole vertex array goes to every part, because the indices point into all of
        // positions.
        part.m_numVertices = int(group.vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char *>(group.vertices.constData());
        part.m_vertexStride = int(sizeof(glm::vec3));
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        mesh->addIndexedMesh(part, PHY_INTEGER);
    }
    // The shape keeps a raw pointer to mesh, and moving the unique_ptr into meshes afterwards
    // leaves that pointer valid.
    group.pieces[size_t(j)] = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, true);
    group.meshes[size_t(j)] = std::move(mesh);
}

// The shape over the built pieces and the object carrying it, placed. A piece that
// could not be built (out of memory) leaves the group without shape and object.
void assembleShape(CollisionGroup &group, const glm::mat4 &placement)
{
    // A worker that threw leaves its slot null; the packaged task stores the exception in its
    // future, and wait() does not rethrow it.
    if (std::any_of(group.pieces.begin(), group.pieces.end(),
                    [](const auto &piece) { return !piece; })) {
        group.pieces.clear();
        group.meshes.clear();
        return;
    }
    if (group.pieces.size() == 1) {
        // A single tree becomes the shape itself; its mesh stays in meshes, since the shape still
        // reads it.
        group.shape = std::move(group.pieces.front());
        group.pieces.clear();
    } else {
        // The compound does not own its children; pieces keeps them alive. Identity child
        // transforms work because all pieces use the group's own coordinates.
        auto compound = std::make_unique<btCompoundShape>(true, int(group.pieces.size()));
        btTransform identity;
        identity.setIdentity();
        for (const auto &piece : group.pieces) {
            compound->addChildShape(identity, piece.get());
        }
        group.shape = std::move(compound);
    }
    group.object = std::make_unique<btCollisionObject>();
    group.object->setCollisionShape(group.shape.get());
    // A hit on the object leads back to the group, where triangleAt turns Bullet's part and
    // triangle index into an index into triangles.
    group.object->setUserPointer(&group);
    group.place(placement);
}

// The single-threaded path: the same steps that the background load spreads over workers and
// waitForShapes.
void buildShape(CollisionGroup &group, const glm::mat4 &placement)
{
    planPieces(group);
    for (int j = 0; j < group.pieceStarts.size(); ++j) {
        buildPiece(group, j);
    }
    assembleShape(group, placement);
}

// The group's triangles, without the tree; an empty group when none is left.
template <typename Index>
std::unique_ptr<CollisionGroup> collectTriangles(const QVector<glm::vec3> &positions,
                                                 const Index *indices, qsizetype indexCount,
                                                 int *skipped)
{
    auto group = std::make_unique<CollisionGroup>();
    const qsizetype vertexCount = positions.size();
    // A trailing part triangle is dropped, so 10 indices make 3 triangles; a null index pointer
    // makes none.
    const qsizetype triangleCount = indices ? indexCount / 3 : 0;
    group->triangles.reserve(triangleCount);
    group->indices.reserve(triangleCount * 3);
    for (qsizetype t = 0; t < triangleCount; ++t) {
        const Index *corner = indices + t * 3;
        // Indices are unsigned, so only the upper bound needs checking.
        if (qsizetype(corner[0]) >= vertexCount || qsizetype(corner[1]) >= vertexCount
            || qsizetype(corner[2]) >= vertexCount) {
            if (skipped) {
                ++*skipped;
            }
            continue;
        }
        CollisionTriangle triangle;
        triangle.p0 = positions[qsizetype(corner[0])];
        triangle.p1 = positions[qsizetype(corner[1])];
        triangle.p2 = positions[qsizetype(corner[2])];
        // Degenerate triangles are kept with a zero normal.
        triangle.normal = glm::cross(triangle.p1 - triangle.p0, triangle.p2 - triangle.p0);
        group->triangles.append(triangle);
        // indices grows in step with triangles, so triangle k's corners are always indices[3k ..
        // 3k+2], which is what Bullet's triangle k reads.
        group->indices.append(qint32(corner[0]));
        group->indices.append(qint32(corner[1]));
        group->indices.append(qint32(corner[2]));
    }
    if (group->triangles.isEmpty()) {
        group->indices.clear();
        // vertices is left empty here, and the caller builds no shape for an empty group.
        return group;
    }
    // Shared, not copied: the model's positions stay as they are while the group lives.
    group->vertices = positions;
    return group;
}

// Shared by both public overloads; only the index width differs.
template <typename Index>
std::unique_ptr<CollisionGroup> buildGroup(const QVector<glm::vec3> &positions,
                                           const Index *indices, qsizetype indexCount,
                                           const glm::mat4 &placement, int *skipped)
{
    auto group = collectTriangles(positions, indices, indexCount, skipped);
    if (!group->triangles.isEmpty()) {
        buildShape(*group, placement);
    }
    return group;
}

} // namespace

CollisionGroup::CollisionGroup() = default;
CollisionGroup::~CollisionGroup() = default;

qint32 truncatedThickness(float mm)
{
    // Converting to int truncates toward zero: 45.9 becomes 45. NaN, -1 and 10000.5 all become 0.
    return std::isfinite(mm) && mm >= 0.0f && mm <= 10000.0f ? qint32(mm) : 0;
}

int CollisionGroup::triangleAt(int piece, int index) const
{
    // A group without triangles has no pieceStarts, so it always answers -1 here.
    if (piece < 0 || piece >= pieceStarts.size() || index < 0) {
        return -1;
    }
    const int end =
        piece + 1 < pieceStarts.size() ? pieceStarts.at(piece + 1) : int(triangles.size());
    // With starts 0, 13333 and 26666 and 40000 triangles, piece 1 holds 13333 triangles, so index
    // 5 maps to 13338 and index 13333 to -1.
    return index < end - pieceStarts.at(piece) ? pieceStarts.at(piece) + index : -1;
}

void CollisionGroup::place(const glm::mat4 &placement)
{
    // Groups without triangles, or not yet assembled, have no object to place.
    if (!object) {
        return;
    }
    btTransform t;
    // glm stores matrices column-major, which is the layout setFromOpenGLMatrix reads.
    t.setFromOpenGLMatrix(glm::value_ptr(placement));
    object->setWorldTransform(t);
}

std::unique_ptr<CollisionGroup> buildCollisionGroup(const QVector<glm::vec3> &positions,
                                                    const quint32 *indices, qsizetype indexCount,
                                                    const glm::mat4 &placement, int *skipped)
{
    return buildGroup(positions, indices, indexCount, placement, skipped);
}

std::unique_ptr<CollisionGroup> buildCollisionGroup(const QVector<glm::vec3> &positions,
                                                    const quint16 *indices, qsizetype indexCount,
                                                    const glm::mat4 &placement, int *skipped)
{
    return buildGroup(positions, indices, indexCount, placement, skipped);
}

CollisionMesh::CollisionMesh()
{
    primitives = std::make_unique<PrimitiveParser>();
    visual = std::make_unique<CollsionVisual>();
}

CollisionMesh::~CollisionMesh()
{
    // Waits for any running workers before the groups go, then takes this mesh's share back out of
    // the shared counter.
    deleteGroups();
    sharedSurveyCount -= surveyingDevices;
    surveyingDevices = 0;
}

qint32 CollisionMesh::sharedSurveyingDevices()
{
    return sharedSurveyCount;
}

TransformStack &CollisionMesh::tankStack() const
{
    TransformStack *stack = mTankHooks ? mTankHooks->transformStack() : nullptr;
    // Without registered hooks, or when the hooks give no stack, the shared fallback is used.
    return stack ? *stack : fallbackStack();
}

void CollisionMesh::waitForShapes()
{
    // All workers must finish before assembly, because assembleShape reads every piece slot.
    for (std::future<void> &shape : mPendingShapes) {
        shape.wait();
    }
    mPendingShapes.clear();
    for (const auto &[group, placement] : mPendingAssembly) {
        // Assembly runs on the calling thread with the placement taken at load time; draw places
        // the objects again later.
        assembleShape(*group, placement);
    }
    mPendingAssembly.clear();
}

void CollisionMesh::deleteGroups()
{
    // No worker may still build into a group deleted here. Each group takes its
    // object out of the world before deleting it.
    waitForShapes();
    qDeleteAll(groups);
    groups.clear();
}

bool CollisionMesh::load(const QString &meshPath, const glm::vec3 &mountPosition, int kind,
                         bool inBackground)
{
    // What a failed earlier load left would otherwise take the new names and stay
    // in the world.
    clear();
    path = meshPath;
    partKind = kind;
    position = mountPosition;
    if (!primitives->load(path)) {
        return false;
    }
    const bool built =
        visual->load(primitives.get(), path, geometries, extraGeometries, false, false);
    // The parser's data is released whether or not the visual load worked.
    primitives->clear();
    if (!built) {
        return false;
    }
    buildCollisionObjects(inBackground);
    return true;
}

bool CollisionMesh::reload()
{
    clear();
    // Always reloads on the calling thread, because inBackground keeps its default.
    return load(path, position, partKind);
}

void CollisionMesh::clear()
{
    // Groups are deleted, after their workers finish, before the shared model data is released.
    deleteGroups();
    clearShared();
    extraGeometries.clear();
    sharedSurveyCount -= surveyingDevices;
    surveyingDevices = 0;
}

void CollisionMesh::buildCollisionObjects(bool inBackground)
{
    // Assembles any shapes still pending from an earlier background build before new groups are
    // added.
    waitForShapes();
    // For example, position (0, 1, 0) under an identity stack places every object 1 unit up.
    const glm::mat4 placement = glm::translate(tankStack().current, position);
    int skipped = 0;
    int record = 0;
    for (const VisualRenderSet &set : visual->renderSets) {
        for (const VisualGeometryEntry &entry : set.geometries) {
            // Geometry entries are paired with geometries by their running position over all
            // render sets; an entry past its end gets null and yields empty groups.
            const VisualGeometry *geometry =
                record < geometries.size() ? geometries.at(record) : nullptr;
            ++record;
            for (const PrimitiveGroupMaterials &material : entry.groups) {
                const bool wide = geometry && geometry->indexLayout.use32BitIndices;
                const qsizetype held = !geometry ? 0
                                       : wide    ? geometry->indices32.size()
                                                 : geometry->indices16.size();
                qsizetype start = 0;
                qsizetype count = 0;
                // An index outside the table gives a group without triangles; a range
                // past the list keeps the whole triangles inside it.
                if (geometry && material.groupIndex >= 0
                    && material.groupIndex < geometry->indexLayout.groups.size()) {
                    const PrimitiveGroup &range =
                        geometry->indexLayout.groups.at(material.groupIndex);
                    start = qsizetype(range.startIndex);
                    // Clamped to the held indices and rounded down to whole triangles: held 100,
                    // start 90, 10 primitives gives min(30, 10) = 10, then 9, so 3 triangles.
                    count =
                        start < held
                            ? std::min(qsizetype(range.primitiveCount) * 3, held - start) / 3 * 3
                            : 0;
                }
                std::unique_ptr<CollisionGroup> group;
                if (count <= 0) {
                    // Each material group still gets a group, even one without triangles, so
                    // addToWorld's count stays aligned.
                    group = std::make_unique<CollisionGroup>();
                } else if (wide) {
                    group =
                        collectTriangles(geometry->positions,
                                         geometry->indices32.constData() + start, count, &skipped);
                } else {
                    group =
                        collectTriangles(geometry->positions,
                                         geometry->indices16.constData() + start, count, &skipped);
                }
                // groups holds raw pointers; deleteGroups frees them.
                CollisionGroup *built = group.release();
                groups.append(built);
                if (built->triangles.isEmpty()) {
                    continue;
                }
                if (!inBackground) {
                    buildShape(*built, placement);
                    continue;
                }
                // Each piece is its worker's alone until waitForShapes, which puts
                // the pieces together.
                planPieces(*built);
                for (int j = 0; j < built->pieceStarts.size(); ++j) {
                    auto task = std::make_shared<std::packaged_task<void()>>(
                        [built, j]() { buildPiece(*built, j); });
                    mPendingShapes.push_back(task->get_future());
                    shapePool().start([task]() { (*task)(); });
                }
                // Remembered until waitForShapes, which builds the compound and object from the
                // finished pieces.
                mPendingAssembly.emplace_back(built, placement);
            }
        }
    }
    if (skipped > 0) {
        logLine(QStringLiteral("Collision model ") + path + QStringLiteral(": ")
                    + QString::number(skipped)
                    + QStringLiteral(" triangles name a vertex it does not have; left out."),
                Warning);
    }
}

void CollisionMesh::addToWorld()
{
    waitForShapes();
    // Without a Physics instance nothing enters a world, but names and armour are still given
    // below.
    if (Physics *physics = Physics::instance()) {
        for (CollisionGroup *group : std::as_const(groups)) {
            physics->addGroup(*group);
        }
    }
    int n = 0;
    for (const VisualRenderSet &set : visual->renderSets) {
        for (const VisualGeometryEntry &entry : set.geometries) {
            for (const PrimitiveGroupMaterials &material : entry.groups) {
                if (n < groups.size()) {
                    // An empty name is used when the material group has no materials.
                    const QString name = material.materials.isEmpty()
                                             ? QString()
                                             : material.materials.first()->identifier;
                    assignArmor(name, groups.at(n));
                }
                ++n;
            }
        }
    }
}

void CollisionMesh::removeFromWorld()
{
    waitForShapes();
    for (CollisionGroup *group : std::as_const(groups)) {
        // The groups and their objects remain; addToWorld can put them back.
        group->entry.leave();
    }
}

CollisionMesh::Plate CollisionMesh::findPlate(const QString &name) const
{
    const CollisionArmor *armour = CollisionArmor::instance();
    if (!armour) {
        // Without armour data every plate reads as 0 mm and not spaced.
        return Plate();
    }
    switch (partKind) {
    case 0: {
        const ArmorEntry entry = armour->findChassisArmor(name);
        return {entry.thickness, entry.spaced};
    }
    case 1: {
        const ArmorEntry entry = armour->findHullArmor(name);
        return {entry.thickness, entry.spaced};
    }
    case 2: {
        const ModelArmorEntry entry =
            armour->findTurretArmor(name, mTankHooks ? mTankHooks->currentTurretName() : QString());
        return {entry.thickness, entry.spaced};
    }
    case 3: {
        const ModelArmorEntry entry =
            armour->findGunArmor(name, mTankHooks ? mTankHooks->currentGunName() : QString());
        return {entry.thickness, entry.spaced};
    }
    default: return Plate();
    }
}

void CollisionMesh::assignArmor(const QString &materialName, CollisionGroup *group)
{
    group->name = materialName;
    // The match is case-insensitive. The first mesh's two surveying groups get ids 1 and 2; the
    // next mesh continues from 3.
    if (materialName.contains(QLatin1String("survey"), Qt::CaseInsensitive)) {
        ++surveyingDevices;
        ++sharedSurveyCount;
        group->surveyId = sharedSurveyCount;
    }
    if (partKind < 0 || partKind > 3) {
        // Outside the four part kinds, armor and spaced keep their earlier values, 0 for a new
        // group.
        return;
    }
    const Plate plate = findPlate(materialName);
    group->armor = truncatedThickness(plate.thickness);
    group->spaced = plate.spaced ? 1 : 0;
}

void CollisionMesh::computeArmorColors(Material *material, const QString &materialName)
{
    // This match is case-sensitive and needs the whole word.
    const bool surveying = materialName.contains(QLatin1String("surveyingDevice"));
    const CollisionArmor *armour = CollisionArmor::instance();
    if (partKind < 0 || partKind > 3 || !armour) {
        material->diffuseColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    const Plate plate = findPlate(materialName);
    material->diffuseColor = glm::vec4(
        glm::vec3(armour->colorForThickness(plate.thickness, plate.spaced, surveying)), 1.0f);
    if (plate.spaced) {
        CollisionArmorWindowHooks *hooks = armour->windowHooks();
        // Only spaced plates change hidden; for other plates it keeps its earlier value.
        material->hidden = hooks && hooks->hideSpacedArmor();
    }
}

void CollisionMesh::updateArmorColors()
{
    const MaterialLoader *loader = MaterialLoader::instance();
    // Without a loader the first material is used; an out-of-range index or a null material is
    // skipped.
    const int index = loader ? loader->defaultIndex : 0;
    for (const VisualRenderSet &set : visual->renderSets) {
        for (const VisualGeometryEntry &entry : set.geometries) {
            for (const PrimitiveGroupMaterials &group : entry.groups) {
                if (index >= 0 && index < group.materials.size() && group.materials[index]) {
                    Material *material = group.materials[index];
                    computeArmorColors(material, material->identifier);
                }
            }
        }
    }
}

void CollisionMesh::draw(bool hidden, bool mainPass, Material *overrideMaterial,
                         ShaderProgram *overrideProgram)
{
    // The shadow pass leaves the tank's matrix and the objects alone.
    if (!mainPass) {
        return;
    }
    if (!hidden) {
        updateArmorColors();
    }
    // Pending shapes must be assembled before place can reach their objects.
    waitForShapes();
    TransformStack &stack = tankStack();
    // Once per draw: the turret and gun models, mounted relative to the hull and
    // turret, need the translation left in the tank's matrix.
    stack.current = glm::translate(stack.current, position);
    model = stack.current;
    const MeshMatrices matrices = meshMatrices(model, true);
    modelView = matrices.modelView;
    mvp = matrices.mvp;
    // Shots are cast between frames, so the objects follow the part as drawn, also
    // in frames where it is only placed, not drawn.
    for (CollisionGroup *group : std::as_const(groups)) {
        group->place(model);
    }
    if (hidden) {
        return;
    }
    GroupPass pass;
    pass.modelUniform = model;
    pass.matrices = matrices;
    pass.overrideMaterial = overrideMaterial;
    pass.overrideProgram = overrideProgram;
    drawRenderSets(pass, {});
}

bool CollisionMesh::exportObj(QString *failure)
{
    TransformStack &stack = tankStack();
    stack.push();
    // Pushed first so that the pop below restores the tank's matrix even after a failed write.
    stack.current = stack.current * model;
    const Settings *settings = Settings::instance();
    const bool written =
        settings && writeObjFiles(settings->modPath, path, geometries, stack.current, failure);
    stack.pop();
    return written;
}
