/*
 * A dialog that picks a screenshot size from presets or spin boxes and saves the view rendered at
 * that size. While it exists the view stops painting, and a scaled still of the last frame serves
 * as the preview; the destructor lets painting resume. On accept the view renders offscreen to an
 * image, which is encoded in memory as PNG or TIFF, written out, and the outcome reported in a
 * message box and, on failure, the log.
 */
#include "tools/screenshotui.h"

#include "render/renderwidget.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/log.h"
#include "core/savefile.h"

#include "platform/platform.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QProgressDialog>

#include <algorithm>

namespace {

constexpr int PRESET_COUNT = 8;
constexpr int MAX_PRESET = 7;
// Seven fixed sizes for presets 0 to 6; preset 7 is a square computed from the view's limit.
constexpr QSize PRESETS[PRESET_COUNT - 1] = {{1280, 720},  {1920, 1080}, {2048, 1536}, {3840, 2160},
                                             {4520, 2540}, {4096, 3072}, {7680, 4320}};

} // namespace

int ScreenShotUI::spinBoxMaximum(int maxImageSize)
{
    // For example, a limit of 16384 gives 8196, a limit of 4096 gives 4096, and a limit of 0 gives
    // 0.
    return maxImageSize < 1 ? 0 : std::min(maxImageSize, 8196);
}

QSize ScreenShotUI::presetSize(int index, int maxImageSize)
{
    if (index < 0 || index > MAX_PRESET) {
        return QSize(0, 0);
    }
    QSize size;
    if (index == MAX_PRESET) {
        // With a limit of 16384 the square is 8000 by 8000; with 4096 it is 4096 by 4096.
        const int side = maxImageSize < 1 ? 0 : std::min(maxImageSize, 8000);
        size = QSize(side, side);
    } else {
        size = PRESETS[index];
    }
    const int limit = spinBoxMaximum(maxImageSize);
    // Both sides are capped at the spin boxes' maximum: with a limit of 4096, preset 6 (7680 by
    // 4320) becomes 4096 by 4096.
    return QSize(std::min(size.width(), limit), std::min(size.height(), limit));
}

ScreenShotUI::ScreenShotUI(QWidget *parent, RenderWidget *renderWidget, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , renderWidget(renderWidget)
{
    ui.setupUi(this);
    connect(ui.presetComboBox, &QComboBox::activated, this, &ScreenShotUI::loadPresetChanged);

    const int maximum = spinBoxMaximum(renderWidget->maxImageSize);
    ui.widthSpinBox->setMaximum(maximum);
    ui.heightSpinBox->setMaximum(maximum);
    // Setting the index from code does not emit activated, so the spin boxes are filled by the
    // explicit call at the end.
    ui.presetComboBox->setCurrentIndex(1);

    // Grabbed before painting stops: a blocked view's grab draws nothing.
    const QImage frame = renderWidget->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    renderWidget->paintBlocked = true;
    QPalette palette = ui.previewWidget->palette();
    // The frame is stretched to the preview's size, not kept to its aspect ratio.
    palette.setBrush(QPalette::Window,
                     QBrush(frame.scaled(ui.previewWidget->size(), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation)));
    ui.previewWidget->setPalette(palette);
    ui.previewWidget->setAutoFillBackground(true);

    loadPresetChanged(1);
}

ScreenShotUI::~ScreenShotUI()
{
    // Undoes the block set in the constructor so the view paints again.
    renderWidget->paintBlocked = false;
}

void ScreenShotUI::loadPresetChanged(int index)
{
    const QSize size = presetSize(index, renderWidget->maxImageSize);
    ui.widthSpinBox->setValue(size.width());
    ui.heightSpinBox->setValue(size.height());
}

void ScreenShotUI::accept()
{
    const int width = ui.widthSpinBox->value();
    const int height = ui.heightSpinBox->value();
    QString fileName = chooseSaveFile(this, tr("Save Screenshot"), QString(),
                                      QStringLiteral("Png (*.png);;Tiff (*.tiff)"), QStringList());
    // An empty name means the chooser was cancelled; the dialog stays open.
    if (fileName.isEmpty()) {
        return;
    }
    // Choosers here add no suffix, and the writer picks the format from it.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Compared case-insensitively: "shot.PNG" is kept, while "shot.jpg" becomes "shot.jpg.png".
    if (suffix != QLatin1String("png") && suffix != QLatin1String("tiff")) {
        fileName += QStringLiteral(".png");
    }
    const bool transparent = ui.transparencyCheckBox->isChecked();

    // An empty cancel text gives the progress dialog no cancel button.
    QProgressDialog progress(tr("Saving Screenshot"), QString(), 0, 2, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);
    progress.show();
    progress.activateWindow();
    // Events are processed so the progress dialog is drawn before the render runs on this thread.
    QApplication::processEvents();
    platform::sleepMilliseconds(15);

    QImage image = renderWidget->renderToImage(width, height, transparent);
    progress.setValue(1);

    // Encoded in memory first, so a full disk leaves the file the user replaces whole.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format passed to the writer is the lowered suffix, "png" or "tiff".
    QImageWriter writer(&buffer, QFileInfo(fileName).suffix().toLower().toLatin1());
    writer.setQuality(ui.qualityDial->value());
    SaveFailure failure;
    failure.file = QDir::toNativeSeparators(fileName);
    bool written = writer.write(image);
    if (written) {
        written = saveFileBytes(fileName, bytes, &failure);
    } else {
        // Encoding failed, so nothing was written and the reason comes from the writer; otherwise
        // saveFileBytes fills the failure.
        failure.reason = writer.errorString();
    }
    progress.setValue(2);

    if (written) {
        showInformation(this, APP_NAME, tr("Screenshot save operation complete."), QMessageBox::Ok);
    } else {
        logLine(QStringLiteral("QImageWriter failure on image: ") + fileName, Error);
        logLine(QStringLiteral("Failure String: ") + failure.reason, Error);
        showWarning(this, APP_NAME,
                    tr("Screenshot save operation failed.") + QLatin1Char('\n')
                        + fileAndReason(failure.file, failure.reason),
                    QMessageBox::Ok, QMessageBox::NoButton);
    }
    // The full-size image is released before the dialog closes.
    image = QImage();
    close();
}
