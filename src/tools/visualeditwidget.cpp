/*
 * Lets the user read and edit the loaded tank's four .visual texts (chassis, hull, turret, gun).
 * Each text has its own tab with XML highlighting, one shared find/replace form and a save button.
 * showText fills a pane and editor maps a pane index to its text box. saveVisual writes the
 * visible tab's text to the same game path under the mod folder. saveVisual uses the visual tab's
 * current index both as the pane and as the part number asked of the loader, so the tab order must
 * match panes 0 to 3.
 */
#include "tools/visualeditwidget.h"

#include "tools/findreplaceform.h"
#include "tools/xmlhighlighter.h"

#include "tank/tankloader.h"

#include "render/mesh.h"
#include "render/visual.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/filemanager.h"
#include "core/log.h"
#include "core/messagestrings.h"
#include "core/savefile.h"
#include "core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

VisualEditWidget::VisualEditWidget(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    ui.setupUi(this);
    // One find/replace form, a child of this dialog, serves all four panes; showFind points it at
    // a pane before each show.
    mFindReplaceForm = new FindReplaceForm(this);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    // Panes 0 to 3 are exactly the ones editor() maps, so no null can come back inside this loop.
    for (int pane = 0; pane < 4; ++pane) {
        editor(pane)->setFont(font);
    }

    // Every save button runs the same slot: the part saved follows from the visible tab, not from
    // which button was pressed.
    for (QToolButton *save : {ui.chassisSaveButton, ui.chassisSaveButton_3, ui.chassisSaveButton_4,
                              ui.chassisSaveButton_5}) {
        connect(save, &QToolButton::clicked, this, &VisualEditWidget::saveVisual);
    }
    connect(ui.chassisFindButton, &QToolButton::clicked, this, &VisualEditWidget::findChassis);
    connect(ui.hullFindButton, &QToolButton::clicked, this, &VisualEditWidget::findHull);
    connect(ui.turretFindButton, &QToolButton::clicked, this, &VisualEditWidget::findTurret);
    connect(ui.gunFindButton, &QToolButton::clicked, this, &VisualEditWidget::findGun);
    // This replaces the whole flag set, so the dialog is a top-level window whatever flags the
    // caller passed.
    setWindowFlags(Qt::Window);
}

// Pane 0 is chassis, 1 hull, 2 turret, 3 gun; any other index gives null, which showText checks
// and ignores.
QTextEdit *VisualEditWidget::editor(int pane) const
{
    switch (pane) {
    case 0: return ui.chassisTextEdit;
    case 1: return ui.hullTextEdit;
    case 2: return ui.turretTextEdit;
    case 3: return ui.gunTextEdit;
    default: return nullptr;
    }
}

void VisualEditWidget::showText(int pane, const QString &text)
{
    if (QTextEdit *edit = editor(pane)) {
        edit->setPlainText(text);
    }
}

// The findChild check makes a second call harmless: a document that already has a highlighter does
// not get another one stacked on its text.
void VisualEditWidget::createHighlighters()
{
    for (int pane = 0; pane < 4; ++pane) {
        QTextDocument *document = editor(pane)->document();
        if (!document->findChild<XmlHighlighter *>()) {
            new XmlHighlighter(document);
        }
    }
}

// The form edits whichever pane it was handed last; it stays one window and is not duplicated.
void VisualEditWidget::showFind(QTextEdit *editor)
{
    mFindReplaceForm->setTextEdit(editor);
    mFindReplaceForm->show();
}

void VisualEditWidget::findChassis()
{
    showFind(ui.chassisTextEdit);
}

void VisualEditWidget::findHull()
{
    showFind(ui.hullTextEdit);
}

void VisualEditWidget::findGun()
{
    showFind(ui.gunTextEdit);
}

void VisualEditWidget::findTurret()
{
    showFind(ui.turretTextEdit);
}

// Does nothing without a loaded tank, and stops with a warning when no usable mod folder is set.
void VisualEditWidget::saveVisual()
{
    const TankLoader *loader = TankLoader::instance();
    if (!loader || !loader->loaded) {
        return;
    }
    const Settings *settings = Settings::instance();
    if (!settings || modFolderMissing(settings->modPath)) {
        const MessageStrings *strings = MessageStrings::instance();
        showWarning(this, APP_NAME,
                    strings ? strings->selectModFolder
                            : tr("You must select a mod folder in the application preferences."),
                    QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }

    // With no mesh, or a mesh without a visual, gamePath stays empty and the next step has to
    // judge it.
    const int part = ui.visualTab->currentIndex();
    const Mesh *mesh = loader->partMesh(quint32(part), loader->tankModel);
    const QString gamePath = mesh && mesh->visual ? mesh->visual->fileName : QString();
    const QString text = editor(part)->toPlainText();

    // Game paths come from the tank's files: one with ".." must not write elsewhere.
    const QString cleanTarget = targetInsideFolder(settings->modPath, gamePath);
    // target is only for messages: with no clean target it still names the plain joined path that
    // was refused.
    const QString target = QDir::toNativeSeparators(
        cleanTarget.isEmpty() ? settings->modPath + QLatin1Char('/') + gamePath : cleanTarget);
    const auto openFailed = [this, &target]() {
        showWarning(this, APP_NAME, tr("Failed to open file for writing: ") + target,
                    QMessageBox::Ok, QMessageBox::NoButton);
        logLine(QStringLiteral("Failed to open file for writing: ") + target, Warning);
    };
    // An empty clean target is reported as a failure to open, and nothing is written.
    if (cleanTarget.isEmpty()) {
        openFailed();
        return;
    }

    FileManager *files = FileManager::instance();
    // The file manager's view of the folder is used when it exists, else the file's own absolute
    // folder.
    const QString folder =
        files ? files->absoluteDirOf(cleanTarget) : QFileInfo(cleanTarget).absolutePath();
    // A missing folder is created, but only inside the mod path; that call's error text is shown
    // as it is.
    if (QString error;
        !QDir(folder).exists() && !makeFolderInside(settings->modPath, folder, &error)) {
        showWarning(this, APP_NAME, error, QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }

    logLine(QStringLiteral("Saving: ") + gamePath, Info);
    // The game's tools expect CR LF; text mode on Linux would write LF.
    QByteArray bytes = text.toUtf8();
    // Example: the text "a\nb" is written as the bytes "a\r\nb".
    bytes.replace('\n', QByteArrayLiteral("\r\n"));
    SaveFailure failure;
    if (!saveFileBytes(cleanTarget, bytes, &failure)) {
        // The helper logged it; the box names the file and the reason too.
        showWarning(this, APP_NAME, saveFailureText(failure), QMessageBox::Ok,
                    QMessageBox::NoButton);
        return;
    }
    showInformation(this, APP_NAME, tr("Visual file saved ok."), QMessageBox::Ok);
}
