/*
 * Checks the OBJ exporter against hand-built geometry. objText must turn a VisualGeometry and a
 * placement matrix into exact OBJ text, and objFileName must map a model path to an .obj path
 * under a folder. writeObjFiles must write one file per geometry, numbered by list position, and
 * refuse any path that leaves the folder. Two local builders supply the shapes, a single triangle
 * with mixed normals and a closed cube; the cases compare their export with literal strings or
 * with objText output read back from disk. When the assimp tool is on the path, the last case
 * reads the export back through that separate parser and checks the normals point outward.
 */
#include "render/objexport.h"

#include "gamedata/visualgeometry.h"

#include "core/log.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

// Registers glm::vec4 with Qt's meta-type system so the data-driven numberText case can hold it in
// a QTest column and QFETCH it.
Q_DECLARE_METATYPE(glm::vec4)

namespace {

// The first two normals are the 45-degree diagonal (0.707107, 0.707107, 0) and the third is +z, so
// a non-uniform placement changes some normals and not others; the third UV (0.25, 0.5) is
// asymmetric so any change to v shows in the text.
VisualGeometry triangle()
{
    VisualGeometry g;
    g.name = QStringLiteral("Hull");
    g.positions = {glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f),
                   glm::vec3(0.0f, 1.0f, 0.0f)};
    const glm::vec3 n = glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f));
    g.normals = {n, n, glm::vec3(0.0f, 0.0f, 1.0f)};
    g.uvs = {glm::vec2(0.0f, 0.0f), glm::vec2(1.0f, 0.0f), glm::vec2(0.25f, 0.5f)};
    g.indices16 = {0, 1, 2};
    // triangleCount agrees with the index list: three indices, one triangle.
    g.triangleCount = 1;
    return g;
}

// A closed unit cube, 4 vertices per face with outward normals, counter-clockwise
// seen from outside.
VisualGeometry cube()
{
    VisualGeometry g;
    g.name = QStringLiteral("Cube");
    const glm::vec3 axes[3] = {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec3 n = axes[axis] * side;
            // u and v are the next two axes in cyclic order, and u is multiplied by side so that u
            // x v equals n on both faces; e.g. axis 0, side -1 gives n (-1,0,0), u (0,-1,0), v
            // (0,0,1) and u x v = (-1,0,0), keeping the corners counter-clockwise seen from
            // outside.
            const glm::vec3 u = axes[(axis + 1) % 3] * side;
            const glm::vec3 v = axes[(axis + 2) % 3];
            // Each face's indices start after the vertices already added; 24 vertices in all fit
            // easily in 16 bits.
            const quint16 base = quint16(g.positions.size());
            for (const glm::vec2 c :
                 {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
                // Each corner is n plus ±1 along u and v, so every position lies on the box from
                // -1 to 1 and its dot product with its face normal is exactly 1.
                g.positions.append(n + u * c.x + v * c.y);
                g.normals.append(n);
                // (c + 1) / 2 maps the corner offsets -1..1 to UVs 0..1.
                g.uvs.append((c + 1.0f) * 0.5f);
            }
            // Two triangles per face, (0,1,2) and (0,2,3) relative to base, both keeping the
            // corner order.
            g.indices16 << base << quint16(base + 1) << quint16(base + 2) << base
                        << quint16(base + 2) << quint16(base + 3);
        }
    }
    // 6 faces of 6 indices give 36 indices, so 12 triangles.
    g.triangleCount = quint32(g.indices16.size() / 3);
    return g;
}

QByteArray readAll(const QString &name)
{
    QFile file(name);
    // A file that cannot be opened reads as empty, which then fails the byte comparison in the
    // caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The non-blank lines of a dump element, each simplified.
QStringList rows(const QDomElement &element)
{
    QStringList lines;
    for (const QString &line : element.text().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            // simplified() collapses whitespace runs to single spaces, so each row later splits on
            // ' ' into exactly its three numbers.
            lines.append(line.simplified());
        }
    }
    return lines;
}

} // namespace

// Each private slot is one QTest case; a _data slot supplies the rows for the slot of the same
// name without the suffix.
class TestObjExport : public QObject
{
    Q_OBJECT

private slots:
    void numberText_data()
    {
        QTest::addColumn<glm::vec4>("value");
        QTest::addColumn<QString>("text");
        // Qt writes a negative zero without its sign.
        QTest::newRow("six significant digits") << glm::vec4(0.1234567f, 1234567.0f, -0.0f, 1.0f)
                                                << QStringLiteral("0.123457 1.23457e+06 0 1");
        // 0.0001 still prints plainly while 1e-05 switches to exponent form, and 100000 needs no
        // exponent at six significant digits.
        QTest::newRow("small and negative") << glm::vec4(-2.5f, 0.0001f, 1e-05f, 100000.0f)
                                            << QStringLiteral("-2.5 0.0001 1e-05 100000");
    }
    void numberText()
    {
        QFETCH(glm::vec4, value);
        QFETCH(QString, text);
        QCOMPARE(vec4ToString(value), text);
        // vec2ToString must give the first two fields of the same text, so both helpers share one
        // number format.
        QCOMPARE(vec2ToString(glm::vec2(value)), text.section(QLatin1Char(' '), 0, 1));
    }

    void textOfOneTriangle()
    {
        // Stretched along x: positions scale up, normals lean away from the stretch.
        const glm::mat4 placement =
            glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, -1.0f)),
                       glm::vec3(2.0f, 1.0f, 1.0f));
        // Traced: x doubles and shifts by 10, so (1,0,0) becomes (12,0,-1), written with w 1. The
        // diagonal normal goes through the inverse transpose diag(0.5,1,1) to (0.354,0.707,0),
        // renormalised to (0.447214,0.894427,0), while the +z normal is untouched. v is negated,
        // so 0.5 becomes -0.5, and each face corner uses the same 1-based index for position, UV
        // and normal.
        const QString expected = QStringLiteral("#Hullscope Obj Exporter\n"
                                                "# Vertices\n"
                                                "v 10 0 -1 1\n"
                                                "v 12 0 -1 1\n"
                                                "v 10 1 -1 1\n"
                                                "# Normals\n"
                                                "vn 0.447214 0.894427 0\n"
                                                "vn 0.447214 0.894427 0\n"
                                                "vn 0 0 1\n"
                                                "# Texture Coords\n"
                                                "vt 0 0\n"
                                                "vt 1 0\n"
                                                "vt 0.25 -0.5\n"
                                                "g Hull\n"
                                                "# Faces\n"
                                                "f 1/1/1 2/2/2 3/3/3\n");
        QCOMPARE(objText(triangle(), placement), expected);
    }

    void mirroredNormalsStayOutside()
    {
        VisualGeometry g = triangle();
        g.normals = {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
        // Scaling x by -3 gives an inverse transpose of diag(-1/3,1,1), so (1,0,0) becomes
        // (-1,0,0) after normalising and follows the mirrored positions; the y and z normals are
        // unchanged.
        const QString text = objText(g, glm::scale(glm::mat4(1.0f), glm::vec3(-3.0f, 1.0f, 1.0f)));
        QVERIFY2(text.contains(QStringLiteral("# Normals\nvn -1 0 0\nvn 0 1 0\nvn 0 0 1\n")),
                 qPrintable(text));
    }

    void flatteningPlacementGivesFiniteNormals()
    {
        // A zero scale (a node without transform) has no inverse.
        VisualGeometry g = triangle();
        g.normals = {glm::vec3(0, 0, 1), glm::vec3(0, 0, 1), glm::vec3(0, 0, 0)};
        // The expected normals are the input ones unchanged, and the zero normal must come out as
        // 0 0 0 rather than the nan a division by its zero length would print.
        const QString text = objText(g, glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, 0.0f)));
        QVERIFY2(!text.contains(QLatin1String("nan")) && !text.contains(QLatin1String("inf")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("vn 0 0 1\nvn 0 0 1\nvn 0 0 0\n")), qPrintable(text));
    }

    void facesOf32BitSections()
    {
        VisualGeometry g = triangle();
        // A 32-bit section: the 16-bit list holds the indices cut to 16 bits.
        g.indices32 = {70000, 1, 65536};
        g.indices16 = {quint16(70000), 1, 0};
        // The faces follow indices32 whenever it is filled: quint16(70000) is 4464, so a face
        // built from indices16 would read 4465, not 70001; indices past the three positions are
        // still written as given.
        const QString text = objText(g, glm::mat4(1.0f));
        QVERIFY2(
            text.endsWith(QStringLiteral("# Faces\nf 70001/70001/70001 2/2/2 65537/65537/65537\n")),
            qPrintable(text));
    }

    void geometryWithoutTextureCoordinates()
    {
        VisualGeometry g = triangle();
        g.uvs.clear();
        g.normals.clear();
        // With empty UV and normal lists the section headers remain with nothing under them, and
        // faces still write the full v/vt/vn triple.
        const QString text = objText(g, glm::mat4(1.0f));
        QVERIFY(text.contains(QStringLiteral("# Normals\n# Texture Coords\ng Hull\n# Faces\n"
                                             "f 1/1/1 2/2/2 3/3/3\n")));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        // The root is joined with the model path, a trailing .model is replaced by _index.obj, and
        // backslashes become slashes.
        QTest::newRow("model") << QStringLiteral("vehicles/a/T/normal/lod0/Hull.model") << 1
                               << QStringLiteral("/mod/vehicles/a/T/normal/lod0/Hull_1.obj");
        QTest::newRow("backslashes") << QStringLiteral("vehicles\\a\\Hull.model") << 0
                                     << QStringLiteral("/mod/vehicles/a/Hull_0.obj");
        // Any other extension stays in the name, so Hull.visual becomes Hull.visual_0.obj.
        QTest::newRow("only .model goes") << QStringLiteral("vehicles/a/Hull.visual") << 0
                                          << QStringLiteral("/mod/vehicles/a/Hull.visual_0.obj");
        // vehicles/.. returns to the root and the next .. leaves it, so the result is an empty
        // string.
        QTest::newRow("climbs out")
            << QStringLiteral("vehicles/../../b/Hull.model") << 0 << QString();
    }
    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        QFETCH(QString, name);
        // Expected names are written with slashes and converted to the platform's separators,
        // since objFileName returns native paths.
        QCOMPARE(objFileName(QStringLiteral("/mod"), path, index), QDir::toNativeSeparators(name));
    }

    void writesOneFilePerGeometry()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("vehicles/a")));
        VisualGeometry first = triangle();
        VisualGeometry second = cube();
        const glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 2.0f, 0.0f));
        // Each geometry goes to its own file named by its position in the list, both with the same
        // placement.
        QVERIFY(writeObjFiles(dir.path(), QStringLiteral("vehicles/a/Hull.model"),
                              {&first, &second}, placement));
        // Files must match objText byte for byte in UTF-8, so the writer adds nothing of its own.
        QCOMPARE(readAll(dir.filePath(QStringLiteral("vehicles/a/Hull_0.obj"))),
                 objText(first, placement).toUtf8());
        QCOMPARE(readAll(dir.filePath(QStringLiteral("vehicles/a/Hull_1.obj"))),
                 objText(second, placement).toUtf8());
        // Exactly two files: the writer leaves nothing else in the folder.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("vehicles/a"))).entryList(QDir::Files).size(), 2);
    }

    // The folders of the model's path are made below the folder; nothing is written
    // outside it, nor anywhere without a folder.
    void makesFoldersOnlyInsideTheFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        VisualGeometry g = triangle();
        // Mixed separators still produce the nested folders vehicles/a, which the call must create
        // itself since this case makes none beforehand.
        QVERIFY(writeObjFiles(dir.path(), QStringLiteral("vehicles\\a/Hull.model"), {&g},
                              glm::mat4(1.0f)));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("vehicles/a/Hull_0.obj"))),
                 objText(g, glm::mat4(1.0f)).toUtf8());

        const QString inner = dir.filePath(QStringLiteral("mod"));
        QVERIFY(QDir().mkpath(inner));
        // ../escaped leaves inner, so the call fails and no folder is made above it.
        QVERIFY(
            !writeObjFiles(inner, QStringLiteral("../escaped/Hull.model"), {&g}, glm::mat4(1.0f)));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("escaped"))));
        // A sibling whose name starts with the folder's is outside it too.
        QVERIFY(!writeObjFiles(inner, QStringLiteral("../mod2/Hull.model"), {&g}, glm::mat4(1.0f)));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("mod2"))));

        // An empty folder would join this path onto the filesystem root; the call fails and that
        // folder must not appear there.
        QVERIFY(!writeObjFiles(QString(), QStringLiteral("tmp/hullscope-objexport/Hull.model"),
                               {&g}, glm::mat4(1.0f)));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/hullscope-objexport")));
    }

    // Model paths come from game files; the export stays inside its folder.
    void refusesFilesOutsideTheFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        // A deep game path that climbs one level out of mod into a sibling tree, also tried with
        // backslashes below.
        const QString reproducer =
            QStringLiteral("../Brastel/res/vehicles/velmora/V04_Warden/normal/lod0/Hull.model");
        QTest::newRow("climbs into the game") << "mod" << reproducer << false;
        QTest::newRow("climbs with backslashes")
            << "mod" << QString(reproducer).replace(QLatin1Char('/'), QLatin1Char('\\')) << false;
        QTest::newRow("sibling sharing the prefix") << "mod"
                                                    << "../mod2/Hull.model" << false;
        QTest::newRow("no folder") << ""
                                   << "Brastel/Hull.model" << false;
        // vehicles/.. returns to mod and ../mod leaves and re-enters it, so the file lands in the
        // subfolder pre-created under mod and counts as inside.
        QTest::newRow("climbs and comes back") << "mod"
                                               << "vehicles/../../mod/Brastel/Hull.model" << true;
    }

    void refusesFilesOutsideTheFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString lod = QStringLiteral("Brastel/res/vehicles/velmora/V04_Warden/normal/lod0");
        // Every target folder exists beforehand, so no write fails for lack of a folder; bin_x64
        // is where the Log is started.
        for (const QString &sub : {lod, QStringLiteral("mod/Brastel"), QStringLiteral("mod2"),
                                   QStringLiteral("bin_x64")}) {
            QVERIFY(QDir(dir.path()).mkpath(sub));
        }
        // The log file goes beside the program's folder.
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("bin_x64"))));
        // The Log is constructed while bin_x64 is current, then the original folder is restored
        // before any other relative path is resolved.
        Log log;
        QVERIFY(QDir::setCurrent(cwd));
        VisualGeometry g = triangle();
        // An empty folder column means calling with no folder at all.
        const QString base = folder.isEmpty() ? QString() : dir.filePath(folder);
        const bool written = writeObjFiles(base, path, {&g}, glm::mat4(1.0f));

        QCOMPARE(written, inside);
        // Collects every .obj anywhere under the temporary root, so a file written outside mod,
        // such as into the game tree or mod2, is caught.
        QDirIterator it(dir.path(), {QStringLiteral("*.obj")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext()) {
            files.append(QDir(dir.path()).relativeFilePath(it.next()));
        }
        QCOMPARE(files,
                 inside ? QStringList {QStringLiteral("mod/Brastel/Hull_0.obj")} : QStringList());
        // A refusal logs exactly one Warning line, with the path in native separators and a CRLF
        // ending; an accepted path logs no warnings.
        QCOMPARE(log.text(Warning), inside
                                        ? QString()
                                        : "[ Warning ] Refusing to export outside the mod folder: "
                                              + QDir::toNativeSeparators(path) + "\r\n");
    }

    void stopsAtFirstUnwritableFileAndKeepsEarlierOnes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A folder in the way of the second file.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Hull_1.obj")));
        VisualGeometry a = triangle();
        VisualGeometry b = triangle();
        VisualGeometry c = triangle();
        // Hull_1.obj is a directory, so the second file cannot be opened; the call returns false,
        // keeps Hull_0.obj as written and never reaches Hull_2.obj.
        QVERIFY(!writeObjFiles(dir.path(), QStringLiteral("Hull.model"), {&a, &b, &c},
                               glm::mat4(1.0f)));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("Hull_0.obj"))),
                 objText(a, glm::mat4(1.0f)).toUtf8());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Hull_2.obj"))));
    }

    void assimpReadsTheExport()
    {
        // The assimp command-line tool serves as an independent OBJ reader; without it the case is
        // skipped rather than failed.
        const QString assimp = QStandardPaths::findExecutable(QStringLiteral("assimp"));
        if (assimp.isEmpty()) {
            QSKIP("assimp is not installed");
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        VisualGeometry g = cube();
        // Non-uniform scale plus a rotation of 0.7 radians about (0,1,1), with no translation, so
        // the cube's centre stays at the origin and each position vector points from centre to
        // corner.
        const glm::mat4 placement = glm::rotate(
            glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 3.0f, 0.5f)), 0.7f, glm::vec3(0, 1, 1));
        QVERIFY(writeObjFiles(dir.path(), QStringLiteral("Cube.model"), {&g}, placement));

        QProcess process;
        // The dump is parsed as XML below; the tool must finish within 60 seconds with exit code
        // 0.
        process.start(assimp, {QStringLiteral("dump"), dir.filePath(QStringLiteral("Cube_0.obj")),
                               dir.filePath(QStringLiteral("cube.assxml")), QStringLiteral("-x")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QFile dump(dir.filePath(QStringLiteral("cube.assxml")));
        QVERIFY(dump.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QVERIFY(doc.setContent(&dump));
        // Takes the first mesh under the dump's Scene/MeshList.
        const QDomElement mesh = doc.documentElement()
                                     .firstChildElement(QStringLiteral("Scene"))
                                     .firstChildElement(QStringLiteral("MeshList"))
                                     .firstChildElement(QStringLiteral("Mesh"));
        QVERIFY(!mesh.isNull());
        // The reader unrolls shared corners: three vertices and normals per face.
        QCOMPARE(
            mesh.firstChildElement(QStringLiteral("FaceList")).attribute(QStringLiteral("num")),
            QStringLiteral("12"));
        QCOMPARE(
            mesh.firstChildElement(QStringLiteral("Positions")).attribute(QStringLiteral("num")),
            QStringLiteral("36"));
        QCOMPARE(mesh.firstChildElement(QStringLiteral("Normals")).attribute(QStringLiteral("num")),
                 QStringLiteral("36"));

        // Every normal as read back points away from the placed cube's centre.
        const QStringList positions = rows(mesh.firstChildElement(QStringLiteral("Positions")));
        const QStringList normals = rows(mesh.firstChildElement(QStringLiteral("Normals")));
        QCOMPARE(positions.size(), 36);
        QCOMPARE(normals.size(), 36);
        // For any invertible linear placement M, dot(M p, M^-T n) equals dot(p, n), which is 1 for
        // every cube corner, so a positive dot shows each normal went through the inverse
        // transpose and still faces outward.
        for (int i = 0; i < 36; ++i) {
            const QStringList p = positions[i].split(QLatin1Char(' '));
            const QStringList n = normals[i].split(QLatin1Char(' '));
            QCOMPARE(p.size(), 3);
            QCOMPARE(n.size(), 3);
            const glm::vec3 pv(p[0].toFloat(), p[1].toFloat(), p[2].toFloat());
            const glm::vec3 nv(n[0].toFloat(), n[1].toFloat(), n[2].toFloat());
            // Read-back normals must be unit length within 1e-3.
            QVERIFY(std::abs(glm::length(nv) - 1.0f) < 1e-3f);
            QVERIFY2(glm::dot(pv, nv) > 0.0f,
                     qPrintable(positions[i] + QStringLiteral(" / ") + normals[i]));
        }
    }
};

// Runs the cases without a GUI application; the moc include below supplies the Q_OBJECT code for a
// class defined in a .cpp.
QTEST_GUILESS_MAIN(TestObjExport)
#include "test_objexport.moc"
