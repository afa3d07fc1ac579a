/*
 * Exercises the primitives container parser and the index and vertex section decoders against byte
 * fixtures built once from Python writer expressions. initTestCase turns every expression into
 * bytes and keeps them in mFiles, which each test reads through file(). init and cleanup swap in a
 * message box handler that records the first line of each box, so error dialogs become strings in
 * mBoxes that the tests can compare. Data-driven tests pair a fixture with the sections, layouts,
 * counts and warning text it should produce. The loop tests cut valid fixtures at every length to
 * check that partial input never yields more data than the bytes hold. Warnings are read back from
 * one shared Log, so tests count or search its text rather than expect it empty.
 */
#include "gamedata/indexsection.h"
#include "gamedata/primitiveparser.h"
#include "gamedata/vertexsection.h"
#include "gamedata/visualgeometry.h"

#include "core/dialogs.h"
#include "core/fatalerror.h"
#include "core/filemanager.h"
#include "core/log.h"
#include "gamedata/writerfixtures.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <glm/gtc/epsilon.hpp>

#include <memory>
#include <vector>

namespace {

// Maps each fixture name to a Python expression over the writer module P and struct. The static
// map is built once and shared by initTestCase, which checks its size, and by every test that
// names a fixture.
const QMap<QString, QString> &fixtureExpressions()
{
    // Names such as badMagic or ending in Huge, Short, Over, Low or Zero describe inputs that
    // break one limit of the format. nameOneOver rewrites the four bytes twelve from the end of
    // the valid nameAtEnd bytes, the last entry's name length, to 5. idxGroupsHuge overwrites the
    // four bytes at offset 68 of a plain index section with 1000.
    static const QMap<QString, QString> e = {
        {"two", "P.write_primitives([('a.vertices', b'abcdefgh'), ('b', b'xyz')])"},
        {"odd94", "P.write_primitives([('a', bytes(range(94))), ('b', b'0123456789')])"},
        {"bit31", "P.write_primitives([('a', b'abcd'), ('b', b'efgh')], bit31=True)"},
        {"longName", "P.write_primitives([('a', b'abcd'), ('x' * 4097, b'efgh')])"},
        {"name4096", "P.write_primitives([('a', b'abcd'), ('x' * 4096, b'efgh')])"},
        {"pastTable", "P.write_primitives([('a', b'abcd'), ('b', b'efgh', 400)])"},
        {"tableLow", "P.write_primitives([('a', b'abcd')], table_length=1000)"},
        {"tableZero", "P.write_primitives([('a', b'abcd')], table_length=0)"},
        {"badMagic", "P.write_primitives([('a', b'abcd')], magic=0x12345678)"},
        {"nameAtEnd", "P.write_primitives([('a', b'abcd'), ('bcde', b'efgh')])"},
        {"nameOneOver", "(lambda b: b[:-12] + struct.pack('<I', 5) + b[-8:])"
                        "(P.write_primitives([('a', b'abcd'), ('bcde', b'efgh')]))"},
        {"blockOneOver", "P.write_primitives([('a', b'abcd'), ('b', b'efgh', 5)])"},
        {"entry28", "P.write_primitives([('a', b'abcd'), ('', b'efgh')])"},
        {"entry27", "struct.pack('<I', P.MAGIC) + b'abcd' + struct.pack('<II', 4, 15) + b'x' * 15"
                    " + struct.pack('<I', 23)"},
        {"table1", "struct.pack('<I', P.MAGIC) + bytes(8) + struct.pack('<I', 1)"},
        {"table8", "struct.pack('<I', P.MAGIC) + b'abcd' + struct.pack('<III', 4, 0, 8)"},
        {"table7", "struct.pack('<I', P.MAGIC) + bytes(8) + struct.pack('<I', 7)"},
        {"idx16", "P.index_section([0, 1, 2, 3, 4, 5], groups=[(0, 1, 0, 3), (3, 1, 3, 4)])"},
        {"idx32", "P.index_section([0, 1, 70000], fmt='list32')"},
        {"idxUpper", "P.index_section([0, 1, 2], fmt='LIST32')"},
        {"idxPadded", "P.index_section([0, 1, 2], fmt='tri list32')"},
        {"idx7", "P.index_section([0, 1, 2, 3, 4, 5, 6], groups=[])"},
        {"idxCountHuge", "P.index_section([0, 1, 2], count=0xFFFFFFFF, groups=[])"},
        {"idx32CountHuge", "P.index_section([0, 1, 2], count=0x40000001, fmt='list32', groups=[])"},
        {"idxGroupsHuge",
         "(lambda b: b[:68] + struct.pack('<I', 1000) + b[72:])(P.index_section([0, 1, 2]))"},
        {"xyznuv", "P.vertex_section('xyznuv', [((1, 2, 3), (0.6, 0, 0.8), (0.25, 0.75))])"},
        {"XYZNUV", "P.vertex_section('xyznuv', [((1, 2, 3), (0.6, 0, 0.8), (0.25, 0.75))], "
                   "format_name='XYZNUV')"},
        {"tb",
         "P.vertex_section('xyznuvtb', [dict(pos=(1, 2, 3), normal=(1, 0, 0), uv=(0.5, 0.25), "
         "tangent=(0, 1, 0), binormal=(0, 0, 1)), dict(pos=(4, 5, 6), normal=(0, 1, 0), "
         "uv=(1.5, -2), tangent=(1, 0, 0), binormal=(0, -1, 0))])"},
        {"uv2", "P.uv2_section([(7, 8), (9, 10)])"},
        {"uv2Short", "P.uv2_section([(7, 8)])"},
        {"skinned", "P.vertex_section('xyznuviiiwwtb', [dict(pos=(1, 2, 3), normal=(0, 1, 0), "
                    "uv=(0, 1), bones=(3, 4, 5), weights=(255, 0), tangent=(1, 0, 0), "
                    "binormal=(0, 0, 1)), dict(pos=(0, 0, 0), normal=(0, 0, 1), uv=(0, 0), "
                    "bones=(6, 7, 8), weights=(0, 0), tangent=(0, 1, 0), binormal=(-1, 0, 0))])"},
        {"countHuge", "P.vertex_section('xyznuv', [((1, 2, 3), (0, 0, 1), (0, 0))], count=1000)"},
        {"countNegative", "P.vertex_section('xyznuv', [((1, 2, 3), (0, 0, 1), (0, 0))], count=-5)"},
        {"countZero", "P.vertex_section('xyznuvtb', [], count=0)"},
        {"unknown", "b'abc'.ljust(64, b'\\0') + struct.pack('<i', 1) + bytes(32)"},
        {"name64", "b'xyznuv' * 10 + b'abcd' + struct.pack('<i', 1) + bytes(32)"},
        {"invariant", "P.vertex_section('xyznuv', [((0, 0, 0), (0.70710678, 0, -0.70710678), "
                      "(0.1, 0.2)), ((0, 1, 0), (0.70710678, 0, -0.70710678), (0.3, 0.4)), "
                      "((1, 0, 1), (0.70710678, 0, -0.70710678), (0.5, 0.6))])"},
        {"invariantTb", "P.vertex_section('xyznuvtb', [dict(pos=(0, 0, 0), "
                        "normal=(0.70710678, 0, -0.70710678), uv=(0.1, 0.2)), dict(pos=(0, 1, 0), "
                        "normal=(0.70710678, 0, -0.70710678), uv=(0.3, 0.4)), dict(pos=(1, 0, 1), "
                        "normal=(0.70710678, 0, -0.70710678), uv=(0.5, 0.6))])"},
        {"invariantIndices", "P.index_section([0, 1, 2])"},
    };
    return e;
}

// Compares component by component with an absolute tolerance, so vectors decoded from packed
// words, which the tests check to 1e-3, can pass where an exact QCOMPARE would fail.
bool near(glm::vec3 a, glm::vec3 b, float eps = 1e-6f)
{
    return glm::all(glm::epsilonEqual(a, b, eps));
}

} // namespace

// Registers glm::vec3 with Qt's meta-type system so packedVectors_data can use it as a QTest
// column type.
Q_DECLARE_METATYPE(glm::vec3)

class TestPrimitiveParser : public QObject
{
    Q_OBJECT

private:
    // Removed with the test object; initTestCase makes a bin_x64 folder inside it the working
    // directory.
    QTemporaryDir mRoot;
    // One log for the whole run: warnings pile up across rows and tests, which is why sectionTable
    // counts a message before and after parsing.
    std::unique_ptr<Log> mLog;
    // Fixture bytes by name, filled once in initTestCase and never changed afterwards.
    QMap<QString, QByteArray> mFiles;
    // First line of every message box raised since init, or since a test last cleared it itself.
    QStringList mBoxes;

    // Returns an empty array for a name not in mFiles; the empty row of sectionTable and the empty
    // uv2 column of layouts rely on this.
    QByteArray file(const QString &name) const { return mFiles.value(name); }
    QString warnings() const { return mLog->text(Warning); }

    // Decodes a vertex section into a record, and the record into the floats its
    // upload writes.
    std::vector<float> decode(const QByteArray &section, const QByteArray &uv2,
                              VertexSection *layout, VisualGeometry *geometry)
    {
        *layout = inspectVertexSection(section, uv2);
        // The record carries its own copy of the layout, which interleaveVertices reads through
        // the record, so it must be set before the upload.
        geometry->vertexLayout = *layout;
        (void)decodeVertices(section, uv2, *layout, *geometry);
        // One float per component of every vertex: a single xyznuv vertex gives 1 × 8 = 8 floats,
        // two xyznuvtb vertices with uv2 give 2 × 16 = 32.
        std::vector<float> out(size_t(layout->vertexCount) * size_t(layout->floatsPerVertex));
        (void)interleaveVertices(*geometry, out.data(), qint64(out.size() * sizeof(float)));
        return out;
    }

private slots:
    void initTestCase()
    {
        // Relative paths resolve from the working directory, so moving it into a fresh bin_x64
        // folder under the temporary root keeps such paths inside that tree.
        QVERIFY(QDir(mRoot.path()).mkpath(QStringLiteral("bin_x64")));
        QVERIFY(QDir::setCurrent(mRoot.path() + QStringLiteral("/bin_x64")));
        mLog = std::make_unique<Log>();
        mFiles = buildWithWriters(fixtureExpressions());
        // One output per expression, so a writer that fails on any fixture stops the run here
        // rather than surfacing later as an empty file().
        QCOMPARE(mFiles.size(), fixtureExpressions().size());
    }

    void init()
    {
        mBoxes.clear();
        // Clears fatal error state an earlier test may have left, so each test starts from the
        // same condition.
        resetFatalErrorState();
        // Answers every box with Ok at once, so no dialog waits for input. Only the text before
        // the first newline is kept, which is what the expected box columns hold.
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            mBoxes.append(request.text.section(QLatin1Char('\n'), 0, 0));
            return int(QMessageBox::Ok);
        });
    }

    // Drops the handler, whose lambda captures this, once each test ends.
    void cleanup() { setMessageBoxHandler({}); }

    void sectionTable_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QByteArray>>("data");
        QTest::addColumn<QString>("warning");
        using L = QList<QByteArray>;
        QTest::newRow("two sections")
            << "two" << true << QStringList {"a.vertices", "b"} << L {"abcdefgh", "xyz"} << "";
        // Bytes 0 to 93, the same block odd94 writes with bytes(range(94)). Since 94 is not a
        // multiple of four, the next block starting at 96 shows that blocks are padded to four
        // bytes.
        QByteArray ramp(94, '\0');
        for (int i = 0; i < 94; ++i) {
            ramp[i] = char(i);
        }
        QTest::newRow("94-byte block, next at 96")
            << "odd94" << true << QStringList {"a", "b"} << L {ramp, "0123456789"} << "";
        // Lengths with bit 31 set must be read with that bit cleared, giving the same 4-byte
        // blocks as a plain file.
        QTest::newRow("bit 31 of lengths cleared")
            << "bit31" << true << QStringList {"a", "b"} << L {"abcd", "efgh"} << "";
        QTest::newRow("name of 4096 bytes")
            << "name4096" << true << QStringList {"a", QString(4096, QLatin1Char('x'))}
            << L {"abcd", "efgh"} << "";
        // 4096 bytes is the longest accepted name. One byte more makes the parse fail, but section
        // 0, read before the bad entry, is kept.
        QTest::newRow("name of 4097 bytes, first kept")
            << "longName" << false << QStringList {"a"} << L {"abcd"}
            << "PrimitiveParser: section 1 (table entry at 0x28) has a name of 4097 bytes, more "
               "than "
               "the 4096 allowed";
        QTest::newRow("block past the table")
            << "pastTable" << false << QStringList {"a"} << L {"abcd"}
            << "PrimitiveParser: section 1 (table entry at 0x28): block at 0x8 needs 400 bytes, 4 "
               "remain before the section table at 0xc";
        // The table claims 1000 bytes, but only 32 lie between the magic and the length word at
        // 0x24, so no entry is read at all.
        QTest::newRow("table before offset 4")
            << "tableLow" << false << QStringList {} << L {}
            << "PrimitiveParser: section table of 1000 bytes (length word at 0x24) needs more than "
               "the 32 bytes between the magic and that word";
        QTest::newRow("table length 0")
            << "tableZero" << false << QStringList {} << L {}
            << "PrimitiveParser: section table length word at 0x24 is 0";
        // The last entry's name ends on the length word, or runs one byte into it.
        QTest::newRow("name ends at the table's end")
            << "nameAtEnd" << true << QStringList {"a", "bcde"} << L {"abcd", "efgh"} << "";
        QTest::newRow("name one byte past the table")
            << "nameOneOver" << false << QStringList {"a"} << L {"abcd"}
            << "PrimitiveParser: section 1 (table entry at 0x28): name at 0x40 needs 5 bytes, 4 "
               "remain before the table length word";
        QTest::newRow("block one byte past the table")
            << "blockOneOver" << false << QStringList {"a"} << L {"abcd"}
            << "PrimitiveParser: section 1 (table entry at 0x28): block at 0x8 needs 5 bytes, 4 "
               "remain before the section table at 0xc";
        // 28 bytes from the entry to the end hold a whole entry with an empty name; 27
        // only a short one, without the reserved words.
        QTest::newRow("whole entry, 28 bytes left")
            << "entry28" << true << QStringList {"a", ""} << L {"abcd", "efgh"} << "";
        QTest::newRow("short entry, 27 bytes left")
            << "entry27" << true << QStringList {QString(15, QLatin1Char('x'))} << L {"abcd"} << "";
        // Tables of 1 or 7 bytes are too short for any entry and parse as success with no
        // sections. Eight bytes fit one short entry: block length 4, an empty name and no reserved
        // words.
        QTest::newRow("table length 1") << "table1" << true << QStringList {} << L {} << "";
        QTest::newRow("table length 7") << "table7" << true << QStringList {} << L {} << "";
        QTest::newRow("table length 8, one short entry")
            << "table8" << true << QStringList {""} << L {"abcd"} << "";
        // A wrong magic and an empty file report the same header message and leave no sections.
        QTest::newRow("wrong magic")
            << "badMagic" << false << QStringList {} << L {} << "Binary header incorrect.";
        QTest::newRow("empty") << "" << false << QStringList {} << L {}
                               << "Binary header incorrect.";
    }

    void sectionTable()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, ok);
        QFETCH(QStringList, names);
        QFETCH(QList<QByteArray>, data);
        QFETCH(QString, warning);
        // The log keeps messages from earlier rows, so the check below looks for exactly one new
        // copy of the message rather than mere presence.
        const int before = warning.isEmpty() ? 0 : warnings().count(warning);

        PrimitiveParser parser;
        QCOMPARE(parser.parseBytes(file(fixture)), ok);
        // Sections are compared in file order, and each length must equal its data size, so no
        // section holds a partial block.
        QCOMPARE(parser.chunks.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(parser.chunks.at(i)->name, names.at(i));
            QCOMPARE(parser.chunks.at(i)->data, data.at(i));
            QCOMPARE(parser.chunks.at(i)->length, quint32(data.at(i).size()));
        }
        if (!warning.isEmpty()) {
            QCOMPARE(warnings().count(warning), before + 1);
        }
        // Parsing problems go to the log only; no row of this table raises a message box.
        QVERIFY(mBoxes.isEmpty());

        // Every cut of a valid file ends without a crash and keeps whole sections only.
        if (fixture == QLatin1String("two")) {
            const QByteArray whole = file(fixture);
            // Every prefix from 0 bytes up to one short of the whole file. The return value is
            // ignored because the only check is that each kept section is whole.
            for (int size = 0; size < whole.size(); ++size) {
                PrimitiveParser cut;
                (void)cut.parseBytes(whole.left(size));
                for (const PrimitiveChunk *chunk : std::as_const(cut.chunks)) {
                    QCOMPARE(chunk->data.size(), int(chunk->length));
                }
            }
        }
    }

    void deviceAndLookup()
    {
        QByteArray bytes = file(QStringLiteral("two"));
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // Moves the read position to 5 before parsing; the parse still succeeds, so the device's
        // current position does not decide where parsing starts.
        buffer.seek(5);
        PrimitiveParser parser;
        QVERIFY(parser.parse(&buffer));
        // The sections keep the file's bytes when the caller's array changes.
        bytes.fill('Q');
        QCOMPARE(parser.findChunk(QStringLiteral("b"))->data, QByteArray("xyz"));
        // Lookup is case-sensitive: B misses section b, returns null and logs the name it could
        // not find.
        QVERIFY(!parser.findChunk(QStringLiteral("B")));
        QVERIFY(warnings().contains(QStringLiteral("Could not locate data chunk: B")));
        // A new parse drops the old sections.
        QVERIFY(!parser.parseBytes(QByteArray("nope")));
        QVERIFY(parser.chunks.isEmpty());
    }

    void loadThroughModelPath()
    {
        QFile out(mRoot.path() + QStringLiteral("/hull.primitives"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file(QStringLiteral("two")));
        out.close();
        FileManager files;
        PrimitiveParser parser;
        // load is given a .model path but succeeds with only hull.primitives on disk. The failure
        // for missing.model names missing.primitives, so load reads the primitives file beside the
        // given path.
        QVERIFY(parser.load(mRoot.path() + QStringLiteral("/hull.model")));
        QCOMPARE(parser.chunks.size(), 2);
        QVERIFY(!parser.load(mRoot.path() + QStringLiteral("/missing.model")));
        QVERIFY(warnings().contains(QStringLiteral("Failed loading: ") + mRoot.path()
                                    + QStringLiteral("/missing.primitives")));
    }

    void indexSection_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QList<quint32>>("indices");
        QTest::addColumn<quint32>("triangles");
        QTest::addColumn<int>("groups");
        QTest::addColumn<quint32>("highestVertex");
        QTest::addColumn<QString>("box");
        using I = QList<quint32>;
        // Each triangle comes back with its indices reversed, 0 1 2 as 2 1 0. highestVertex is 7,
        // the second group's start vertex 3 plus its 4 vertices.
        QTest::newRow("16-bit, two groups")
            << "idx16" << false << I {2, 1, 0, 5, 4, 3} << 2u << 2 << 7u << "";
        // Index 70000 needs 32 bits; highestVertex is one above the largest index, 70001.
        QTest::newRow("list32") << "idx32" << true << I {70000, 1, 0} << 1u << 1 << 70001u << "";
        // Format matching is case-sensitive here, unlike vertex formats, yet it finds list32
        // anywhere in the name, as in tri list32.
        QTest::newRow("LIST32 is 16-bit")
            << "idxUpper" << false << I {2, 1, 0} << 1u << 1 << 3u << "";
        QTest::newRow("list32 inside the name")
            << "idxPadded" << true << I {2, 1, 0} << 1u << 1 << 3u << "";
        // Seven indices make two whole triangles, so the seventh is dropped. With no groups,
        // highestVertex stays 0 even though indices reach 5.
        QTest::newRow("7 indices, no groups")
            << "idx7" << false << I {2, 1, 0, 5, 4, 3} << 2u << 0 << 0u << "";
        // A count far beyond the data stops at the first failed read with one box naming the
        // reader. The three indices present are kept as one triangle.
        QTest::newRow("count past the section") << "idxCountHuge" << false << I {2, 1, 0} << 1u << 0
                                                << 0u << "Error reading data: readShortUnsigned()";
        QTest::newRow("32-bit count past the section")
            << "idx32CountHuge" << true << I {2, 1, 0} << 1u << 0 << 0u
            << "Error reading data: readIntUnsigned()";
        QTest::newRow("group count past the section")
            << "idxGroupsHuge" << false << I {2, 1, 0} << 1u << 1 << 3u
            << "Error reading data: readIntUnsigned()";
    }

    void indexSection()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, wide);
        QFETCH(QList<quint32>, indices);
        QFETCH(quint32, triangles);
        QFETCH(int, groups);
        QFETCH(quint32, highestVertex);
        QFETCH(QString, box);

        VisualGeometry geometry;
        const IndexSection section = decodeIndexSection(file(fixture), &geometry);
        // indices16 holds every index cast to 16 bits even for list32 sections, so 70000 appears
        // there truncated; indices32 is filled only for wide sections.
        QCOMPARE(section.use32BitIndices, wide);
        QCOMPARE(geometry.triangleCount, triangles);
        QCOMPARE(geometry.indices16.size(), indices.size());
        for (int i = 0; i < indices.size(); ++i) {
            QCOMPARE(geometry.indices16.at(i), quint16(indices.at(i)));
        }
        if (wide) {
            QCOMPARE(QList<quint32>(geometry.indices32.begin(), geometry.indices32.end()), indices);
        } else {
            QVERIFY(geometry.indices32.isEmpty());
        }
        QCOMPARE(section.groups.size(), groups);
        QCOMPARE(section.highestVertex, highestVertex);
        QCOMPARE(mBoxes, box.isEmpty() ? QStringList() : QStringList {box});
    }

    void indexGroupsFollowTheIndices()
    {
        VisualGeometry geometry;
        const IndexSection section = decodeIndexSection(file(QStringLiteral("idx16")), &geometry);
        // The second group, written as (3, 1, 3, 4), reads back in that order: start index,
        // primitive count, start vertex and vertex count.
        QCOMPARE(section.groups.at(1).startIndex, 3u);
        QCOMPARE(section.groups.at(1).primitiveCount, 1u);
        QCOMPARE(section.groups.at(1).startVertex, 3u);
        QCOMPARE(section.groups.at(1).vertexCount, 4u);
        QCOMPARE(section.indexCount, 6u);
    }

    void truncatedIndexSections()
    {
        const QByteArray whole = file(QStringLiteral("idx16"));
        for (int size = 0; size < whole.size(); ++size) {
            mBoxes.clear();
            VisualGeometry geometry;
            const IndexSection section = decodeIndexSection(whole.left(size), &geometry);
            // Each cut raises at most one box, from the first read that fails.
            QVERIFY(mBoxes.size() <= 1);
            // The header takes 72 bytes and each 16-bit index 2 more, so a cut never reports
            // indices it lacks. For example, at size 80 indexCount can be at most 4.
            QVERIFY(qint64(section.indexCount) * 2 + 72 <= qMax(size, 72));
            // Indices are kept only in whole triangles, three per triangle.
            QCOMPARE(geometry.indices16.size(), int(geometry.triangleCount) * 3);
        }
    }

    void packedVectors_data()
    {
        QTest::addColumn<quint32>("word");
        QTest::addColumn<glm::vec3>("vector");
        QTest::newRow("zero") << 0u << glm::vec3(0.0f);
        // Going by these rows, the word holds three signed fields: x in bits 0 to 10 and y in bits
        // 11 to 21, both divided by 1023, and z in bits 22 to 31, divided by 511. So 0x3FF is x =
        // 1023, giving 1.0.
        QTest::newRow("x 1023") << 0x000003FFu << glm::vec3(1.0f, 0.0f, 0.0f);
        // -1024 divides to just below -1 and is not clamped to -1.
        QTest::newRow("x -1024 unclamped") << 0x00000400u << glm::vec3(-1024.0f / 1023.0f, 0, 0);
        QTest::newRow("y 1023") << 0x001FF800u << glm::vec3(0.0f, 1.0f, 0.0f);
        QTest::newRow("z 511") << 0x7FC00000u << glm::vec3(0.0f, 0.0f, 1.0f);
        QTest::newRow("z -512") << 0x80000000u << glm::vec3(0.0f, 0.0f, -512.0f / 511.0f);
        // All bits set is -1 in every field: -1/1023 for x and y, -1/511 for z.
        QTest::newRow("all -1") << 0xFFFFFFFFu
                                << glm::vec3(-1.0f / 1023.0f, -1.0f / 1023.0f, -1.0f / 511.0f);
    }

    void packedVectors()
    {
        QFETCH(quint32, word);
        QFETCH(glm::vec3, vector);
        QVERIFY(near(unpackVector(word), vector));
    }

    void layouts_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("uv2");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("floats");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<quint32>("vertices");
        QTest::addColumn<QString>("box");
        QTest::newRow("xyznuv") << "xyznuv"
                                << ""
                                << "xyznuv" << 8 << 3 << 1u << "";
        // An upper-case format name is matched as xyznuv and reported in lower case.
        QTest::newRow("XYZNUV") << "XYZNUV"
                                << ""
                                << "xyznuv" << 8 << 3 << 1u << "";
        // A uv2 stream is ignored for xyznuv: 8 floats and 3 inputs either way.
        QTest::newRow("xyznuv ignores uv2") << "xyznuv"
                                            << "uv2"
                                            << "xyznuv" << 8 << 3 << 1u << "";
        QTest::newRow("xyznuvtb") << "tb"
                                  << ""
                                  << "xyznuvtb" << 14 << 5 << 2u << "";
        // A uv2 stream adds one 2-float input to xyznuvtb, so 14 floats and 5 inputs become 16 and
        // 6.
        QTest::newRow("xyznuvtb uv2") << "tb"
                                      << "uv2"
                                      << "xyznuvtb" << 16 << 6 << 2u << "";
        // One uv2 pair for two vertices still counts both vertices and raises one readFloat box;
        // vertexValues checks that the missing pair reads as zeros.
        QTest::newRow("uv2 short")
            << "tb"
            << "uv2Short"
            << "xyznuvtb" << 16 << 6 << 2u << "Error reading data: readFloat()";
        // 17 floats per skinned vertex: position, normal, uv, tangent, binormal and three weights.
        // Bone indices go to their own array instead.
        QTest::newRow("skinned") << "skinned"
                                 << ""
                                 << "xyznuviiiwwtb" << 17 << 6 << 2u << "";
        // A declared count of 1000 with one vertex stored keeps the one vertex present and raises
        // a single readFloat box.
        QTest::newRow("count past the section")
            << "countHuge"
            << ""
            << "xyznuv" << 8 << 3 << 1u << "Error reading data: readFloat()";
        // A negative count yields zero vertices and no box.
        QTest::newRow("negative count") << "countNegative"
                                        << ""
                                        << "xyznuv" << 8 << 3 << 0u << "";
        QTest::newRow("zero count") << "countZero"
                                    << ""
                                    << "xyznuvtb" << 14 << 5 << 0u << "";
        // An unknown name is kept as formatName, with zero floats and inputs. A 64-byte name with
        // no terminator is read in full.
        QTest::newRow("unknown") << "unknown"
                                 << ""
                                 << "abc" << 0 << 0 << 0u << "";
        QTest::newRow("64-byte name")
            << "name64"
            << ""
            << "xyznuvxyznuvxyznuvxyznuvxyznuvxyznuvxyznuvxyznuvxyznuvxyznuvabcd" << 0 << 0 << 0u
            << "";
        // 66 bytes cut the count word that follows the 64-byte name, so readInt fails and no
        // vertices are read.
        QTest::newRow("header cut") << "xyznuv-cut"
                                    << ""
                                    << "xyznuv" << 8 << 3 << 0u << "Error reading data: readInt()";
    }

    void layouts()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, uv2);
        QFETCH(QString, format);
        QFETCH(int, floats);
        QFETCH(int, inputs);
        QFETCH(quint32, vertices);
        QFETCH(QString, box);
        // xyznuv-cut is not in mFiles; it is built here as the first 66 bytes of xyznuv.
        const QByteArray section = fixture == QLatin1String("xyznuv-cut")
                                       ? file(QStringLiteral("xyznuv")).left(66)
                                       : file(fixture);
        VertexSection layout;
        VisualGeometry geometry;
        const std::vector<float> out = decode(section, file(uv2), &layout, &geometry);
        QCOMPARE(layout.formatName, format);
        QCOMPARE(layout.floatsPerVertex, floats);
        QCOMPARE(layout.inputs.size(), inputs);
        QCOMPARE(layout.vertexCount, vertices);
        QCOMPARE(geometry.positions.size(), int(vertices));
        // uvs2 is filled only when the layout accepted a uv2 stream.
        QCOMPARE(geometry.uvs2.size(), layout.withUv2 ? int(vertices) : 0);
        QCOMPARE(mBoxes, box.isEmpty() ? QStringList() : QStringList {box});
        QCOMPARE(out.size(), size_t(vertices) * size_t(floats));
    }

    void vertexValues()
    {
        VertexSection layout;
        VisualGeometry geometry;
        std::vector<float> out = decode(file(QStringLiteral("xyznuv")), {}, &layout, &geometry);
        // x is mirrored: position (1, 2, 3) and normal (0.6, 0, 0.8) come out with x negated,
        // while uv is unchanged.
        QCOMPARE(out, (std::vector<float> {-1, 2, 3, -0.6f, 0, 0.8f, 0.25f, 0.75f}));
        QVERIFY(near(geometry.positions.at(0), glm::vec3(-1, 2, 3)));
        QVERIFY(near(geometry.normals.at(0), glm::vec3(-0.6f, 0, 0.8f)));
        QCOMPARE(geometry.uvs.at(0), glm::vec2(0.25f, 0.75f));
        // xyznuv has no tangent or binormal, so both packed arrays stay empty.
        QVERIFY(geometry.packedTangents.isEmpty() && geometry.packedBinormals.isEmpty());

        // Tangent and binormal (locations 6, 5) follow u v; the second stream is last.
        VisualGeometry tb;
        out = decode(file(QStringLiteral("tb")), file(QStringLiteral("uv2")), &layout, &tb);
        // The second vertex starts at 16, the stride of xyznuvtb with uv2.
        const float *v1 = out.data() + 16;
        QVERIFY(near(glm::vec3(v1[0], v1[1], v1[2]), glm::vec3(-4, 5, 6)));
        QVERIFY(near(glm::vec3(v1[3], v1[4], v1[5]), glm::vec3(0, 1, 0), 1e-3f));
        QCOMPARE(v1[6], 1.5f);
        QCOMPARE(v1[7], -2.0f);
        // Tangent (1, 0, 0) mirrors to (-1, 0, 0); binormal (0, -1, 0) has no x and is unchanged.
        QVERIFY(near(glm::vec3(v1[8], v1[9], v1[10]), glm::vec3(-1, 0, 0), 1e-3f));
        QVERIFY(near(glm::vec3(v1[11], v1[12], v1[13]), glm::vec3(0, -1, 0), 1e-3f));
        QCOMPARE(v1[14], 9.0f);
        QCOMPARE(v1[15], 10.0f);
        QCOMPARE(tb.uvs2.at(1), glm::vec2(9, 10));
        // viewerVector applied to the stored packed words gives the same vectors the upload wrote.
        QVERIFY(near(viewerVector(tb.packedTangents.at(1)), glm::vec3(-1, 0, 0), 1e-3f));
        QVERIFY(near(viewerVector(tb.packedBinormals.at(1)), glm::vec3(0, -1, 0), 1e-3f));
        // The first vertex's normal (1, 0, 0) mirrors to (-1, 0, 0).
        QVERIFY(near(tb.normals.at(0), glm::vec3(-1, 0, 0), 1e-3f));
        QCOMPARE(layout.inputs.at(3).location, 6u);
        QCOMPARE(layout.inputs.at(4).location, 5u);
        QCOMPARE(layout.inputs.at(5).location, 2u);

        // A stream shorter than the vertices gives zeros for the rest.
        VisualGeometry shortStream;
        out = decode(file(QStringLiteral("tb")), file(QStringLiteral("uv2Short")), &layout,
                     &shortStream);
        QCOMPARE(shortStream.uvs2, (QVector<glm::vec2> {{7, 8}, {0, 0}}));

        // Skinned: tangent and binormal at their unaligned offsets 29 and 33, weights last.
        VisualGeometry skinned;
        out = decode(file(QStringLiteral("skinned")), {}, &layout, &skinned);
        QVERIFY(near(glm::vec3(out[8], out[9], out[10]), glm::vec3(-1, 0, 0), 1e-3f));
        QVERIFY(near(glm::vec3(out[11], out[12], out[13]), glm::vec3(0, 0, 1), 1e-3f));
        // Weights 255 and 0 give (1, 0, 0). The second vertex's weights 0 and 0 give (0, 0, 1) at
        // out[31] to out[33].
        QCOMPARE(glm::vec3(out[14], out[15], out[16]), glm::vec3(1, 0, 0));
        QCOMPARE(glm::vec3(out[31], out[32], out[33]), glm::vec3(0, 0, 1));
        // out[28] starts the second vertex's binormal, 17 floats per vertex plus 11: (-1, 0, 0)
        // mirrors to (1, 0, 0).
        QVERIFY(
            near(glm::vec3(out[17 + 11], out[17 + 12], out[17 + 13]), glm::vec3(1, 0, 0), 1e-3f));
        QVERIFY(near(viewerVector(skinned.packedTangents.at(0)), glm::vec3(-1, 0, 0), 1e-3f));
        QVERIFY(near(viewerVector(skinned.packedBinormals.at(0)), glm::vec3(0, 0, 1), 1e-3f));
        QCOMPARE(skinned.boneWeights, (QVector<glm::vec3> {{1, 0, 0}, {0, 0, 1}}));
        // Bone indices stay bytes, in file order, unmirrored.
        QCOMPARE(skinned.boneIndices.at(0), (std::array<quint8, 3> {3, 4, 5}));
        QCOMPARE(skinned.boneIndices.at(1), (std::array<quint8, 3> {6, 7, 8}));
        QVERIFY(mBoxes.size() == 1); // the short stream above only
    }

    // A counter-clockwise game triangle with its normal stays consistent after the
    // mirror and the reversal: a missed mirror or reversal anywhere breaks this.
    void conversionKeepsFacing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<float>("eps");
        QTest::newRow("float normals") << "invariant" << 1e-5f;
        // Packed normals carry about one part in 1023 of precision, hence the wider tolerance.
        QTest::newRow("packed normals") << "invariantTb" << 3e-3f;
    }

    void conversionKeepsFacing()
    {
        QFETCH(QString, fixture);
        QFETCH(float, eps);
        VertexSection layout;
        VisualGeometry geometry;
        (void)decode(file(fixture), {}, &layout, &geometry);
        (void)decodeIndexSection(file(QStringLiteral("invariantIndices")), &geometry);
        const glm::vec3 a = geometry.positions.at(geometry.indices16.at(0));
        const glm::vec3 b = geometry.positions.at(geometry.indices16.at(1));
        const glm::vec3 c = geometry.positions.at(geometry.indices16.at(2));
        // Positions are mirrored and the index order changes, so the facing built from the first
        // triangle's edges matches the mirrored stored normal only if the winding was reversed as
        // well.
        const glm::vec3 facing = glm::normalize(glm::cross(b - a, c - a));
        QVERIFY(near(facing, glm::normalize(geometry.normals.at(0)), eps));
        // Vertex 2 keeps its uv: only the index order is reversed, not the vertex order.
        QCOMPARE(geometry.uvs.at(2), glm::vec2(0.5f, 0.6f));
    }

    // Neither the decoder nor the upload writes what it has no room for, or reads a
    // vertex the section or the record lacks.
    void decoderKeepsToItsBounds()
    {
        const QByteArray section = file(QStringLiteral("xyznuv"));
        VisualGeometry geometry;
        geometry.vertexLayout = inspectVertexSection(section, {});
        // 68 + 31 = 99 bytes, one short of the 68-byte header plus one 32-byte xyznuv vertex, so
        // decoding refuses and appends nothing.
        QVERIFY(!decodeVertices(section.left(68 + 31), {}, geometry.vertexLayout, geometry));
        QVERIFY(warnings().contains(
            QStringLiteral("Vertex decoder: 1 vertices of 32 bytes need 32 "
                           "bytes after the 68-byte header, the section holds 31")));
        QVERIFY(geometry.positions.isEmpty() && geometry.uvs.isEmpty());

        std::vector<float> out(8, 99.0f);
        // The record is still empty, so the upload refuses before writing anything.
        QVERIFY(!interleaveVertices(geometry, out.data(), 8 * 4));
        QVERIFY(warnings().contains(
            QStringLiteral("Vertex upload: the layout has 1 vertices, the record holds fewer")));
        QVERIFY(decodeVertices(section, {}, geometry.vertexLayout, geometry));
        QCOMPARE(geometry.positions.size(), 1);
        // 7 × 4 = 28 bytes of room for 8 floats is refused, and out keeps every 99 written above.
        QVERIFY(!interleaveVertices(geometry, out.data(), 7 * 4));
        QVERIFY(warnings().contains(QStringLiteral(
            "Vertex upload: 1 vertices of 8 floats need 32 bytes, the output holds 28")));
        QCOMPARE(out, std::vector<float>(8, 99.0f));
        QVERIFY(interleaveVertices(geometry, out.data(), 8 * 4));
        // The first float written is the mirrored x, -1.
        QCOMPARE(out.front(), -1.0f);
    }

    // One geometry's sections into one record; a section the file lacks adds nothing,
    // an unknown format is reported and adds no vertices.
    void geometryRecord()
    {
        const QByteArray vertices = file(QStringLiteral("tb"));
        const QByteArray uv2 = file(QStringLiteral("uv2"));
        const QByteArray indices = file(QStringLiteral("idx16"));
        // Each section is passed by pointer; nullptr marks a section the file lacks.
        const VisualGeometry whole =
            decodeVisualGeometry(QStringLiteral("Hull"), &vertices, &uv2, &indices);
        QCOMPARE(whole.name, QStringLiteral("Hull"));
        // 16 floats: xyznuvtb together with the uv2 stream.
        QCOMPARE(whole.vertexLayout.floatsPerVertex, 16);
        QCOMPARE(whole.packedTangents.size(), 2);
        QCOMPARE(whole.uvs2.size(), 2);
        QCOMPARE(whole.indices16, (QVector<quint16> {2, 1, 0, 5, 4, 3}));
        QCOMPARE(whole.indexLayout.groups.size(), 2);
        QCOMPARE(whole.indexLayout.indexCount, 6u);

        // With no sections at all the format is Unknown, yet no unsupported-format error is
        // logged. That error appears only for a vertex section whose name the decoder does not
        // know.
        const VisualGeometry noSections = decodeVisualGeometry({}, nullptr, nullptr, nullptr);
        QCOMPARE(noSections.vertexLayout.format, VertexFormat::Unknown);
        QVERIFY(noSections.positions.isEmpty() && noSections.indices16.isEmpty());
        QVERIFY(!mLog->text(Error).contains(QStringLiteral("Vertex format not supported:")));

        const QByteArray unknown = file(QStringLiteral("unknown"));
        const VisualGeometry unknownFormat = decodeVisualGeometry({}, &unknown, nullptr, &indices);
        QVERIFY(mLog->text(Error).contains(QStringLiteral("Vertex format not supported:abc")));
        QVERIFY(unknownFormat.positions.isEmpty());
        // Indices still decode when the vertices fail: two triangles from idx16.
        QCOMPARE(unknownFormat.triangleCount, 2u);
        QVERIFY(mBoxes.isEmpty());
    }

    void truncatedVertexSections()
    {
        const QByteArray whole = file(QStringLiteral("skinned"));
        for (int size = 0; size < whole.size(); ++size) {
            mBoxes.clear();
            VertexSection layout;
            VisualGeometry geometry;
            (void)decode(whole.left(size), {}, &layout, &geometry);
            QVERIFY(mBoxes.size() <= 1);
            // A skinned vertex takes 37 bytes after the 68-byte header: 12 position, 4 packed
            // normal, 8 uv, 3 bone indices, 2 weights, 4 tangent and 4 binormal. At size 104 no
            // vertex fits, since 68 + 37 = 105.
            QVERIFY(qint64(layout.vertexCount) * 37 + 68 <= qMax(size, 68));
        }
    }
};

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for a class
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestPrimitiveParser)
#include "test_primitiveparser.moc"
