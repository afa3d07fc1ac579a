/*
 * Tests MoReader, which reads compiled message catalogues, and MoReaderCached, which resolves
 * '#file:id' references against catalogues in a game folder. Catalogues come from two sources: the
 * msgfmt tool run over the PO text below, and buildMo, which lays out header, tables and hash
 * slots by hand so edge cases and damage can be set byte by byte. Reader cases check loading in
 * both byte orders, hash lookup, and that a refused file adds exactly the expected warning,
 * comparing only log text added during the case. Cached cases write catalogues under a game folder
 * in the temporary directory and check when a file is read again and when a failure stays
 * remembered. The Log service stack is created in initTestCase before any case reads
 * Log::instance().
 */
#include "gamedata/moreader.h"
#include "gamedata/moreadercached.h"

#include "core/log.h"

#include "support/servicestack.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <vector>

namespace {

// Catalogue source fed to msgfmt: a header entry, three plain messages, one message with a context
// and one plural, six entries in all; the cache tests rewrite the U.S.S.R. text in a copy of it to
// tell two builds apart.
const QByteArray PO = R"(msgid ""
msgstr "Content-Type: text/plain; charset=UTF-8\n"

msgid "nations/ussr"
msgstr "U.S.S.R."

msgid "carousel_tank_filter/all"
msgstr "Alle"

msgid "umlaut"
msgstr "Größe"

msgctxt "ctx"
msgid "thing"
msgstr "Ding"

msgid "one tank"
msgid_plural "many tanks"
msgstr[0] "ein Panzer"
msgstr[1] "Panzer"
)";

// Writes a 32-bit word little-endian at a byte offset; the array must already reach offset + 4,
// since the write does not grow it.
void putWord(QByteArray &bytes, int offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// A little-endian catalogue with the given strings (string 0 is the header) and
// hash table written as given.
QByteArray buildMo(const QList<QPair<QByteArray, QByteArray>> &strings,
                   const std::vector<quint32> &table)
{
    // Layout: 28-byte header, message-id table at o, translation table at t (8 bytes per string
    // each, length then offset), hash table at h, and the strings appended after it. For two
    // strings and three slots: o = 28, t = 44, h = 60, strings start at 72.
    const int n = strings.size();
    const int o = 28;
    const int t = o + 8 * n;
    const int h = t + 8 * n;
    QByteArray bytes(h + 4 * int(table.size()), '\0');
    // Header words: magic at 0, string count at 8, the two table offsets at 12 and 16, slot count
    // at 20 and hash offset at 24; the word at 4 stays zero.
    putWord(bytes, 0, 0x950412DE);
    putWord(bytes, 8, quint32(n));
    putWord(bytes, 12, quint32(o));
    putWord(bytes, 16, quint32(t));
    putWord(bytes, 20, quint32(table.size()));
    putWord(bytes, 24, quint32(h));
    for (size_t i = 0; i < table.size(); ++i) {
        putWord(bytes, h + 4 * int(i), table[i]);
    }
    // Each string's offset is the array size just before it is appended, so texts follow in the
    // order id, translation, id, translation; the length word leaves out the NUL appended after
    // each text.
    for (int i = 0; i < n; ++i) {
        for (int side = 0; side < 2; ++side) {
            const QByteArray &text = side == 0 ? strings[i].first : strings[i].second;
            putWord(bytes, (side == 0 ? o : t) + 8 * i, quint32(text.size()));
            putWord(bytes, (side == 0 ? o : t) + 8 * i + 4, quint32(bytes.size()));
            bytes += text + '\0';
        }
    }
    return bytes;
}

// Creates missing parent folders so catalogue paths under the game folder can be written; QVERIFY
// returns only from this helper, so a failed open is recorded while the calling case keeps
// running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Each private slot is a QTest case, fed rows by the _data slot of the same name; mTemp is shared
// by all cases, so files written by one case remain for later ones.
class TestMoReader : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceStack<Log>> mServices;

private:
    QTemporaryDir mTemp;

    // Runs msgfmt with the given options over po and returns the catalogue bytes, or an empty
    // array if the tool fails, runs past 30 seconds or leaves no readable file; callers check for
    // empty first.
    QByteArray msgfmt(const QStringList &options, const QByteArray &po = PO)
    {
        const QString in = mTemp.filePath(QStringLiteral("in.po"));
        const QString out = mTemp.filePath(QStringLiteral("out.mo"));
        // Removes the previous output so a failed run cannot hand back a catalogue left by an
        // earlier call.
        QFile::remove(out);
        writeFile(in, po);
        QProcess process;
        process.start(QStringLiteral("msgfmt"),
                      options + QStringList {QStringLiteral("-o"), out, in});
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            return QByteArray();
        }
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString gameFolder() const { return mTemp.filePath(QStringLiteral("game")); }
    // Path of a named catalogue inside the game folder; splitReference is expected to turn a
    // reference's file part into this path with native separators.
    QString catalogue(const QString &name) const
    {
        return gameFolder() + QStringLiteral("/res/text/LC_MESSAGES/") + name
               + QStringLiteral(".mo");
    }

private slots:
    // Stops the run early when the temporary folder could not be made, since every case writes
    // into it.
    void initTestCase()
    {
        QVERIFY(mTemp.isValid());
        // Created once here and reset in cleanupTestCase after the last case.
        mServices = std::make_unique<ServiceStack<Log>>();
    }

    void cleanupTestCase() { mServices.reset(); }

    void hash_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<quint32>("hash");
        QTest::newRow("empty") << QByteArray() << 0u;
        QTest::newRow("a") << QByteArray("a") << 97u;
        QTest::newRow("ussr") << QByteArray("nations/ussr") << 36600514u;
        QTest::newRow("all") << QByteArray("carousel_tank_filter/all") << 109864156u;
    }

    void hash()
    {
        QFETCH(QByteArray, text);
        QFETCH(quint32, hash);
        QCOMPARE(MoReader::hashString(text), hash);
    }

    // Each catalogue test runs once on msgfmt's default output and once forced to big-endian.
    void msgfmtCatalogues_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("little") << QStringList();
        QTest::newRow("big") << QStringList {QStringLiteral("--endianness=big")};
    }

    void msgfmtCatalogues()
    {
        QFETCH(QStringList, options);
        const QByteArray bytes = msgfmt(options);
        QVERIFY(!bytes.isEmpty());
        MoReader reader;
        QVERIFY(reader.loadData(bytes));
        // Only the big-endian row passes an option, so byteSwapped is expected exactly when
        // options is not empty.
        QCOMPARE(reader.byteSwapped, !options.isEmpty());
        // Six strings are the header plus five messages, while messageIds holds five entries; the
        // loop below requires lookup to find every one of them.
        QCOMPARE(reader.stringCount, 6u);
        QCOMPARE(reader.messageIds.size(), 5);
        QCOMPARE(reader.translate(QStringLiteral("nations/ussr")), QStringLiteral("U.S.S.R."));
        QCOMPARE(reader.translate(QStringLiteral("carousel_tank_filter/all")),
                 QStringLiteral("Alle"));
        QCOMPARE(reader.translate(QStringLiteral("umlaut")), QString::fromUtf8("Größe"));
        QCOMPARE(reader.translate(QStringLiteral("one tank")), QStringLiteral("ein Panzer"));
        for (const QString &id : reader.messageIds) {
            QVERIFY2(reader.lookup(id) >= 0, qPrintable(id));
        }
        // The empty id is the catalogue header, as gettext gives it.
        QVERIFY(reader.translate(QString()).startsWith(QStringLiteral("Content-Type")));

        // Counts earlier matching warnings so the check below sees exactly one new one, whatever
        // other cases logged.
        const int before =
            Log::instance()->text(Warning).count(QStringLiteral("Could not translate: thing"));
        // 'thing' exists only under the context ctx, so the bare id is not found; translate then
        // falls back to the id itself and logs one warning.
        QCOMPARE(reader.lookup(QStringLiteral("thing")), -1);
        QCOMPARE(reader.translate(QStringLiteral("thing")), QStringLiteral("thing"));
        QCOMPARE(Log::instance()->text(Warning).count(QStringLiteral("Could not translate: thing")),
                 before + 1);
    }

    // Pairs damaged bytes with the warning the reader must add; an empty warning means nothing may
    // be logged.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("warning");
        // 28-byte header, two tables of 2 x 8 bytes, 3 hash slots: 72 bytes and the strings.
        const QByteArray good = buildMo({{"", "h"}, {"a", "b"}}, {0, 2, 0});
        // Strings '' (1), 'h' (2), 'a' (2) and 'b' (2), each with its NUL, add 7 bytes, giving 79.
        QCOMPARE(good.size(), 72 + 7);
        QByteArray magic = good;
        magic[0] = 'x';
        QByteArray count = good;
        // A count of 0xFFFFFFFF makes the id table need 8 x 0xFFFFFFFF = 34359738360 bytes from
        // offset 28 (0x1c), where 79 - 28 = 51 remain.
        putWord(count, 8, 0xFFFFFFFF);
        QByteArray originals = good;
        // Moves the id table to 79 - 8 = 71 (0x47); its two entries need 16 bytes but only 8
        // remain.
        putWord(originals, 12, quint32(good.size() - 8));
        QByteArray hashTable = good;
        // 0x40000000 slots of 4 bytes need 4294967296 bytes from the hash table at 60 (0x3c),
        // where 19 remain; that figure exceeds 32 bits, so the expected text shows the size
        // reported without wrapping.
        putWord(hashTable, 20, 0x40000000);
        // The texts of a wrong magic and an empty hash table are debug output only.
        QTest::newRow("magic") << magic << "";
        QTest::newRow("short") << good.left(20) << "header needs 28 bytes, the file holds 20";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("no hash") << msgfmt({QStringLiteral("--no-hash")}) << "";
        QTest::newRow("count") << count
                               << "message-id table at 0x1c needs 34359738360 bytes, 51 remain in "
                                  "the file of 79 bytes";
        QTest::newRow("originals")
            << originals
            << "message-id table at 0x47 needs 16 bytes, 8 remain in the file "
               "of 79 bytes";
        QTest::newRow("hash size") << hashTable
                                   << "hash table at 0x3c needs 4294967296 bytes, 19 remain in the "
                                      "file of 79 bytes";
    }

    // Every refused load must leave data empty and lookup at -1, and add either nothing or exactly
    // one line carrying the file name passed to loadData.
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, warning);
        const QString before = Log::instance()->text(Warning);
        MoReader reader;
        QVERIFY(!reader.loadData(bytes, QStringLiteral("x.mo")));
        QVERIFY(reader.data.isEmpty());
        QCOMPARE(reader.lookup(QStringLiteral("a")), -1);
        const QString added = Log::instance()->text(Warning).mid(before.size());
        if (warning.isEmpty()) {
            QVERIFY2(added.isEmpty(), qPrintable(added));
        } else {
            QCOMPARE(added.count(QLatin1Char('\n')), 1);
            QVERIFY2(added.contains(QStringLiteral("MoReader: x.mo: ") + warning),
                     qPrintable(added));
        }
    }

    // A catalogue made by msgfmt with one of its tables copied to the end of the file,
    // so that the table ends on the last byte; cut by one byte, it runs past the end.
    void tableAtEnd_data()
    {
        // field is the header offset of the table's position word: 12 for ids, 16 for
        // translations, 24 for the hash table.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("cut");
        for (const auto &[field, name] :
             {std::pair(12, "message-id table"), std::pair(16, "translation table"),
              std::pair(24, "hash table")}) {
            QTest::addRow("%s at the end", name) << field << QString::fromLatin1(name) << 0;
            QTest::addRow("%s one byte short", name) << field << QString::fromLatin1(name) << 1;
        }
    }

    void tableAtEnd()
    {
        QFETCH(int, field);
        QFETCH(QString, name);
        QFETCH(int, cut);
        QByteArray bytes = msgfmt({});
        QVERIFY(!bytes.isEmpty());
        auto wordAt = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
        // The hash table spans 4 bytes per slot (slot count at 20), the other tables 8 bytes per
        // string (count at 8).
        const int length = field == 24 ? 4 * int(wordAt(20)) : 8 * int(wordAt(8));
        const int start = bytes.size();
        // Appends a copy of the table and points the header at it, so the table ends on the last
        // byte; chopping cut bytes then leaves it one byte short.
        bytes += bytes.mid(int(wordAt(field)), length);
        putWord(bytes, field, quint32(start));
        bytes.chop(cut);
        const QString before = Log::instance()->text(Warning);
        MoReader reader;
        QCOMPARE(reader.loadData(bytes, QStringLiteral("x.mo")), cut == 0);
        // With the moved table intact, loading succeeds and lookups through it still work.
        if (cut == 0) {
            QCOMPARE(reader.translate(QStringLiteral("umlaut")), QString::fromUtf8("Größe"));
            return;
        }
        // For the short case the table at start needs length bytes, length - 1 remain, and the
        // file holds start + length - 1 bytes.
        QCOMPARE(Log::instance()->text(Warning).mid(before.size()).trimmed(),
                 QStringLiteral("[ Warning ] MoReader: x.mo: %1 at 0x%2 needs %3 bytes, %4 "
                                "remain in the file of %5 bytes")
                     .arg(name, QString::number(start, 16))
                     .arg(length)
                     .arg(length - 1)
                     .arg(start + length - 1));
    }

    // As the found column shows, a slot holds string index + 1: value 2 finds 'Tank' at index 1
    // and 3 finds 'gun' at index 2.
    void handBuiltTables_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("found");
        const QList<QPair<QByteArray, QByteArray>> strings {
            {"", "h"}, {"Tank", "Panzer"}, {"gun", "Kanone"}};
        QTest::newRow("1 slot") << buildMo(strings, {2}) << "Tank" << 1;
        // With one slot every id probes slot 0; 'tANK' is expected to match 'Tank' there, so the
        // id comparison ignores case.
        QTest::newRow("1 slot other case") << buildMo(strings, {2}) << "tANK" << 1;
        // 'gun' probes the same slot, finds a different id and must report a miss.
        QTest::newRow("1 slot miss") << buildMo(strings, {2}) << "gun" << -1;
        QTest::newRow("2 table a") << buildMo(strings, {2, 3}) << "Tank" << 1;
        QTest::newRow("2 table b") << buildMo(strings, {2, 3}) << "gun" << 2;
        // Every slot is filled, so the search cannot end at an empty slot and must still give up
        // with -1.
        QTest::newRow("full miss") << buildMo(strings, {2, 3, 2, 3, 2}) << "none" << -1;
        // Slot value 9 points past the three strings and counts as not found.
        QTest::newRow("entry past count") << buildMo(strings, {9}) << "Tank" << -1;
        QTest::newRow("offset past end") << [&] {
            QByteArray b = buildMo(strings, {2});
            // 28 + 8 + 4 is the offset word of the id entry for 'Tank'; pointing it far past the
            // file must give a miss.
            putWord(b, 28 + 8 + 4, 0x7FFFFFFF);
            return b;
        }() << "Tank" << -1;
    }

    // For any hit, translate must return the same text as translatedString at the found index.
    void handBuiltTables()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, id);
        QFETCH(int, found);
        MoReader reader;
        QVERIFY(reader.loadData(bytes));
        QCOMPARE(reader.lookup(id), found);
        if (found >= 0) {
            QCOMPARE(reader.translate(id), reader.translatedString(found));
        }
    }

    // Chopping the last byte removes the NUL after 'tail', the final string in the file, yet the
    // full text is still expected.
    void unterminatedString()
    {
        QByteArray bytes = buildMo({{"", "h"}, {"a", "tail"}}, {2});
        bytes.chop(1);
        MoReader reader;
        QVERIFY(reader.loadData(bytes));
        QCOMPARE(reader.translate(QStringLiteral("a")), QStringLiteral("tail"));
    }

    // References are '#file:id' or 'file:id'; the rows show only the first two colon-separated
    // parts are used, each '#' is dropped from the file part, and plain text gives no parts.
    void splitReference_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("id");
        QTest::newRow("hash") << "#menu:nations/ussr"
                              << "menu"
                              << "nations/ussr";
        QTest::newRow("no hash") << "menu:x"
                                 << "menu"
                                 << "x";
        QTest::newRow("three parts") << "#a:b:c"
                                     << "a"
                                     << "b";
        QTest::newRow("inner hash") << "#me#nu:x"
                                    << "menu"
                                    << "x";
        QTest::newRow("plain") << "plain text"
                               << ""
                               << "";
    }

    void splitReference()
    {
        QFETCH(QString, reference);
        QFETCH(QString, file);
        QFETCH(QString, id);
        MoReaderCached cached;
        cached.setGamePath(gameFolder());
        const QStringList parts = cached.splitReference(reference);
        // With no parts, translate returns the reference unchanged.
        if (file.isEmpty()) {
            QVERIFY(parts.isEmpty());
            QCOMPARE(cached.translate(reference), reference);
            return;
        }
        QCOMPARE(parts, (QStringList {QDir::toNativeSeparators(catalogue(file)), id}));
    }

    void cache()
    {
        const QByteArray menu = msgfmt({});
        QVERIFY(!menu.isEmpty());
        writeFile(catalogue(QStringLiteral("menu")), menu);
        MoReaderCached cached;
        // The most recently constructed MoReaderCached is expected to be the one instance()
        // returns.
        QCOMPARE(MoReaderCached::instance(), &cached);
        cached.setGamePath(gameFolder());
        QCOMPARE(cached.translate(QStringLiteral("#menu:nations/ussr")),
                 QStringLiteral("U.S.S.R."));

        // The file is read once: a rewrite does not show while it stays cached.
        writeFile(catalogue(QStringLiteral("menu")),
                  msgfmt({}, QByteArray(PO).replace("U.S.S.R.", "Union")));
        // The reference without '#' names the same file, and the text of the first build is still
        // returned.
        QCOMPARE(cached.translate(QStringLiteral("menu:nations/ussr")), QStringLiteral("U.S.S.R."));

        // A missing file translates to an empty string and drops the held reader and its path, so
        // the next menu reference reads the file again and sees the rewritten text.
        QCOMPARE(cached.translate(QStringLiteral("#missing:nations/ussr")), QString());
        QVERIFY(cached.currentPath.isEmpty());
        QVERIFY(!cached.reader);
        QCOMPARE(cached.translate(QStringLiteral("#menu:nations/ussr")), QStringLiteral("Union"));
        // An id absent from a loaded catalogue comes back as the id itself.
        QCOMPARE(cached.translate(QStringLiteral("#menu:nope")), QStringLiteral("nope"));
    }

    // A damaged catalogue is read and reported once, until the game folder changes.
    void damagedCatalogue()
    {
        // Damage: the hash offset is set to the file size, so 4 x slots bytes are needed and none
        // remain, which gives the expected message with that offset in hex.
        const QByteArray good = msgfmt({});
        QVERIFY(!good.isEmpty());
        QByteArray damaged = good;
        const quint32 hashSlots = qFromLittleEndian<quint32>(good.constData() + 20);
        putWord(damaged, 24, quint32(good.size()));
        const QString second = mTemp.filePath(QStringLiteral("second"));
        const QString path = QDir::toNativeSeparators(catalogue(QStringLiteral("damaged")));
        writeFile(path, damaged);
        writeFile(catalogue(QStringLiteral("menu")), good);

        MoReaderCached cached;
        cached.setGamePath(gameFolder());
        const QString expected =
            QStringLiteral("MoReader: %1: hash table at 0x%2 needs %3 bytes, 0 "
                           "remain in the file of %4 bytes")
                .arg(path, QString::number(good.size(), 16))
                .arg(4 * hashSlots)
                .arg(good.size());
        // Counting matches of the full message keeps warnings from earlier cases out of the
        // comparison.
        const int before = Log::instance()->text(Warning).count(expected);
        QCOMPARE(cached.translate(QStringLiteral("#menu:nations/ussr")),
                 QStringLiteral("U.S.S.R."));
        // Three tries at the damaged file must add only one warning, since the failure is
        // remembered for that path.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(cached.translate(QStringLiteral("#damaged:nations/ussr")), QString());
        }
        QCOMPARE(Log::instance()->text(Warning).count(expected), before + 1);
        // The catalogue held before is kept: a remembered failure loads nothing.
        QCOMPARE(cached.translate(QStringLiteral("#menu:nations/ussr")),
                 QStringLiteral("U.S.S.R."));
        QCOMPARE(cached.translate(QStringLiteral("#damaged:nations/ussr")), QString());
        QCOMPARE(cached.currentPath, QDir::toNativeSeparators(catalogue(QStringLiteral("menu"))));

        // Mended in place, it stays refused until the game path changes.
        writeFile(path, good);
        QCOMPARE(cached.translate(QStringLiteral("#damaged:nations/ussr")), QString());
        // Moving to another folder and back clears the remembered failure, so the mended file then
        // loads; the final count shows no further warning of this text was added.
        cached.setGamePath(second);
        QCOMPARE(cached.translate(QStringLiteral("#damaged:nations/ussr")), QString());
        cached.setGamePath(gameFolder());
        QCOMPARE(cached.translate(QStringLiteral("#damaged:nations/ussr")),
                 QStringLiteral("U.S.S.R."));
        QCOMPARE(Log::instance()->text(Warning).count(expected), before + 1);
    }
};

// Creates a QCoreApplication and runs every slot of TestMoReader.
QTEST_GUILESS_MAIN(TestMoReader)
#include "test_moreader.moc"
