// The UV-map dialog on triangles made in the test: painting, tabs, the save buttons
// and the files they write, read back with ImageMagick, libtiff, libxml2 and librsvg.
// Textures are DDS files made by ImageMagick in the mod folder, which FileManager
// searches first. Boxes and choosers are answered through the dialog seam.
#include "tools/uvgenerateui.h"

#include "tank/tanktestsupport.h"

#include "support/fulldisk.h"
#include "support/readonlyfolder.h"

#include <QDomDocument>
#include <QImageReader>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

// Wide is made 64 by 32, Hull 32 by 32 and the turret 16 by 16, so each saved size shows whose
// texture it came from.
const QString WIDE = QStringLiteral("vehicles/test/Wide_AM.dds");
const QString SQUARE = QStringLiteral("vehicles/test/Hull_AM.dds");
// Its name is part of the other's: a tab must not be matched to it by name.
const QString LONGER = QStringLiteral("vehicles/test/Turret_Hull_AM.dds");
// An upper-case extension and contents that are not a DDS, so its size cannot be read.
const QString BROKEN = QStringLiteral("vehicles/test/Broken_AM.DDS");

// One UV triangle on the named texture; an empty name means no texture.
UvMapEntry triangle(const QString &texture, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    return UvMapEntry {{a, b, c}, texture};
}

// Waits up to a minute; on a timeout or a non-zero exit the result is "failed: " and the error
// output, so a comparison with the expected text shows why. Success gives the trimmed standard
// output, empty for tools that print nothing.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError());
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Share of pixels with a grey level under 128; a 64 by 32 image with 1024 dark pixels gives 0.5.
double darkShare(const QImage &image)
{
    qint64 dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            dark += qGray(image.pixel(x, y)) < 128;
        }
    }
    return double(dark) / (qint64(image.width()) * image.height());
}

} // namespace

class TestUvGenerateUI : public QObject
{
    Q_OBJECT

    std::unique_ptr<TankServices> mServices;
    // Every box asked through the seam, cleared before each test.
    QList<MessageBoxRequest> mBoxes;
    // Every file chooser asked, in order.
    QList<FileChooserRequest> mChoosers;
    QStringList mAnswers; // one per chooser; empty cancels
    // Folder under the services' path that saved maps go to.
    QString mOut;

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const MessageBoxRequest &box : mBoxes) {
            texts.append(box.text);
        }
        return texts;
    }

    // A dialog with distinct colours and three textures' triangles, generated.
    std::unique_ptr<UvGenerateUI> generated()
    {
        // Black fill, blue brush; the background chooser answers an invalid colour, which leaves
        // the background as it was, white in the previews. The empty handler unsets the seam
        // again.
        auto dialog = std::make_unique<UvGenerateUI>();
        setColorChooserHandler([](const ColorChooserRequest &) { return QColor(Qt::black); });
        dialog->ui.fillColourButton->click();
        setColorChooserHandler([](const ColorChooserRequest &) { return QColor(Qt::blue); });
        dialog->ui.brushColourButton->click();
        setColorChooserHandler([](const ColorChooserRequest &) { return QColor(); });
        dialog->ui.backgroundColourButton->click();
        setColorChooserHandler({});
        // WIDE and SQUARE get the top-left half of UV space, LONGER the other half, and the last
        // entry has no texture at all.
        const QVector<UvMapEntry> entries = {
            triangle(WIDE, {0, 0}, {1, 0}, {0, 1}),
            triangle(SQUARE, {0, 0}, {1, 0}, {0, 1}),
            triangle(LONGER, {1, 1}, {0, 1}, {1, 0}),
            triangle(QString(), {0, 0}, {1, 0}, {0, 1}),
        };
        dialog->buildTabs(entries, {WIDE, SQUARE, LONGER, QString()});
        dialog->generate();
        return dialog;
    }

private slots:
    void initTestCase()
    {
        // Services come first, since modPath() and path() are read from them.
        mServices = std::make_unique<TankServices>();
        // Generate collects nothing without a loader: the test hands the triangles.
        delete TankLoader::instance();
        const QString test = mServices->modPath() + QStringLiteral("/vehicles/test/");
        QDir().mkpath(test);
        // Solid red, uncompressed DDS files at the given sizes; convert prints nothing on success,
        // so any other result fails here.
        for (const auto &[name, size] : {std::pair {"Wide_AM.dds", "64x32"},
                                         {"Hull_AM.dds", "32x32"},
                                         {"Turret_Hull_AM.dds", "16x16"}}) {
            QCOMPARE(run(QStringLiteral("convert"),
                         {QStringLiteral("-size"), QLatin1String(size), QStringLiteral("xc:red"),
                          QStringLiteral("-define"), QStringLiteral("dds:compression=none"),
                          test + QLatin1String(name)}),
                     QString());
        }
        // Read as a texture, this gives no size.
        QVERIFY(writeFile(test + QStringLiteral("Broken_AM.DDS"), "DDS not really"));
        mOut = mServices->path(QStringLiteral("out"));
        QDir().mkpath(mOut);
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            mBoxes.append(request);
            return int(QMessageBox::Ok);
        });
        // Answers are taken first in, first out; once they run out, each chooser counts as
        // cancelled.
        setFileChooserHandler([this](const FileChooserRequest &request) {
            mChoosers.append(request);
            return mAnswers.isEmpty() ? QString() : mAnswers.takeFirst();
        });
    }

    void cleanupTestCase()
    {
        // The handlers capture this, so they are unset before the test object goes.
        setMessageBoxHandler({});
        setFileChooserHandler({});
        mServices.reset();
    }

    void init()
    {
        mBoxes.clear();
        mChoosers.clear();
        mAnswers.clear();
    }

    void paintsTrianglesOfOneTextureUnflipped()
    {
        UvGenerateUI dialog;
        // The default width is 0.5; the spin box sets it.
        QCOMPARE(dialog.lineWidth(), 0.5f);
        dialog.ui.lineWidthSpinBox->setValue(1.5);
        QCOMPARE(dialog.lineWidth(), 1.5f);
        // Red is returned only when the chooser starts from white, so this also checks that white
        // is the default fill; any other start would return an invalid colour and keep the fill.
        setColorChooserHandler([](const ColorChooserRequest &request) {
            return request.initial == Qt::white ? QColor(Qt::red) : QColor();
        });
        dialog.ui.fillColourButton->click();
        setColorChooserHandler({});
        QCOMPARE(dialog.fillColour(), QColor(Qt::red));
        QCOMPARE(dialog.ui.fillColourLabel->palette().color(QPalette::Window), QColor(Qt::red));
        // The WIDE triangle runs along the bottom tenth, from v 0.9 to 1.
        dialog.buildTabs({triangle(SQUARE, {0, 0}, {1, 0}, {0, 1}),
                          triangle(WIDE, {0, 0.9f}, {1, 0.9f}, {1, 1})},
                         {SQUARE, WIDE});

        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter;
        // V is not flipped: (8, 8) is near UV (0.125, 0.125), inside the SQUARE triangle.
        QVERIFY(dialog.paintUvMap(painter, &image, SQUARE, image.size()));
        QCOMPARE(image.pixelColor(8, 8), QColor(Qt::red));
        QCOMPARE(image.pixelColor(60, 60), QColor(Qt::white));
        // The other texture's strip along the bottom is not drawn.
        QCOMPARE(image.pixelColor(62, 61), QColor(Qt::white));
        // An empty target size draws nothing and reports failure.
        QVERIFY(!dialog.paintUvMap(painter, &image, SQUARE, QSize(0, 0)));
    }

    void generateMakesSquarePreviewsAndTabs()
    {
        const auto dialog = generated();
        // The entry without a texture has no tab.
        QCOMPARE(dialog->textures(), QStringList({WIDE, SQUARE, LONGER}));
        // One tab per texture in list order, titled by file name, with the page's object name to
        // match.
        QCOMPARE(dialog->ui.tabWidget->count(), 3);
        QCOMPARE(dialog->ui.tabWidget->tabText(1), QStringLiteral("Hull_AM.dds"));
        QCOMPARE(dialog->ui.tabWidget->widget(2)->objectName(),
                 QStringLiteral("Turret_Hull_AM.dds"));
        QVERIFY(dialog->ui.tabWidget->tabsClosable());
        QCOMPARE(dialog->previews().size(), 3);
        // Previews are 64 by 64 even for the 64 by 32 texture.
        QCOMPARE(dialog->previews().at(0).size(), QSize(64, 64));
        // (4, 4) lies inside the black-filled triangle, (60, 60) outside it on the background.
        QCOMPARE(dialog->previews().at(0).pixelColor(4, 4), QColor(Qt::black));
        QCOMPARE(dialog->previews().at(0).pixelColor(60, 60), QColor(Qt::white));
        // The page shows its preview at 512 x 512.
        const QBrush page = dialog->ui.tabWidget->widget(0)->palette().brush(QPalette::Window);
        QCOMPARE(page.textureImage().size(), QSize(512, 512));
        QVERIFY(dialog->ui.tabWidget->widget(0)->autoFillBackground());

        QPointer<QWidget> closed = dialog->ui.tabWidget->widget(1);
        // The signal is emitted by hand; the page is gone as soon as it returns and the later tab
        // moves to index 1.
        dialog->ui.tabWidget->tabCloseRequested(1);
        QVERIFY(closed.isNull());
        QCOMPARE(dialog->ui.tabWidget->widget(1)->objectName(),
                 QStringLiteral("Turret_Hull_AM.dds"));
    }

    void saveButtonsNeedAPreviewAndATab()
    {
        UvGenerateUI dialog;
        // Without a preview both buttons refuse with a box and ask for no file.
        dialog.ui.saveAllButton->click();
        dialog.ui.saveActiveButton->click();
        QCOMPARE(boxTexts(), QStringList(2, QStringLiteral("You must generate a UV Map first.")));
        mBoxes.clear();
        // No tab left: no page to dereference.
        dialog.generate();
        dialog.ui.saveActiveButton->click();
        QCOMPARE(boxTexts(), QStringList({QStringLiteral("Could not match texture name.")}));
        QVERIFY(mChoosers.isEmpty());
    }

    void savesEachFormatAtTheTextureShape_data()
    {
        // Format index 0 is PNG, 1 TIFF, 2 SVG; resolution index n scales the texture size by n +
        // 1, so index 3 turns 64 by 32 into 256 by 128.
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png x1") << 0 << 0 << ".png" << QSize(64, 32);
        QTest::newRow("png x4") << 0 << 3 << ".png" << QSize(256, 128);
        QTest::newRow("tiff x2") << 1 << 1 << ".tiff" << QSize(128, 64);
        QTest::newRow("svg x3") << 2 << 2 << ".svg" << QSize(192, 96);
    }

    void savesEachFormatAtTheTextureShape()
    {
        QFETCH(int, format);
        QFETCH(int, resolution);
        QFETCH(QString, extension);
        QFETCH(QSize, size);
        const auto dialog = generated();
        dialog->ui.formatMultCombo->setCurrentIndex(format);
        dialog->ui.resMultCombo->setCurrentIndex(resolution);
        dialog->ui.tabWidget->setCurrentIndex(0);
        // Removed first so a file left by an earlier run cannot pass the checks.
        const QString file = mOut + QStringLiteral("/wide") + extension;
        QFile::remove(file);
        mAnswers = {file};
        dialog->ui.saveActiveButton->click();

        QCOMPARE(mChoosers.size(), 1);
        QCOMPARE(mChoosers.at(0).caption, QStringLiteral("Save UV Map: Wide_AM.dds"));
        // The suggested name is the texture path with the format's extension in place of .dds.
        QCOMPARE(mChoosers.at(0).dir, QStringLiteral("vehicles/test/Wide_AM") + extension);
        QCOMPARE(boxTexts(), QStringList({QStringLiteral("UV Map save operation complete.")}));
        QCOMPARE(mBoxes.at(0).title, QStringLiteral("Hullscope"));
        const QString expected = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        if (format == 0) {
            QCOMPARE(run(QStringLiteral("identify"),
                         {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), file}),
                     QStringLiteral("PNG ") + expected);
        } else if (format == 1) {
            // tiffinfo prints width and length on one line.
            const QString info = run(QStringLiteral("tiffinfo"), {file});
            QVERIFY2(info.contains(QStringLiteral("Image Width: %1 Image Length: %2")
                                       .arg(size.width())
                                       .arg(size.height())),
                     qPrintable(info));
        } else {
            // xmllint prints nothing for well-formed XML.
            QCOMPARE(run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}), QString());
            QFile svg(file);
            QVERIFY(svg.open(QIODevice::ReadOnly));
            QDomDocument document;
            QVERIFY(document.setContent(&svg));
            const QDomElement root = document.documentElement();
            QCOMPARE(root.attribute(QStringLiteral("viewBox")),
                     QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
            // The title holds the chosen file path.
            QCOMPARE(root.firstChildElement(QStringLiteral("title")).text(), file);
            QCOMPARE(root.firstChildElement(QStringLiteral("desc")).text(),
                     QStringLiteral("Hullscope SVG Generator"));
            // Rasterised, it covers what the PNG of the same map covers.
            const QString raster = mOut + QStringLiteral("/wide-svg.png");
            QCOMPARE(run(QStringLiteral("rsvg-convert"),
                         {QStringLiteral("-w"), QString::number(size.width()), QStringLiteral("-h"),
                          QString::number(size.height()), QStringLiteral("-o"), raster, file}),
                     QString());
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter;
            // The same map painted as an image, to compare with the raster.
            QVERIFY(dialog->paintUvMap(painter, &image, WIDE, size));
            QImage drawn(raster);
            QCOMPARE(drawn.size(), size);
            // rsvg leaves the background out: the SVG holds only the triangles.
            QImage flat(size, QImage::Format_ARGB32);
            flat.fill(Qt::white);
            // Transparent pixels have a grey level of 0 and would count as dark, so the raster is
            // flattened onto white first.
            QPainter(&flat).drawImage(0, 0, drawn);
            // The two dark shares must agree within 0.02, and the painted map must be over 40
            // percent dark, so a blank SVG cannot pass.
            QVERIFY(qAbs(darkShare(flat) - darkShare(image)) < 0.02);
            QVERIFY(darkShare(image) > 0.4);
        }
    }

    void saveActiveSavesTheTabsOwnTexture()
    {
        const auto dialog = generated();
        dialog->ui.tabWidget->setCurrentIndex(1); // "Hull_AM.dds", a part of another name
        mAnswers = {mOut + QStringLiteral("/hull.png")};
        dialog->ui.saveActiveButton->click();
        QCOMPARE(mChoosers.size(), 1);
        // Hull_AM.dds is also the end of the turret's name; the suggested name and the 32 by 32
        // output show the tab was matched to its own texture.
        QCOMPARE(mChoosers.at(0).dir, QStringLiteral("vehicles/test/Hull_AM.png"));
        QCOMPARE(QImageReader(mOut + QStringLiteral("/hull.png")).size(), QSize(32, 32));
    }

    void saveAllSkipsCancelledAndStopsAtAFailure()
    {
        const auto dialog = generated();
        dialog->ui.tabWidget->setCurrentIndex(2);
        // The first chooser, for WIDE, is cancelled and that tab skipped; the other two are saved.
        mAnswers = {QString(), mOut + QStringLiteral("/all-hull.png"),
                    mOut + QStringLiteral("/all-turret.png")};
        dialog->ui.saveAllButton->click();
        QCOMPARE(mChoosers.size(), 3);
        QVERIFY(QFile::exists(mOut + QStringLiteral("/all-turret.png")));
        // One completion box for the whole run.
        QCOMPARE(boxTexts(), QStringList({QStringLiteral("UV Map save operation complete.")}));
        // The active tab is still the one set before the run.
        QCOMPARE(dialog->ui.tabWidget->currentIndex(), 2);

        // Every chooser cancelled: nothing was saved, nothing to announce.
        init();
        dialog->ui.saveAllButton->click();
        QCOMPARE(mChoosers.size(), 3);
        QVERIFY(mBoxes.isEmpty());

        // A target that cannot be written stops the rest, with no completion box.
        init();
        // The first tab fails, so the second answer is never taken and no further chooser opens.
        mAnswers = {mOut + QStringLiteral("/no/such/folder/wide.png"),
                    mOut + QStringLiteral("/never.png")};
        dialog->ui.saveAllButton->click();
        QCOMPARE(mChoosers.size(), 1);
        // The box names the chosen file and the system's reason.
        QCOMPARE(boxTexts(),
                 QStringList({QStringLiteral("Failed to generate UV map for texuture.\n") + mOut
                              + QStringLiteral("/no/such/folder/wide.png: No such file "
                                               "or directory")}));
        QVERIFY(!QFile::exists(mOut + QStringLiteral("/never.png")));
    }

    // Maps saved before a failure do not make the whole save complete.
    void saveAllFailingOnALaterTabIsNotComplete_data()
    {
        QTest::addColumn<int>("failing");
        QTest::newRow("second tab") << 1;
        QTest::newRow("last tab") << 2;
    }
    void saveAllFailingOnALaterTabIsNotComplete()
    {
        QFETCH(int, failing);
        const auto dialog = generated();
        // Tabs before the failing one are saved, it and the later ones are not, and the box
        // reports only the failure.
        const QString blocked = mOut + QStringLiteral("/no/such/folder/later.png");
        for (int i = 0; i < 3; ++i) {
            const QString file = mOut + QStringLiteral("/later%1.png").arg(i);
            QFile::remove(file);
            mAnswers.append(i == failing ? blocked : file);
        }
        dialog->ui.saveAllButton->click();
        // One chooser per tab up to and including the failing one.
        QCOMPARE(mChoosers.size(), failing + 1);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(QFile::exists(mOut + QStringLiteral("/later%1.png").arg(i)), i < failing);
        }
        QCOMPARE(boxTexts(),
                 QStringList({QStringLiteral("Failed to generate UV map for texuture.\n") + blocked
                              + QStringLiteral(": No such file or directory")}));
    }

    void unreadableTextureFailsInEveryFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("png") << 0;
        QTest::newRow("tiff") << 1;
        QTest::newRow("svg") << 2;
    }

    void unreadableTextureFailsInEveryFormat()
    {
        QFETCH(int, format);
        UvGenerateUI dialog;
        // The broken texture gets a tab, but generating leaves its preview null.
        dialog.buildTabs({triangle(BROKEN, {0, 0}, {1, 0}, {0, 1})}, {BROKEN});
        dialog.generate();
        QVERIFY(dialog.previews().at(0).isNull());
        dialog.ui.formatMultCombo->setCurrentIndex(format);
        const QString file = mOut + QStringLiteral("/broken%1").arg(format);
        mAnswers = {file};
        dialog.saveActive();
        // The suggested name keeps the texture's path and base name despite the upper-case
        // extension.
        QVERIFY(UvGenerateUI::suggestedFile(BROKEN, format)
                    .startsWith(QStringLiteral("vehicles/test/Broken_AM.")));
        // The save fails on reading the texture's size, and the message names both the chosen file
        // and the texture.
        QCOMPARE(boxTexts(),
                 QStringList({QStringLiteral("Failed to generate UV map for texuture.\n") + file
                              + QStringLiteral(": Cannot read the size of ") + BROKEN}));
        // A size of 0 covers both no file and an empty one.
        QVERIFY(!QFileInfo(file).size());
    }

    void svgToAnUnwritableFileFails()
    {
        const auto dialog = generated();
        // SVG writes to the chosen path too, and the absent folder is reported as it is for
        // images.
        dialog->ui.formatMultCombo->setCurrentIndex(2);
        mAnswers = {mOut + QStringLiteral("/no/such/folder/wide.svg")};
        dialog->ui.saveActiveButton->click();
        QCOMPARE(boxTexts(),
                 QStringList({QStringLiteral("Failed to generate UV map for texuture.\n") + mOut
                              + QStringLiteral("/no/such/folder/wide.svg: No such "
                                               "file or directory")}));
    }

    // A full disk or a read-only folder must say so, naming the file the user chose,
    // and leave the map it was to replace whole.
    void fullDiskKeepsTheOldMap_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("reason");
        for (const bool readOnly : {false, true}) {
            const char *reason = readOnly ? "Permission denied" : "No space left on device";
            QTest::addRow("png, %s", reason) << 0 << readOnly << reason;
            QTest::addRow("tiff, %s", reason) << 1 << readOnly << reason;
            QTest::addRow("svg, %s", reason) << 2 << readOnly << reason;
        }
    }
    void fullDiskKeepsTheOldMap()
    {
        QFETCH(int, format);
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        const QString folder = mOut + QStringLiteral("/full");
        FullDisk disk(folder, 256);
        HULLSCOPE_REQUIRE_FULL_DISK(disk);
        const QString file = folder + QStringLiteral("/uv.map");
        // The old map is written while the folder still takes writes.
        QVERIFY(writeFile(file, "old map"));
        std::unique_ptr<ReadOnlyFolder> refusing;
        // Either the folder refuses writes or the disk is filled; both must leave the old map.
        if (readOnly) {
            refusing = std::make_unique<ReadOnlyFolder>(folder);
            HULLSCOPE_REQUIRE_READ_ONLY(*refusing);
        } else {
            disk.fill();
        }
        const auto dialog = generated();
        dialog->ui.formatMultCombo->setCurrentIndex(format);
        // Index 3 makes the largest map, four times the texture size.
        dialog->ui.resMultCombo->setCurrentIndex(3);
        dialog->ui.tabWidget->setCurrentIndex(0);
        mAnswers = {file};
        dialog->ui.saveActiveButton->click();
        refusing.reset();
        // The box names the chosen file and the system's reason for the failed write.
        QCOMPARE(boxTexts(),
                 QStringList({QStringLiteral("Failed to generate UV map for texuture.\n") + file
                              + QStringLiteral(": ") + reason}));
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The old contents survive the failed save unchanged.
        QCOMPARE(old.readAll(), QByteArray("old map"));
    }
};

QTEST_MAIN(TestUvGenerateUI)
#include "test_uvgenerateui.moc"
