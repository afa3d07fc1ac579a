// The INI text made in memory must read back through QSettings as the value written.

#include "core/initext.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestIniText : public QObject
{
    Q_OBJECT

private:
    // Holds every INI file the tests write; the folder and its files go away with the test object.
    QTemporaryDir mDir;
    // Counts the files written so far, so the first read uses "1.ini", the next "2.ini", and so
    // on.
    int mFiles = 0;

    // Each read uses a new file: QSettings caches a file it has read by size and time.
    QVariant readBack(const QByteArray &text)
    {
        const QString path = mDir.filePath(QStringLiteral("%1.ini").arg(++mFiles));
        QFile file(path);
        // A failed open or a short write returns a marker string instead of a value, so the
        // comparison fails and shows that text rather than reading a partial file.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            return QStringLiteral("<not written>");
        }
        // Closing flushes the bytes to disk before QSettings opens the same path.
        file.close();
        const QSettings settings(path, QSettings::IniFormat);
        // Any read error gives the "<unreadable>" marker; otherwise the value of "Key" is read at
        // top level, the key iniText was given.
        return settings.status() == QSettings::NoError ? settings.value(QStringLiteral("Key"))
                                                       : QStringLiteral("<unreadable>");
    }

private slots:
    void stringListsReadBack_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::newRow("none") << QStringList();
        QTest::newRow("one") << QStringList {"Lynx"};
        // A list holding one empty string is not the empty list; both must come back exactly as
        // given.
        QTest::newRow("one empty") << QStringList {""};
        QTest::newRow("empty ones") << QStringList {"", "a", ""};
        QTest::newRow("separators") << QStringList {"x,y", "semi;colon", "eq=al", "a, b"};
        QTest::newRow("quotes and backslashes") << QStringList {"q\"u", "b\\s", "\"", "\\"};
        QTest::newRow("blanks at the ends") << QStringList {" lead", "trail ", " ", "in side"};
        // QSettings' INI format gives values that start with "@" a special meaning, so plain
        // strings that start with it must still come back as plain strings.
        QTest::newRow("at signs") << QStringList {"@at", "@@x", "@Invalid()", "@ByteArray(x)"};
        QTest::newRow("non-ASCII") << QStringList {"Pz. \u00dcber", "\u0422-34", "\u65e5\u672c",
                                                   "\U0001F600 tank", "\x7f"};
        QTest::newRow("control characters")
            << QStringList {"tab\there", "nl\nx\r", QString(QChar(1)) + "1a", "\a\b\f\v",
                            QString(QChar(0x1f)) + "F"};
        QTest::newRow("NUL") << QStringList {QString(QChar(0)) + "0x", "a" + QString(QChar(0))};
    }
    void stringListsReadBack()
    {
        QFETCH(QStringList, values);
        const QVariant value = readBack(iniText(QStringLiteral("Key"), values));
        QCOMPARE(value.toStringList(), values);
    }

    void byteArraysReadBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray every;
        for (int i = 0; i < 256; ++i) {
            every += char(i);
        }
        QByteArray reversed = every;
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("plain") << QByteArray("abc");
        QTest::newRow("every byte") << every;
        QTest::newRow("every byte, reversed") << reversed;
        // The literal is split so each hex escape ends before the following 1, a or F, and the
        // explicit length 7 keeps the leading NUL; each escaped byte is followed by a hex digit.
        QTest::newRow("hex digit after escapes") << QByteArray("\x00"
                                                               "1\x80"
                                                               "a\x1f"
                                                               "F\x7e",
                                                               7);
        QTest::newRow("blanks at the ends") << QByteArray(" x ");
    }
    void byteArraysReadBack()
    {
        QFETCH(QByteArray, bytes);
        const QVariant value = readBack(iniText(QStringLiteral("Key"), bytes));
        // The value must come back typed as a byte array, not as a string that only converts to
        // equal bytes.
        QCOMPARE(value.typeId(), QMetaType::QByteArray);
        QCOMPARE(value.toByteArray(), bytes);
    }
};

QTEST_GUILESS_MAIN(TestIniText)
#include "test_initext.moc"
