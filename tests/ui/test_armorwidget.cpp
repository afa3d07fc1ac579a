// The Armor Inspector's read-out of a shot: the HTML built from the records (texts,
// paragraph colours by hit class, ricochet and free-travel lines, escaped names) and
// what the dock writes into its results box.
#include "ui/armorwidget.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

namespace {

// Builds a record whose angle fields are fixed and whose effective armor is always 1.5 times the
// armor given, so each expected line can be written out by hand; for example, armor 40 gives
// "Armor: 40mm (60mm effective)" and armor 20 gives 30mm.
RayResult record(const QString &material, qint32 hitClass, float armor, float freeTravel = 0.0f,
                 bool ricochet = false)
{
    RayResult r;
    r.material = material;
    r.hitClass = hitClass;
    r.armor = armor;
    r.effectiveArmor = armor * 1.5f;
    r.angle = 33.5f;
    r.normalizedAngle = 31.5f;
    r.freeTravel = freeTravel;
    r.ricochet = ricochet;
    return r;
}

// Rebuilds one paragraph as resultsHtml writes it: black text on the given background. The
// background string carries its own trailing semicolon, because the miss colour is written without
// one and the hit-class colours with one.
QString para(const QString &background, const QString &text)
{
    return QStringLiteral("<p style=\"color: black;background-color: ") + background
           + QStringLiteral("\">") + text + QStringLiteral("</p>");
}

} // namespace

class TestArmorWidget : public QObject
{
    Q_OBJECT

private slots:
    void missIsThreeZeroLinesOnPink()
    {
        // A default record with only its material set stands for a miss. Its three lines show zero
        // angles and zero armor, all on pink with no semicolon after the colour.
        RayResult miss;
        miss.material = QStringLiteral("Missed");
        const QString deg(QChar(0x00B0));
        QCOMPARE(
            ArmorWidget::resultsHtml({miss}),
            para(QStringLiteral("#FF99FF"), QStringLiteral("Material: Missed"))
                + para(QStringLiteral("#FF99FF"), QStringLiteral("Angle: 0") + deg
                                                      + QStringLiteral(" (0") + deg
                                                      + QStringLiteral(" normalized)"))
                + para(QStringLiteral("#FF99FF"), QStringLiteral("Armor: 0mm (0mm effective)")));
        // An empty list gives an empty string, not an empty paragraph.
        QCOMPARE(ArmorWidget::resultsHtml({}), QString());
    }

    void recordsInOrderWithRicochetAndFreeTravel()
    {
        // Two records of different classes check that each keeps its own colour, that names are
        // HTML-escaped, and that the ricochet and free-travel lines stay with the record that has
        // them.
        const RayResultsList records = {
            record(QStringLiteral("hull_front"), HitRegular, 40.0f, 0.125f, true),
            record(QStringLiteral("<b>&track"), HitTrack, 20.0f, 0.5f)};
        const QString html = ArmorWidget::resultsHtml(records);
        const QString deg(QChar(0x00B0));
        // The first record is followed by a ricochet line on teal and then a free-travel line on
        // white; free travel 0.125 is shown as 12.5cm, so the value is multiplied by 100. The
        // second record has free travel 0.5, yet the expected HTML has no free-travel line after
        // it.
        const QString expected =
            para(QStringLiteral("#FF6666;"), QStringLiteral("Material: hull_front"))
            + para(QStringLiteral("#FF6666;"), QStringLiteral("Angle: 33.5") + deg
                                                   + QStringLiteral(" (31.5") + deg
                                                   + QStringLiteral(" normalized)"))
            + para(QStringLiteral("#FF6666;"), QStringLiteral("Armor: 40mm (60mm effective)"))
            + para(QStringLiteral("#008080;"), QStringLiteral("Ricochet"))
            + para(QStringLiteral("white;"), QStringLiteral("Free Travel: 12.5cm"))
            // A name from a game file stays text.
            + para(QStringLiteral("#66FF99;"), QStringLiteral("Material: &lt;b&gt;&amp;track"))
            + para(QStringLiteral("#66FF99;"), QStringLiteral("Angle: 33.5") + deg
                                                   + QStringLiteral(" (31.5") + deg
                                                   + QStringLiteral(" normalized)"))
            + para(QStringLiteral("#66FF99;"), QStringLiteral("Armor: 20mm (30mm effective)"));
        QCOMPARE(html, expected);
    }

    // The colour column includes the character that follows the colour. This separates the spaced
    // class, written without a semicolon, from the others, written with one. Track and gun share a
    // colour.
    void classColours_data()
    {
        QTest::addColumn<int>("hitClass");
        QTest::addColumn<QString>("colour");
        QTest::newRow("spaced") << int(HitSpaced) << "#FF99FF\"";
        QTest::newRow("surveying device") << int(HitSurveyingDevice) << "#66CCFF;\"";
        QTest::newRow("track") << int(HitTrack) << "#66FF99;\"";
        QTest::newRow("gun") << int(HitGun) << "#66FF99;\"";
        QTest::newRow("regular") << int(HitRegular) << "#FF6666;\"";
    }

    void classColours()
    {
        QFETCH(int, hitClass);
        QFETCH(QString, colour);
        const QString html = ArmorWidget::resultsHtml({record(QStringLiteral("m"), hitClass, 1)});
        // A lone record with no ricochet and zero free travel gives exactly three paragraphs
        // (material, angle, armor), so its colour must appear three times.
        QCOMPARE(html.count(QStringLiteral("background-color: ") + colour), 3);
    }

    // What the user sees: one box paragraph per line, backgrounds painted.
    void dockWritesParagraphsIntoItsBox()
    {
        // The dock finds its results box by the object name armorResultsText. The test supplies
        // its own box under that name and fills it with old text, which the read-out must replace.
        ArmorWidget dock;
        auto *box = new QPlainTextEdit(&dock);
        box->setObjectName(QStringLiteral("armorResultsText"));
        dock.setWidget(box);
        box->setPlainText(QStringLiteral("old shot"));
        // The first record has free travel 0.3, so its three lines are followed by "Free Travel:
        // 30cm" at index 3. The second record adds three more lines, for seven blocks in all.
        dock.armorHitResult({record(QStringLiteral("a"), HitSurveyingDevice, 10.0f, 0.3f),
                             record(QStringLiteral("b"), HitRegular, 20.0f)});
        QStringList texts;
        QList<QColor> backgrounds;
        // Walking the document's blocks reads what the box actually holds, so the check covers how
        // the paragraph styles became block backgrounds.
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
            texts.append(block.text());
            backgrounds.append(block.blockFormat().background().color());
        }
        QCOMPARE(texts.size(), 7);
        QCOMPARE(texts.first(), QStringLiteral("Material: a"));
        QCOMPARE(texts.at(3), QStringLiteral("Free Travel: 30cm"));
        QCOMPARE(texts.last(), QStringLiteral("Armor: 20mm (30mm effective)"));
        QCOMPARE(backgrounds.first(), QColor(QStringLiteral("#66CCFF")));
        QCOMPARE(backgrounds.at(3), QColor(Qt::white));
        QCOMPARE(backgrounds.last(), QColor(QStringLiteral("#FF6666")));

        // The Visibility property does not exist until the dock is first shown; after that it
        // follows show and hide.
        QVERIFY(dock.property("Visibility").isNull());
        dock.show();
        QVERIFY(dock.property("Visibility").toBool());
        dock.hide();
        QVERIFY(!dock.property("Visibility").toBool());
    }

    // A shot through several plates opens on the plate that was hit first, however far
    // the box was scrolled before.
    void readOutOpensOnTheFirstPlate()
    {
        ArmorWidget dock;
        auto *box = new QPlainTextEdit(&dock);
        box->setObjectName(QStringLiteral("armorResultsText"));
        dock.setWidget(box);
        // Five lines of height are too few for eleven read-out lines (3+1+3+1+3), so the box must
        // be able to scroll.
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 5);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        const RayResultsList shot = {record(QStringLiteral("first"), HitRegular, 100.0f, 0.1f),
                                     record(QStringLiteral("second"), HitSpaced, 30.0f, 0.2f),
                                     record(QStringLiteral("last"), HitTrack, 20.0f)};
        // The second round starts with the box scrolled to the bottom, so a new read-out must
        // reset both the scroll bar and the text cursor to the top rather than keep the old
        // position.
        for (int round = 0; round < 2; ++round) {
            dock.armorHitResult(shot);
            // Processing events lets the box lay out the new text before the scroll bar range is
            // read.
            QCoreApplication::processEvents();
            QVERIFY(box->verticalScrollBar()->maximum() > 0);
            QCOMPARE(box->verticalScrollBar()->value(), 0);
            QCOMPARE(box->textCursor().position(), 0);
            box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
        }
    }
};

QTEST_MAIN(TestArmorWidget)
#include "test_armorwidget.moc"
