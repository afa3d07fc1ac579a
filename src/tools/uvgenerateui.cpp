/*
 * Builds, previews and saves UV maps of a model's textures. buildTabs keeps the mesh entries and
 * opens one tab per non-empty texture path. generate asks the loader to collect meshes, then
 * paints one square preview per texture and lays the previews, matched to tabs by position, under
 * the tab pages. The save slots refuse to run until generate has set mGenerated, then paint each
 * texture again at its size times a multiplier and encode it as PNG, TIFF or SVG. Colours and line
 * width are shared fields, read by every later paint.
 */
#include "tools/uvgenerateui.h"

#include "gamedata/ddshelpers.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/log.h"
#include "core/savefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QPolygonF>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSvgGenerator>

namespace {

// The full game path of the texture a tab shows: tab names alone can be ambiguous.
const char kTexturePath[] = "texturePath";

// Png and Tiff equal their format combo indices.
enum Format { Png = 0, Tiff = 1, Svg = 2 };

// Any index other than 0 or 1, including -1 when nothing is selected, maps to Svg.
int formatOf(int comboIndex)
{
    return comboIndex == Png || comboIndex == Tiff ? comboIndex : Svg;
}

QSize textureSize(const QString &path)
{
    const DdsTextureSize size = ddsTextureSize(path);
    // Sizes are bounded by the DDS reader, well inside int.
    return QSize(int(size.width), int(size.height));
}

} // namespace

UvGenerateUI::UvGenerateUI(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    ui.setupUi(this);
    // The swatches start painted with the fields' initial colours, so each label shows its current
    // value before any choice.
    paintSwatch(ui.brushColourLabel, mBrushColour);
    paintSwatch(ui.fillColourLabel, mFillColour);
    paintSwatch(ui.backgroundColourLabel, mBackgroundColour);

    connect(ui.generateButton, &QPushButton::clicked, this, &UvGenerateUI::generate);
    connect(ui.saveAllButton, &QPushButton::clicked, this, &UvGenerateUI::save);
    // Not to saveActive(bool): clicked(bool) would pass false and hide the completion box.
    connect(ui.saveActiveButton, &QPushButton::clicked, this,
            qOverload<>(&UvGenerateUI::saveActive));
    connect(ui.closeButton, &QPushButton::clicked, this, &UvGenerateUI::close);
    connect(ui.brushColourButton, &QPushButton::clicked, this, &UvGenerateUI::changeBrushColour);
    connect(ui.fillColourButton, &QPushButton::clicked, this, &UvGenerateUI::changeFillColour);
    connect(ui.backgroundColourButton, &QPushButton::clicked, this,
            &UvGenerateUI::changeBackgroundColour);
    connect(ui.tabWidget, &QTabWidget::tabCloseRequested, this, &UvGenerateUI::closeTab);
    connect(ui.lineWidthSpinBox, &QDoubleSpinBox::valueChanged, this,
            &UvGenerateUI::changeLineWidth);
}

UvGenerateUI::~UvGenerateUI() = default;

void UvGenerateUI::buildTabs(const QVector<UvMapEntry> &entries, const QStringList &textures)
{
    mEntries = entries;
    // A group without a texture name could never be saved: it gets no tab.
    mTextures.clear();
    for (const QString &texture : textures) {
        if (!texture.isEmpty()) {
            mTextures.append(texture);
        }
    }
    while (ui.tabWidget->count() > 0) {
        // closeTab also deletes each page, so a rebuild leaves no old pages behind.
        closeTab(0);
    }
    ui.tabWidget->setTabsClosable(true);
    for (const QString &texture : std::as_const(mTextures)) {
        // The tab title is the text after the last '/', so "a/b/hull.dds" is shown as "hull.dds".
        const QString name = texture.section(QLatin1Char('/'), -1);
        auto *page = new QWidget();
        page->setObjectName(name);
        page->setProperty(kTexturePath, texture);
        ui.tabWidget->addTab(page, name);
    }
}

// Draws every triangle of the entries for one texture. UV points are scaled by the size, so (0.5,
// 0.25) on 1024x512 lands at (512, 128). Returns false on an empty size or a failed begin,
// otherwise whatever end reports.
bool UvGenerateUI::paintUvMap(QPainter &painter, QPaintDevice *device, const QString &texturePath,
                              QSize size)
{
    if (size.isEmpty() || !painter.begin(device)) {
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(
        QPen(QBrush(mBrushColour), qreal(mLineWidth), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QBrush(mFillColour, Qt::SolidPattern));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setBackground(QBrush(mBackgroundColour));
    const qreal w = size.width();
    const qreal h = size.height();
    for (const UvMapEntry &entry : std::as_const(mEntries)) {
        if (entry.texture != texturePath) {
            continue;
        }
        const QVector<glm::vec2> &points = entry.points;
        // Only whole triples are drawn: with 7 points, triangles 0-2 and 3-5 are drawn and the
        // last point is ignored.
        for (qsizetype i = 0; i + 2 < points.size(); i += 3) {
            const QPointF corners[3] = {
                QPointF(points[i].x * w, points[i].y * h),
                QPointF(points[i + 1].x * w, points[i + 1].y * h),
                QPointF(points[i + 2].x * w, points[i + 2].y * h),
            };
            // Odd-even fill, so where a triangle's outline crosses itself the overlap is left
            // unfilled.
            painter.drawPolygon(corners, 3, Qt::OddEvenFill);
        }
    }
    return painter.end();
}

// Every ".dds", in any case, becomes the format's extension: "tex/Hull.DDS" with Tiff gives
// "tex/Hull.tiff". A path with no ".dds" comes back unchanged.
QString UvGenerateUI::suggestedFile(const QString &texturePath, int format)
{
    static const QString extensions[] = {QStringLiteral(".png"), QStringLiteral(".tiff"),
                                         QStringLiteral(".svg")};
    QString file = texturePath;
    return file.replace(
        QRegularExpression(QStringLiteral("\\.dds"), QRegularExpression::CaseInsensitiveOption),
        extensions[formatOf(format)]);
}

void UvGenerateUI::generate()
{
    // Cleared first so a second run does not append to the previous previews.
    mPreviews.clear();
    if (TankLoader *loader = TankLoader::instance()) {
        loader->collectUvMeshes(this);
    }
    for (const QString &texture : std::as_const(mTextures)) {
        // The preview is square at the texture's width, whatever its height.
        const int width = textureSize(texture).width();
        // A 2048x1024 texture gives a 2048x2048 preview. A width of 0 gives a null image, and
        // paintUvMap then refuses the empty size.
        QImage image(width, width, QImage::Format_ARGB32_Premultiplied);
        image.fill(mBackgroundColour);
        QPainter painter;
        paintUvMap(painter, &image, texture, QSize(width, width));
        mPreviews.append(image);
    }
    // Stops at the shorter of tabs and previews. Each preview is shrunk to fit 512x512 before it
    // becomes the page background.
    for (int i = 0; i < ui.tabWidget->count() && i < mPreviews.size(); ++i) {
        QWidget *page = ui.tabWidget->widget(i);
        QPalette palette = page->palette();
        palette.setBrush(QPalette::Window,
                         QBrush(mPreviews.at(i).scaled(512, 512, Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation)));
        page->setPalette(palette);
        page->setAutoFillBackground(true);
    }
    // Set even when no texture was found, which lets the save slots run.
    mGenerated = true;
}

void UvGenerateUI::paintSwatch(QWidget *swatch, const QColor &colour)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colour);
    swatch->setPalette(palette);
    swatch->setAutoFillBackground(true);
}

// Starts from the label's own colour. An invalid result from the dialog keeps that colour, and the
// swatch is repainted and returned either way.
QColor UvGenerateUI::chooseSwatch(QLabel *swatch)
{
    QColor colour = swatch->palette().color(QPalette::Window);
    const QColor chosen = chooseColor(this, colour, QString());
    if (chosen.isValid()) {
        colour = chosen;
    }
    paintSwatch(swatch, colour);
    return colour;
}

void UvGenerateUI::changeFillColour()
{
    mFillColour = chooseSwatch(ui.fillColourLabel);
}

void UvGenerateUI::changeBrushColour()
{
    mBrushColour = chooseSwatch(ui.brushColourLabel);
}

void UvGenerateUI::changeBackgroundColour()
{
    mBackgroundColour = chooseSwatch(ui.backgroundColourLabel);
}

void UvGenerateUI::changeLineWidth(double value)
{
    mLineWidth = float(value);
}

void UvGenerateUI::closeTab(int index)
{
    // removeTab does not delete the page, so it is deleted here. An out-of-range index gives a
    // null page, and deleting null does nothing.
    QWidget *page = ui.tabWidget->widget(index);
    ui.tabWidget->removeTab(index);
    delete page;
}

// The path comes from the page property set in buildTabs. A missing page or property warns and
// counts as a failure, which stops save's loop.
UvGenerateUI::SaveResult UvGenerateUI::saveCurrent()
{
    const QWidget *page = ui.tabWidget->currentWidget();
    const QString texture = page ? page->property(kTexturePath).toString() : QString();
    if (texture.isEmpty()) {
        showWarning(this, tr("Warning"), tr("Could not match texture name."), QMessageBox::Ok,
                    QMessageBox::NoButton);
        return SaveResult::Failed;
    }
    return saveTexture({texture});
}

void UvGenerateUI::saveActive(bool showDone)
{
    if (!mGenerated) {
        showWarning(this, tr("Warning"), tr("You must generate a UV Map first."), QMessageBox::Ok,
                    QMessageBox::NoButton);
        return;
    }
    // Skipped, when the user cancels the file dialog, shows nothing. showDone false also hides the
    // completion box.
    if (saveCurrent() == SaveResult::Saved && showDone) {
        showInformation(this, APP_NAME, tr("UV Map save operation complete."), QMessageBox::Ok);
    }
}

void UvGenerateUI::saveActive()
{
    saveActive(true);
}

// Selects each tab in turn so saveCurrent reads it, stops at the first failure, then restores the
// tab the user had open.
void UvGenerateUI::save()
{
    if (!mGenerated) {
        showWarning(this, tr("Warning"), tr("You must generate a UV Map first."), QMessageBox::Ok,
                    QMessageBox::NoButton);
        return;
    }
    const int current = ui.tabWidget->currentIndex();
    bool saved = false;
    bool failed = false;
    for (int i = 0; i < ui.tabWidget->count(); ++i) {
        ui.tabWidget->setCurrentIndex(i);
        const SaveResult result = saveCurrent();
        if (result == SaveResult::Failed) {
            failed = true;
            break;
        }
        saved = saved || result == SaveResult::Saved;
    }
    ui.tabWidget->setCurrentIndex(current);
    // Reports completion only when at least one file was written and nothing failed.
    if (saved && !failed) {
        showInformation(this, APP_NAME, tr("UV Map save operation complete."), QMessageBox::Ok);
    }
}

UvGenerateUI::SaveResult UvGenerateUI::saveTexture(const QStringList &textures)
{
    const int resolution = ui.resMultCombo->currentIndex();
    // Resolution index 0 to 3 gives multiplier 1 to 4; anything else, including -1, gives 1.
    const int multiplier = resolution >= 0 && resolution <= 3 ? resolution + 1 : 1;
    const int format = formatOf(ui.formatMultCombo->currentIndex());
    static const QString filters[] = {QStringLiteral("Png (*.png)"),
                                      QStringLiteral("Tiff (*.tiff)"),
                                      QStringLiteral("Svg (*.svg)")};
    SaveResult result = SaveResult::Skipped;
    for (const QString &texture : textures) {
        const QString suggested = suggestedFile(texture, format);
        const QString name = texture.section(QLatin1Char('/'), -1);
        const QString file = chooseSaveFile(this, tr("Save UV Map") + QStringLiteral(": ") + name,
                                            suggested, filters[format], QStringList());
        // A cancelled file dialog skips this texture without failing the rest.
        if (file.isEmpty()) {
            continue;
        }
        // Range 0 to 2: saveOne moves it to 1 after painting, and it reaches 2 here after writing.
        QProgressDialog progress(tr("Saving UV Map") + QStringLiteral(": ") + name, QString(), 0, 2,
                                 this);
        progress.setCancelButton(nullptr);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setValue(0);
        progress.show();
        progress.activateWindow();
        // Lets the progress dialog paint before the blocking encode starts.
        QCoreApplication::processEvents();
        QString reason;
        if (!saveOne(texture, file, format, multiplier, progress, &reason)) {
            progress.close();
            showWarning(this, tr("Warning"),
                        tr("Failed to generate UV map for texuture.") + QLatin1Char('\n')
                            + fileAndReason(QDir::toNativeSeparators(file), reason),
                        QMessageBox::Ok, QMessageBox::NoButton);
            // The first failure returns at once, so later textures are never asked for.
            return SaveResult::Failed;
        }
        progress.setValue(progress.value() + 1);
        result = SaveResult::Saved;
    }
    return result;
}

bool UvGenerateUI::saveOne(const QString &texturePath, const QString &file, int format,
                           int multiplier, QProgressDialog &progress, QString *reason)
{
    // A 1024x512 texture at multiplier 3 is saved at 3072x1536.
    const QSize size = textureSize(texturePath) * multiplier;
    // Encoded in memory first, so that a failed save leaves the file it replaces whole.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool written = false;
    if (size.isEmpty()) {
        // An empty size leaves no file worth keeping.
        *reason = tr("Cannot read the size of %1").arg(texturePath);
    } else if (format == Svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        // Size and view box agree, so nothing is scaled.
        generator.setViewBox(QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)));
        generator.setTitle(file);
        generator.setDescription(tr("Hullscope SVG Generator"));
        progress.setValue(progress.value() + 1);
        QPainter painter;
        // For SVG, painting is the encoding, so its result alone decides success.
        written = paintUvMap(painter, &generator, texturePath, size);
        if (!written) {
            *reason = tr("Cannot paint the UV map");
        }
    } else {
        // Too large to allocate gives a null image, which fails to encode below.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(mBackgroundColour);
        QPainter painter;
        // The paint result is ignored here; the image writer decides success.
        paintUvMap(painter, &image, texturePath, size);
        progress.setValue(progress.value() + 1);
        QImageWriter writer(&buffer, format == Png ? "png" : "tiff");
        writer.setQuality(100);
        written = writer.write(image);
        if (!written) {
            *reason = writer.errorString();
        }
    }
    if (written) {
        SaveFailure failure;
        // Runs only when encoding succeeded. The reason is replaced by the save's own, which is
        // what the caller shows on failure.
        written = saveFileBytes(file, bytes, &failure);
        *reason = failure.reason;
    }
    if (!written) {
        // Logs every failure, whether it came from sizing, painting, encoding or writing.
        logLine(QStringLiteral("Failed to save UV Map: ") + file, Warning);
    }
    return written;
}
