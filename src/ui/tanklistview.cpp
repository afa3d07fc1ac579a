/*
 * Shows the tank list and turns its context menu, the Enter key and a left double-click into
 * actions on the selected tank. Enter and double-click load the tank through the main window. Each
 * menu action first takes the selected name through checkedSelection and makes it the loaded tank
 * with makeCurrent; most then work out its folder inside the mod folder with tankFolder. Folder
 * writes are bounded by the mod folder. Failures reach the user through warn or through the
 * messages of the helpers that are called.
 */
#include "ui/tanklistview.h"

#include "ui/mainwindow.h"

#include "tools/edittextureui.h"
#include "tools/uvgenerateui.h"

#include "tank/tankloader.h"

#include "gamedata/database.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/log.h"
#include "core/messagestrings.h"
#include "core/savefile.h"
#include "core/settings.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QUrl>

namespace {

// Empty when no Settings instance exists.
QString modPath()
{
    const Settings *settings = Settings::instance();
    return settings ? settings->modPath : QString();
}

// The tool dialogs belong to the main window, not to the Tanks dock when it floats.
QWidget *dialogParent(QWidget *fallback)
{
    if (MainWindow *window = MainWindow::instance()) {
        return window;
    }
    return fallback;
}

// Undamaged and any other value fall to the normal model folder.
QString modelSubfolder(int tankModel)
{
    switch (tankModel) {
    case Destroyed: return MODEL_CRASH_LOD0;
    case Collision: return MODEL_COLLISION;
    default: return MODEL_NORMAL_LOD0;
    }
}

} // namespace

TankListView::TankListView(QWidget *parent)
    : QListView(parent)
{
    // CustomContextMenu makes the view emit customContextMenuRequested instead of showing a
    // default menu. The menu and actions are children of the view and are destroyed with it. The
    // menu order differs from the creation order: opening the folder comes first.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            &TankListView::showContextMenuForWidget);
    mContextMenu = new QMenu(tr("Context menu"), this);
    mCreateDirectoryAction = new QAction(tr("Create tank directory"), this);
    mExtractTexturesAction = new QAction(tr("Extract all tank textures"), this);
    mOpenDirectoryAction = new QAction(tr("Open tank directory"), this);
    mEditTextureAction = new QAction(tr("Edit tank textures"), this);
    mGenerateUvMapAction = new QAction(tr("Generate UV Map"), this);
    mExportMeshAction = new QAction(tr("Export tank mesh"), this);
    mContextMenu->addAction(mOpenDirectoryAction);
    mContextMenu->addAction(mCreateDirectoryAction);
    mContextMenu->addAction(mExtractTexturesAction);
    mContextMenu->addAction(mEditTextureAction);
    mContextMenu->addAction(mGenerateUvMapAction);
    mContextMenu->addAction(mExportMeshAction);
    connect(mOpenDirectoryAction, &QAction::triggered, this, &TankListView::openDirectory);
    connect(mCreateDirectoryAction, &QAction::triggered, this, &TankListView::createDirectory);
    connect(mExtractTexturesAction, &QAction::triggered, this, &TankListView::extractTextures);
    connect(mEditTextureAction, &QAction::triggered, this, &TankListView::editTexture);
    connect(mGenerateUvMapAction, &QAction::triggered, this, &TankListView::generateUVMap);
    connect(mExportMeshAction, &QAction::triggered, this, &TankListView::exportTankMesh);
}

void TankListView::showContextMenuForWidget(const QPoint &pos)
{
    // The position arrives in viewport coordinates and is mapped to screen coordinates; exec
    // blocks until the menu closes.
    mContextMenu->exec(viewport()->mapToGlobal(pos));
}

void TankListView::keyPressEvent(QKeyEvent *event)
{
    // The base handler runs first, so arrow keys still move the current item and Enter loads
    // whatever is current afterwards.
    QListView::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (MainWindow *window = MainWindow::instance()) {
            window->loadTank();
        }
    }
}

void TankListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler is not called, so QListView never sees double-clicks; only the left button
    // loads.
    if (event->button() == Qt::LeftButton) {
        if (MainWindow *window = MainWindow::instance()) {
            window->loadTank();
        }
    }
}

void TankListView::warn(const QString &text)
{
    showWarning(this, APP_NAME, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void TankListView::inform(const QString &text)
{
    showInformation(this, APP_NAME, text, QMessageBox::Ok);
}

QString TankListView::checkedSelection(bool needModFolder)
{
    const MessageStrings *strings = MessageStrings::instance();
    // The mod folder check comes first and only when asked for; UV map generation asks without it.
    if (needModFolder && modFolderMissing(modPath())) {
        warn(strings ? strings->selectModFolder
                     : tr("You must select a mod folder in the application preferences."));
        return QString();
    }
    const QVariant display = currentIndex().data(Qt::DisplayRole);
    // A null display value means there is no current item; the empty QString tells the caller to
    // stop after the warning.
    if (display.isNull()) {
        warn(strings ? strings->selectTank : tr("You must select a tank."));
        return QString();
    }
    return display.toString();
}

bool TankListView::makeCurrent(const QString &name)
{
    TankLoader *loader = TankLoader::instance();
    // A tank already loaded under the same name is not reloaded, so a nested action that repeats
    // this check for the same tank returns here at once.
    if (loader && loader->loaded && loader->tankName == name) {
        return true;
    }
    // Through the window, so that the window shows the new tank as after "Load".
    MainWindow *window = MainWindow::instance();
    if (loader && (window ? window->loadTankByName(name) : loader->load(name))) {
        return true;
    }
    // The load reports a file it cannot read itself, but not a game path that is not
    // set up or a name the database does not know.
    const Settings *settings = Settings::instance();
    Database *database = Database::instance();
    // The warning is shown only for causes the load does not report itself, so a failed read does
    // not produce a second message.
    if (!loader || !settings || !settings->brastelPathValid || !database
        || database->tankDirectory(name).isEmpty()) {
        warn(tr("Failed to load tank: ") + name);
    }
    return false;
}

QString TankListView::tankFolder(const QString &name)
{
    Database *database = Database::instance();
    const QString directory = database ? database->tankDirectory(name) : QString();
    // The folder comes from the game's tank list: one climbing out with ".." is refused.
    const QString folder = targetInsideFolder(modPath(), directory);
    // On refusal the empty path is returned after both the warning and the log, and every caller
    // stops on it.
    if (folder.isEmpty()) {
        warn(tr("Failed to create directory"));
        logLine(QStringLiteral("Refusing a tank folder outside the mod folder: ")
                    + QDir::toNativeSeparators(modPath() + QDir::separator() + directory),
                Warning);
    }
    return QDir::toNativeSeparators(folder);
}

void TankListView::openDirectory()
{
    const QString name = checkedSelection(true);
    if (name.isEmpty()) {
        return;
    }
    if (!makeCurrent(name)) {
        return;
    }
    const QString folder = tankFolder(name);
    if (folder.isEmpty()) {
        return;
    }
    // A missing folder is offered for creation; createDirectory repeats the selection and load
    // checks, which pass again for the same tank.
    if (!QFileInfo(folder).isDir()) {
        const int answer =
            showWarning(this, APP_NAME,
                        name
                            + tr(" directory does not exist in the mod folder.\nWould you like "
                                 "to create it?"),
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            return;
        }
        createDirectory();
        // The creation has reported its own failure.
        if (!QFileInfo(folder).isDir()) {
            return;
        }
    }
    // Without a file manager nothing would show that the folder did not open.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        logLine(QStringLiteral("Failed to open folder: ") + folder, Warning);
    }
}

void TankListView::createDirectory()
{
    const QString name = checkedSelection(true);
    if (name.isEmpty() || !makeCurrent(name)) {
        return;
    }
    const QString folder = tankFolder(name);
    if (folder.isEmpty()) {
        return;
    }
    // An existing folder is reported as information, not as an error.
    if (QFileInfo::exists(folder)) {
        inform(tr("Directory already exists."));
        return;
    }
    QString error;
    // The mod folder is the bound the new folder must stay within, and the error text comes from
    // the helper.
    if (!makeFolderInside(modPath(), folder, &error)) {
        warn(error);
        return;
    }
    logLine(QStringLiteral("Created directory: ") + folder, Info);
    inform(tr("Create directory completed."));
}

void TankListView::extractTextures()
{
    const QString name = checkedSelection(true);
    if (name.isEmpty() || !makeCurrent(name)) {
        return;
    }
    // makeCurrent returned true, which happens only when a loader exists, so the instance used
    // below is there; the loader fills in a reason and whether the user cancelled.
    QString failure;
    bool cancelled = false;
    // The user's own Cancel is no failure.
    if (!TankLoader::instance()->extractTextureFiles(&failure, &cancelled) && !cancelled) {
        warn(failure.isEmpty() ? tr("Failed to extract textures")
                               : tr("Failed to extract textures") + QLatin1Char('\n') + failure);
        logLine(QStringLiteral("Failed to extract textures: ") + name, Warning);
    }
}

void TankListView::editTexture()
{
    const TankLoader *loader = TankLoader::instance();
    // The collision check looks at the model already loaded, before the selection is read.
    if (loader && loader->tankModel == Collision) {
        warn(tr("Edit texture not available in collision mode."));
        return;
    }
    const QString name = checkedSelection(true);
    if (name.isEmpty() || !makeCurrent(name)) {
        return;
    }
    // The dialog is modal and lives on the stack; only an accepted dialog passes on its picked
    // game path.
    EditTextureUI picker(dialogParent(window()), Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                     | Qt::WindowCloseButtonHint);
    picker.fillTextureTree();
    if (picker.exec() != QDialog::Accepted) {
        return;
    }
    editPickedTexture(name, picker.pickedTexture());
}

void TankListView::editPickedTexture(const QString &tankName, const QString &gamePath)
{
    // The texture is looked for in the mod folder under its game path.
    const QString file = QDir::toNativeSeparators(modPath() + QLatin1Char('/') + gamePath);
    if (!QFileInfo::exists(file)) {
        const int answer =
            showWarning(this, APP_NAME,
                        tankName
                            + tr(" textures do not exist in the mod folder.\nWould you like to "
                                 "extract them?"),
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            return;
        }
        // extractTextures works from the list's current selection, which is the tank named here
        // when this is reached from editTexture.
        extractTextures();
        // The extraction has reported why the file is still missing.
        if (!QFileInfo::exists(file)) {
            return;
        }
    }
    const Settings *settings = Settings::instance();
    const QString editor = settings ? settings->imageEditorPath : QString();
    // A configured editor is started detached with the file as its only argument, and a failed
    // start is only logged. Without an editor, the system's default handler opens the file.
    if (!editor.isEmpty()) {
        if (!QProcess::startDetached(QDir::toNativeSeparators(editor), {file})) {
            logLine(QStringLiteral("Failed to open external image editor: ") + editor, Warning);
        }
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TankListView::generateUVMap()
{
    // Passes false, so no mod folder is required before the dialog opens.
    const QString name = checkedSelection(false);
    if (name.isEmpty() || !makeCurrent(name)) {
        return;
    }
    UvGenerateUI dialog(dialogParent(window()));
    dialog.exec();
}

void TankListView::exportTankMesh()
{
    const QString name = checkedSelection(true);
    if (name.isEmpty() || !makeCurrent(name)) {
        return;
    }
    TankLoader *loader = TankLoader::instance();
    const QString tank = tankFolder(name);
    if (tank.isEmpty()) {
        return;
    }
    // The export goes into a subfolder chosen by the loaded model; for example, a collision model
    // goes to MODEL_COLLISION inside the tank folder.
    const QString folder =
        QDir::toNativeSeparators(tank + QDir::separator() + modelSubfolder(loader->tankModel));
    QString error;
    // The folder is made only when it is missing, and it is bounded by the mod folder.
    if (!QFileInfo::exists(folder) && !makeFolderInside(modPath(), folder, &error)) {
        warn(error);
        return;
    }
    QString failure;
    // When the loader gives a reason, it follows the failure line in the box; the log gets only
    // the line.
    if (!loader->exportAll(&failure)) {
        const QString text = tr("Failed to export tank: ") + name;
        logLine(text, Warning);
        warn(failure.isEmpty() ? text : text + QLatin1Char('\n') + failure);
        return;
    }
    inform(tr("Export tank completed."));
}
