/*
 * Tests PackedXmlReader, which turns packed binary XML into a QDomDocument, and the BinaryReader
 * it reads through. Most inputs come from pack(), which runs the project's Python packer so each
 * case states its tree as an expression instead of raw bytes; a few cases build bytes or plain
 * text by hand. Fatal read errors surface as message boxes, which init() redirects into mBoxes so
 * each case can count them, while warnings are read from a Log. Cases cover element names, the
 * text of each value type, bad name indexes, unknown types, truncation, nesting depth and the
 * fallback to plain-text XML.
 */
#include "gamedata/binaryreader.h"
#include "gamedata/packedxmlreader.h"

#include "core/dialogs.h"
#include "core/fatalerror.h"
#include "core/log.h"

#include <QBuffer>
#include <QProcess>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Packs a tree written with the project's own packed XML writer; the argument is
// a Python expression over V, N and pack_node giving the file bytes.
QByteArray pack(const QString &expression)
{
    // The script writes hex because sys.stdout takes text; it is decoded back here, and an empty
    // array signals a failed or timed-out run, with Python's error output sent to the warning log.
    QProcess python;
    python.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PYTHONPATH must name the tools folder so the packedxml import resolves.
    env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(HULLSCOPE_TOOLS_DIR "/formats"));
    python.setProcessEnvironment(env);
    const QString script = QStringLiteral("import sys, struct\nfrom packedxml import *\n"
                                          "sys.stdout.write((%1).hex())\n")
                               .arg(expression);
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return QByteArray();
    }
    return QByteArray::fromHex(python.readAllStandardOutput());
}

// Root with own string 'abc', the value under test as child v and a trailing child w holding
// 'end'.
QByteArray packChild(const QString &value)
{
    return pack(QStringLiteral("pack_node(N(V.string('abc'), [('v', %1), ('w', V.string('end'))]))")
                    .arg(value));
}

// Returns the text of a node's first child, or a marker text, so a missing text node fails a
// comparison instead of matching an empty string.
QString ownText(const QDomNode &element)
{
    const QDomNode first = element.firstChild();
    return first.isText() ? first.toText().data() : QStringLiteral("<no text>");
}

} // namespace

class TestPackedXmlReader : public QObject
{
    Q_OBJECT

private:
    // Text of each message box raised during the current case.
    QStringList mBoxes;

private slots:
    // Runs before each case: clears recorded boxes, resets the fatal-error state so an earlier
    // case's box cannot hold back this one's, and installs a handler that records each box and
    // answers Ok without showing it.
    void init()
    {
        mBoxes.clear();
        resetFatalErrorState();
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            mBoxes.append(request.text);
            return int(QMessageBox::Ok);
        });
    }

    // Removes the handler after each case.
    void cleanup() { setMessageBoxHandler({}); }

    // Columns: the Python expression for the value, the expected text of its element, and the
    // expected start of a box text, empty when no box may appear.
    void values_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box");
        // Integers of 1, 2 and 4 bytes are signed little-endian: 0x80 0x00 reads as 128 and 0x00
        // 0x80 as -32768.
        QTest::newRow("int8 -1") << "V(INTEGER, b'\\xff')"
                                 << "-1"
                                 << "";
        QTest::newRow("int16 128") << "V(INTEGER, b'\\x80\\x00')"
                                   << "128"
                                   << "";
        QTest::newRow("int16 -32768") << "V(INTEGER, b'\\x00\\x80')"
                                      << "-32768"
                                      << "";
        QTest::newRow("int32") << "V.integer(-100000, 4)"
                               << "-100000"
                               << "";
        // Other lengths (0, 3 and 8 here) give 0, and the following string must still be read
        // correctly.
        QTest::newRow("int empty") << "V(INTEGER, b'')"
                                   << "0"
                                   << "";
        QTest::newRow("int 3 bytes") << "V(INTEGER, b'abc')"
                                     << "0"
                                     << "";
        QTest::newRow("int 8 bytes") << "V(INTEGER, b'12345678')"
                                     << "0"
                                     << "";
        QTest::newRow("float 1") << "V.floats([1.0])"
                                 << "1"
                                 << "";
        QTest::newRow("float 0.5") << "V.floats([0.5])"
                                   << "0.5"
                                   << "";
        // Small floats keep exponent notation, yet -1e-06 is expected to print as 0.
        QTest::newRow("float 1e-05") << "V.floats([1e-05])"
                                     << "1e-05"
                                     << "";
        QTest::newRow("float 1e-06") << "V.floats([1e-06])"
                                     << "1e-06"
                                     << "";
        QTest::newRow("float -1e-06") << "V.floats([-1e-06])"
                                      << "0"
                                      << "";
        // Nine floats stay one space-separated text; structure shows twelve split into rows.
        QTest::newRow("floats 9") << "V.floats(range(9))"
                                  << "0 1 2 3 4 5 6 7 8"
                                  << "";
        // Two trailing bytes, too few for a float, are left out of the text.
        QTest::newRow("floats remainder") << "V(FLOATS, struct.pack('<f', 2.5) + b'xy')"
                                          << "2.5"
                                          << "";
        // Booleans: no bytes or two bytes read as false, a single 1 as true, and a single 2 as
        // true with a 'Boolean error' box.
        QTest::newRow("bool empty") << "V(BOOLEAN, b'')"
                                    << "false"
                                    << "";
        QTest::newRow("bool true") << "V(BOOLEAN, b'\\x01')"
                                   << "true"
                                   << "";
        QTest::newRow("bool 2") << "V(BOOLEAN, b'\\x02')"
                                << "true"
                                << "Boolean error";
        QTest::newRow("bool long") << "V(BOOLEAN, b'\\x01\\x01')"
                                   << "false"
                                   << "";
        // Blobs come out as base64: 'abc' gives YWJj and a single 0xff gives /w==.
        QTest::newRow("blob abc") << "V.blob(b'abc')"
                                  << "YWJj"
                                  << "";
        QTest::newRow("blob ff") << "V.blob(b'\\xff')"
                                 << "/w=="
                                 << "";
        QTest::newRow("string empty") << "V.string('')"
                                      << ""
                                      << "";
        // A two-byte UTF-8 sequence yields two replacement characters, one per byte, so string
        // bytes are not decoded as UTF-8.
        QTest::newRow("string utf-8")
            << "V(STRING, b'\\xc3\\xa9')" << QString(2, QChar(QChar::ReplacementCharacter)) << "";
    }

    // Each value sits between an own value and a following string, so a value
    // that takes too few or too many bytes shows in the string after it.
    void values()
    {
        // plain starts at -1 and failed at true, so the checks show parse leaves plain untouched
        // for packed data and clears failed.
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, box);
        const QByteArray bytes = packChild(value);
        QVERIFY(!bytes.isEmpty());
        int plain = -1;
        bool failed = true;
        const QDomDocument doc =
            PackedXmlReader::parse(bytes, QStringLiteral("a/b.xml"), &plain, &failed);
        QCOMPARE(plain, -1);
        QVERIFY(!failed);
        const QDomElement root = doc.documentElement();
        // The root tag is the last part of the file path.
        QCOMPARE(root.tagName(), QStringLiteral("b.xml"));
        QCOMPARE(root.childNodes().size(), 3);
        QCOMPARE(ownText(root), QStringLiteral("abc"));
        const QDomElement v = root.childNodes().at(1).toElement();
        QCOMPARE(v.tagName(), QStringLiteral("v"));
        QCOMPARE(v.childNodes().size(), 1);
        QVERIFY(v.firstChild().isText());
        QCOMPARE(v.firstChild().toText().data(), text);
        QCOMPARE(ownText(root.childNodes().at(2)), QStringLiteral("end"));
        QCOMPARE(mBoxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QVERIFY2(mBoxes.first().startsWith(box), qPrintable(mBoxes.first()));
        }
    }

    void structure()
    {
        // The tree mixes string children, a float list, a nested node with its own integer and a
        // child, and a node whose child count is -1.
        const QByteArray bytes =
            pack(QStringLiteral("pack_node(N(V.string('abc'), ["
                                "('a', V.string('defg')), ('b', V.string('hi')),"
                                "('m', V.floats(range(12))),"
                                "('n', N(V.integer(5), [('a', V.string('x'))])),"
                                "('neg', N(V.string('q'), [], count=-1))]))"));
        QVERIFY(!bytes.isEmpty());
        int plain = 0;
        bool failed = true;
        const QDomDocument doc =
            PackedXmlReader::parse(bytes, QStringLiteral("x"), &plain, &failed);
        QCOMPARE(plain, 0);
        QVERIFY(!failed);
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("x"));
        const QDomNodeList kids = root.childNodes();
        // Six nodes: the root's own text followed by five child elements.
        QCOMPARE(kids.size(), 6);
        QCOMPARE(ownText(root), QStringLiteral("abc"));
        QCOMPARE(ownText(kids.at(1)), QStringLiteral("defg"));
        QCOMPARE(ownText(kids.at(2)), QStringLiteral("hi"));

        // Twelve floats become four elements row0 to row3 of three values each: row r holds 3r, 3r
        // + 1 and 3r + 2.
        const QDomNodeList rows = kids.at(3).childNodes();
        QCOMPARE(rows.size(), 4);
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(rows.at(r).toElement().tagName(), QStringLiteral("row%1").arg(r));
            QCOMPARE(ownText(rows.at(r)),
                     QStringLiteral("%1 %2 %3").arg(3 * r).arg(3 * r + 1).arg(3 * r + 2));
        }

        const QDomElement n = kids.at(4).toElement();
        QCOMPARE(n.childNodes().size(), 2);
        QCOMPARE(ownText(n), QStringLiteral("5"));
        QCOMPARE(ownText(n.childNodes().at(1)), QStringLiteral("x"));

        // A negative child count: no children, own value still read.
        const QDomElement neg = kids.at(5).toElement();
        QCOMPARE(neg.childNodes().size(), 1);
        QCOMPARE(ownText(neg), QStringLiteral("q"));
    }

    // Each '.model' in the file name becomes '.visual' in the root tag, and a name without a slash
    // is used whole.
    void names_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("root");
        QTest::newRow("model") << "vehicles/x/hull.model"
                               << "hull.visual";
        QTest::newRow("twice") << "a.model.model"
                               << "a.visual.visual";
        QTest::newRow("no slash") << "hull.xml"
                                  << "hull.xml";
    }

    void names()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, root);
        // The name table holds only 'only', so child index 5 is out of range and tagged 'unknown';
        // the root's empty own string still gives an empty text node.
        const QByteArray bytes =
            pack(QStringLiteral("pack_node(N(V.string(''), [('only', V.string('1')), (5, "
                                "V.string('2'))]), names=['only'])"));
        const QDomDocument doc = PackedXmlReader::parse(bytes, fileName);
        QCOMPARE(doc.documentElement().tagName(), root);
        const QDomNodeList kids = doc.documentElement().childNodes();
        QCOMPARE(kids.size(), 3);
        QVERIFY(kids.at(0).isText());
        QCOMPARE(kids.at(0).toText().data(), QString());
        QCOMPARE(kids.at(1).toElement().tagName(), QStringLiteral("only"));
        QCOMPARE(kids.at(2).toElement().tagName(), QStringLiteral("unknown"));
        QCOMPARE(ownText(kids.at(2)), QStringLiteral("2"));
    }

    // A name table of two: the last name, one past it and one before the first.
    void nameIndex_data()
    {
        // Indexes 2 and -1 fall outside a two-name table.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tag");
        QTest::newRow("first") << 0 << "first";
        QTest::newRow("last") << 1 << "last";
        QTest::newRow("equal to the count") << 2 << "unknown";
        QTest::newRow("below the first") << -1 << "unknown";
    }

    void nameIndex()
    {
        QFETCH(int, index);
        QFETCH(QString, tag);
        const QByteArray bytes = pack(QStringLiteral("pack_node(N(V.string(''), [(%1, V.string('x'"
                                                     "))]), names=['first', 'last'])")
                                          .arg(index));
        // Warnings of this parse are read from this Log below.
        Log log;
        const QDomDocument doc = PackedXmlReader::parse(bytes, QStringLiteral("r"));
        const QDomElement child = doc.documentElement().firstChildElement();
        QCOMPARE(child.tagName(), tag);
        QCOMPARE(ownText(child), QStringLiteral("x"));
        const QString warning = QStringLiteral("Packed XML name index out of range: %1").arg(index);
        // The out-of-range warning must appear exactly for the rows that fall back to 'unknown'.
        QCOMPARE(log.text(Warning).contains(warning), tag == QLatin1String("unknown"));
    }

    // Type 7 is no known value type: its element is left empty, one 'Unknown xml data type' box is
    // shown, failed stays false and the next child is still read.
    void oddValues()
    {
        const QByteArray bytes = pack(QStringLiteral(
            "pack_node(N(V.string('o'), [('t', V(7, b'zzz')), ('s', V.string('ok'))]))"));
        bool failed = true;
        const QDomDocument doc =
            PackedXmlReader::parse(bytes, QStringLiteral("r"), nullptr, &failed);
        QVERIFY(!failed);
        const QDomNodeList kids = doc.documentElement().childNodes();
        QCOMPARE(kids.size(), 3);
        QVERIFY(!kids.at(1).hasChildNodes());
        QCOMPARE(ownText(kids.at(2)), QStringLiteral("ok"));
        QCOMPARE(mBoxes.size(), 1);
        QVERIFY(mBoxes.first().startsWith(QStringLiteral("Unknown xml data type")));
    }

    // Every cut of a file ends, reports its short read once and keeps what it read.
    void truncated()
    {
        // Cuts run from 5 bytes up to one byte short of the file; each must set failed, raise
        // exactly one 'Error reading data' box and still return a document rooted at 'r'.
        const QByteArray bytes = pack(QStringLiteral(
            "pack_node(N(V.string('abc'), [('a', N(V.integer(300), [('b', V.floats([1,2,3]))])),"
            "('c', V.blob(b'xyz')), ('d', V.boolean(True))]))"));
        QVERIFY(bytes.size() > 20);
        for (int cut = 5; cut < bytes.size(); ++cut) {
            mBoxes.clear();
            resetFatalErrorState(); // only the first fatal box of a run is shown
            bool failed = false;
            const QDomDocument doc =
                PackedXmlReader::parse(bytes.left(cut), QStringLiteral("r"), nullptr, &failed);
            QVERIFY2(failed, qPrintable(QString::number(cut)));
            QCOMPARE(mBoxes.size(), 1);
            QVERIFY2(mBoxes.first().startsWith(QStringLiteral("Error reading data: ")),
                     qPrintable(mBoxes.first()));
            QCOMPARE(doc.documentElement().tagName(), QStringLiteral("r"));
        }
        // The whole file must parse without failure or box, so the cuts alone cause the errors
        // above.
        mBoxes.clear();
        bool failed = true;
        PackedXmlReader::parse(bytes, QStringLiteral("r"), nullptr, &failed);
        QVERIFY(!failed);
        QVERIFY(mBoxes.isEmpty());
    }

    void deepNesting()
    {
        // Each level is an element whose own value is another element.
        QByteArray bytes = QByteArray::fromHex("454ea16200") + QByteArray(1, '\0');
        // 100000 levels lie far beyond the 512 limit, so reading must stop at the cap; 6 + 513 x 6
        // = 3084 = 0xc0c is the offset in the expected warning.
        for (int i = 0; i < 100000; ++i) {
            bytes += QByteArray::fromHex("000000000000");
        }
        bool failed = false;
        Log log;
        PackedXmlReader::parse(bytes, QStringLiteral("r"), nullptr, &failed);
        // Stopping at the depth cap counts as a failed read.
        QVERIFY(failed);
        // Level 513 starts after the 6-byte head and 513 elements of 6 bytes.
        QVERIFY(log.text(Warning).contains(QStringLiteral(
            "Packed XML: element at 0xc0c is nested deeper than 512 levels; reading stops there")));
    }

    // Text that is not packed goes through the plain XML path: valid, malformed and empty input.
    void plain_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("good") << QByteArray("<root>\n  <a>  x \t y </a>\n  <b/>\n</root>") << true;
        QTest::newRow("malformed") << QByteArray("<a><b></a>") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void plain()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QBuffer buffer;
        buffer.setData(bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        BinaryReader stream(&buffer);
        PackedXmlReader reader(&stream);
        const QDomDocument doc = reader.read(QStringLiteral("r.xml"));
        // plainText is 1 even for malformed or empty text, and no box is raised; only the document
        // differs.
        QCOMPARE(reader.plainText, 1);
        QCOMPARE(doc.documentElement().isNull(), !valid);
        QVERIFY(mBoxes.isEmpty());
        if (valid) {
            const QDomElement root = doc.documentElement();
            QCOMPARE(root.tagName(), QStringLiteral("root"));
            QCOMPARE(root.childNodes().size(), 2);
            // Runs of spaces and tabs inside the text collapse to single spaces.
            QCOMPARE(root.childNodes().at(0).toElement().text(), QStringLiteral(" x y "));
        }
    }

    // Reads through a QBuffer and BinaryReader instead of parse(); the buffer is moved to position
    // 3 first, and the full tree is still expected.
    void packedThroughDevice()
    {
        QBuffer buffer;
        buffer.setData(packChild(QStringLiteral("V.integer(7)")));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        buffer.seek(3);
        BinaryReader stream(&buffer);
        PackedXmlReader reader(&stream);
        const QDomDocument doc = reader.read(QStringLiteral("x/y.model"));
        QCOMPARE(reader.plainText, 0);
        QVERIFY(!reader.failed());
        // '.model' in the file name again becomes '.visual' in the root tag.
        QCOMPARE(doc.documentElement().tagName(), QStringLiteral("y.visual"));
        QCOMPARE(ownText(doc.documentElement().childNodes().at(1)), QStringLiteral("7"));
    }

    // Bytes ff 01 80 ab 00 00 80 3f 00 read little-endian: ff as -1, 01 80 as 0x8001 = -32767, ab
    // as 0xab, 00 00 80 3f as 1.0f; one byte then remains, too few for a 16-bit read.
    void binaryReader()
    {
        QBuffer buffer;
        buffer.setData(QByteArray::fromHex("ff0180ab0000803f00"));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        BinaryReader stream(&buffer);
        QCOMPARE(stream.readCharSigned(), qint8(-1));
        QCOMPARE(stream.readShort(), qint16(-32767));
        QCOMPARE(stream.readChar(), quint8(0xab));
        QCOMPARE(stream.readFloat(), 1.0f);
        QCOMPARE(stream.readShortUnsigned(), quint16(0));
        // The short read returns 0 and marks the stream failed; later reads return 0 or empty, and
        // only the first failure raises a box, naming readShortUnsigned().
        QVERIFY(stream.failed());
        QCOMPARE(stream.readInt(), 0);
        QCOMPARE(stream.readString(), QString());
        QCOMPARE(mBoxes.size(), 1);
        QVERIFY(
            mBoxes.first().startsWith(QStringLiteral("Error reading data: readShortUnsigned()")));
    }
};

// Creates a QCoreApplication and runs every slot of TestPackedXmlReader.
QTEST_GUILESS_MAIN(TestPackedXmlReader)
#include "test_packedxmlreader.moc"
