// The main window's docks: toggling by key, menu and tool bar, the shortcuts that stay
// live with the bars hidden, the scene settings and the log boxes.
#include "ui/mainwindow.h"

#include "render/renderwidget.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/log.h"
#include "core/settings.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QtMath>

namespace {

// Moves the vertical scroll bar to its maximum so the newest text is in view.
void scrollToEnd(QTextEdit *box)
{
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

// Inserts through a cursor at the document's end instead of resetting the text, so earlier
// contents stay; an empty tail only scrolls.
void appendToBox(QTextEdit *box, const QString &tail)
{
    if (!tail.isEmpty()) {
        QTextCursor cursor(box->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(tail);
    }
    scrollToEnd(box);
}

} // namespace

void MainWindow::dockKeyPress(QKeyEvent *event)
{
    // Sends the event through the window's own key handler, so the same key table applies wherever
    // the key arrived.
    keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The show event comes before the window is mapped, so it appears in its place.
    if (watched == ui.armorInspectionDock && event->type() == QEvent::Show
        && !mArmorInspectorPlaced) {
        placeArmorInspector();
    }
    // The event is always passed on; placing the inspector never consumes it.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::placeArmorInspector()
{
    QDockWidget *dock = ui.armorInspectionDock;
    // Set before the floating test, so the placement runs at most once even when the dock is
    // docked and the method returns early.
    mArmorInspectorPlaced = true;
    if (!dock->isFloating()) {
        return;
    }
    // A plate's read-out is up to five lines; eight show one whole with the next begun.
    constexpr int resultLines = 8;
    const QPlainTextEdit *box = ui.armorResultsText;
    // Eight line spacings plus the document margin at top and bottom and the frame on both sides.
    // For example, spacing 16, margin 4 and frame 1 give 128 + 8 + 2 = 138.
    const int boxHeight = box->fontMetrics().lineSpacing() * resultLines
                          + 2 * qCeil(box->document()->documentMargin()) + 2 * box->frameWidth();
    const QSize hint = dock->sizeHint();
    // Only the height grows, by how far the wanted box height exceeds the box's own hint; qMax
    // keeps a smaller target from shrinking the dock.
    QSize size(hint.width(), hint.height() + qMax(0, boxHeight - box->sizeHint().height()));

    const QWidget *view = ui.mRenderWidget;
    // The view's rectangle in global coordinates, because a floating dock's geometry is given in
    // screen coordinates.
    const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
    // Clear of the view's edges, with room above for a window manager's title bar: the
    // frame is not known before the window is mapped, so this places the inside.
    const int margin = fontMetrics().height();
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dock);
    // Clamped to the view less its margins and the title bar, but never below the dock's minimum
    // size hint, which wins when the view is too small.
    size = size.boundedTo(QSize(area.width() - 2 * margin, area.height() - 2 * margin - titleBar))
               .expandedTo(dock->minimumSizeHint());
    // Top-right corner of the view. For example, with area right 1999, margin 20 and width 400, x
    // = 2000 - 20 - 400 = 1580, and y is pushed down by margin plus title bar.
    dock->setGeometry(QRect(
        QPoint(area.right() + 1 - margin - size.width(), area.top() + margin + titleBar), size));
}

void MainWindow::toggleDock(QDockWidget *dock)
{
    // A dock tabbed with others can be open yet hidden behind a sibling tab.
    const bool tabbed = !tabifiedDockWidgets(dock).isEmpty();
    const bool visible = dock->property(qPrintable(VISIBILITY_PROPERTY)).toBool();
    // A tabbed dock not flagged visible is only raised, not toggled, so the key brings it to the
    // front instead of closing it.
    if (tabbed && !visible) {
        dock->raise();
        return;
    }
    // Otherwise the view action flips the dock's shown state, and a dock that was not visible is
    // also raised so it ends up on top.
    dock->toggleViewAction()->trigger();
    if (!visible) {
        dock->raise();
    }
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Dock keys do nothing in full screen; Escape and Alt+Return below work in both modes.
    if (!isFullScreen()) {
        // The modifiers must equal Shift exactly, so Shift with Ctrl or Alt toggles nothing.
        if (event->modifiers() == Qt::ShiftModifier) {
            QDockWidget *dock = nullptr;
            switch (key) {
            case Qt::Key_C: dock = ui.armorInspectionDock; break;
            case Qt::Key_Q: dock = ui.TanksDock; break;
            case Qt::Key_S: dock = ui.CamoDock; break;
            case Qt::Key_W: dock = ui.TankOptionsDock; break;
            case Qt::Key_X: dock = ui.CameraDock; break;
            case Qt::Key_Z: dock = ui.SceneSettingsDock; break;
            default: break;
            }
            if (dock) {
                toggleDock(dock);
            }
        }
        if (key == Qt::Key_F11) {
            toggleDock(ui.LogViewDock);
        }
    }
    // Escape always unchecks the full-screen action and Alt+Return checks it; in both cases the
    // event still reaches the base class.
    if (key == Qt::Key_Escape) {
        ui.actionFullscreen->setChecked(false);
    } else if (key == Qt::Key_Return && event->modifiers() == Qt::AltModifier) {
        ui.actionFullscreen->setChecked(true);
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::createWindowMenu()
{
    // These key texts only label the menu. The real bindings are in keyPressEvent, so the two
    // lists must be changed together.
    const struct
    {
        QDockWidget *dock;
        const char *key;
    } toggles[] = {{ui.TanksDock, "Shift + Q"},  {ui.TankOptionsDock, "Shift + W"},
                   {ui.CamoDock, "Shift + S"},   {ui.SceneSettingsDock, "Shift + Z"},
                   {ui.CameraDock, "Shift + X"}, {ui.armorInspectionDock, "Shift + C"},
                   {ui.LogViewDock, "F11"}};
    for (const auto &toggle : toggles) {
        // The separator sets the log dock apart, matching its place after the other docks in the
        // table.
        if (toggle.dock == ui.LogViewDock) {
            ui.menu_Window->addSeparator();
        }
        QAction *action = toggle.dock->toggleViewAction();
        action->setToolTip(action->text());
        // Only the menu's shortcut column shows the key: the window's key table acts on
        // it, so that a tabbed dock is raised rather than closed.
        action->setText(action->text() + QLatin1Char('\t') + QLatin1String(toggle.key));
        ui.menu_Window->addAction(action);
    }
    ui.menu_Window->addSeparator();
    // Both actions get the window as parent, which owns and deletes them.
    saveLayoutAction =
        new QAction(QIcon(QStringLiteral(":/icons/floppy-32.png")), tr("Save Layout"), this);
    loadDefaultLayoutAction =
        new QAction(QIcon(QStringLiteral(":/icons/fileopen.png")), tr("Load default layout"), this);
    ui.menu_Window->addAction(saveLayoutAction);
    ui.menu_Window->addAction(loadDefaultLayoutAction);
    connect(saveLayoutAction, &QAction::triggered, this, &MainWindow::saveLayout);
    connect(loadDefaultLayoutAction, &QAction::triggered, this, &MainWindow::loadDefaultLayout);
}

void MainWindow::setupDockToggles()
{
    const struct
    {
        QDockWidget *dock;
        const char *icon;
    } icons[] = {{ui.TanksDock, ":/icons/tank.png"},
                 {ui.TankOptionsDock, ":/icons/tank_options.png"},
                 {ui.CamoDock, ":/icons/camo.png"},
                 {ui.SceneSettingsDock, ":/icons/scene_settings.png"},
                 {ui.CameraDock, ":/icons/camera.png"},
                 {ui.armorInspectionDock, ":/icons/silver_shaded.png"},
                 {ui.LogViewDock, ":/icons/Log.png"}};
    // The same dock actions as in the Window menu, so the tool bar button and the menu entry share
    // one checked state.
    for (const auto &entry : icons) {
        QAction *action = entry.dock->toggleViewAction();
        action->setIcon(QIcon(QString::fromLatin1(entry.icon)));
        if (entry.dock == ui.LogViewDock) {
            ui.WidgetToolBar->addSeparator();
        }
        ui.WidgetToolBar->addAction(action);
    }
}

QList<QAction *> MainWindow::shortcutActions() const
{
    // addShortcutActions and removeShortcutActions share this list, so adding and removing always
    // cover the same actions.
    return {ui.actionAbout_Qt,         ui.actionAbout_Hullscope, ui.action_Quit,
            ui.actionSolid_Mode,       ui.actionWireframe_mode,  ui.actionSolid_Wireframe_mode,
            ui.actionTake_screenshot,  ui.actionReload_Scene,    ui.actionCamera_Reset,
            ui.actionHide_all_Widgets, ui.actionFullscreen,      ui.actionScreenShotSave};
}

void MainWindow::addShortcutActions()
{
    for (QAction *action : shortcutActions()) {
        // Attached to the window itself, each shortcut keeps working while its menu or tool bar is
        // hidden; removeShortcutActions takes them off again.
        addAction(action);
    }
}

void MainWindow::removeShortcutActions()
{
    for (QAction *action : shortcutActions()) {
        removeAction(action);
    }
}

void MainWindow::saveSceneSettings()
{
    Settings *settings = Settings::instance();
    if (!settings) {
        return;
    }
    settings->ambientLight = ui.AmbientLightSlider->value();
    // These check boxes store the inverse: a checked box means the item is hidden.
    settings->showGrid = !ui.GridCheckBox->isChecked();
    settings->showTankInfo = !ui.TankInfoCheckBox->isChecked();
    settings->showRenderInfo = !ui.RenderStatsCheckBox->isChecked();
    settings->showHangar = !ui.HangarCheckBox->isChecked();
    // Shadows follow the second bump-map radio button alone.
    settings->showShadows = ui.BumpMapRadioBtn2->isChecked();
    settings->viewportColor = ui.mRenderWidget->viewportColor;
    settings->sceneSet =
        ui.BasicHangarRadioBtn->isChecked() ? QStringLiteral("basic") : QStringLiteral("premium");
    // With neither bump-map nor no-lighting chosen, the stored lighting value is left unchanged.
    if (ui.BumpMapRadioBtn->isChecked() || ui.BumpMapRadioBtn2->isChecked()) {
        settings->lighting = QStringLiteral("bumpmap");
    } else if (ui.NoLightingRadioBtn->isChecked()) {
        settings->lighting = QStringLiteral("disabled");
    }
    SaveFailure failure;
    // On failure the reason is shown and the success box is skipped; the in-memory settings keep
    // the new values.
    if (!settings->saveSettings(&failure)) {
        showWarning(this, APP_NAME, Settings::saveFailureText(failure), QMessageBox::Ok,
                    QMessageBox::NoButton);
        return;
    }
    showInformation(this, APP_NAME, tr("Settings saved."), QMessageBox::Ok);
}

void MainWindow::loadSceneSettings()
{
    const Settings *settings = Settings::instance();
    if (!settings) {
        return;
    }
    RenderWidget *view = ui.mRenderWidget;
    ui.AmbientLightSlider->setSliderPosition(settings->ambientLight);
    // Passes the slider's value rather than the stored number, so the view gets whatever the
    // slider accepted.
    view->changeAmbientLight(ui.AmbientLightSlider->value());
    ui.TankInfoCheckBox->setChecked(!settings->showTankInfo);
    ui.RenderStatsCheckBox->setChecked(!settings->showRenderInfo);
    ui.GridCheckBox->setChecked(!settings->showGrid);
    ui.HangarCheckBox->setChecked(!settings->showHangar);
    setViewportLabelColor(settings->viewportColor);
    // Only "basic" is acted on; any other value leaves the radio buttons as the form set them.
    if (settings->sceneSet == QLatin1String("basic")) {
        ui.BasicHangarRadioBtn->setChecked(true);
    }
    if (settings->lighting == QLatin1String("bumpmap")) {
        (settings->showShadows ? ui.BumpMapRadioBtn2 : ui.BumpMapRadioBtn)->setChecked(true);
    } else if (settings->lighting == QLatin1String("disabled")) {
        ui.NoLightingRadioBtn->setChecked(true);
    }
    view->garageVisible = settings->showHangar;
    // 7 is AnimatedDocks, AllowNestedDocks and AllowTabbedDocks (1 + 2 + 4); 23 adds VerticalTabs
    // (16).
    setDockOptions(settings->verticalTabs ? QMainWindow::DockOptions(23)
                                          : QMainWindow::DockOptions(7));
}

void MainWindow::updateLogWidget()
{
    const Log *log = Log::instance();
    if (!log) {
        return;
    }
    // Only what was written since the last call goes in, so that a line's cost stays
    // flat as the log grows; a log that shrank is written whole.
    if (mLogAllShown > log->allText.size()) {
        ui.LogAllText->setPlainText(log->allText);
        scrollToEnd(ui.LogAllText);
    } else {
        appendToBox(ui.LogAllText, log->allText.mid(mLogAllShown));
    }
    mLogAllShown = log->allText.size();

    const struct
    {
        QTextEdit *box;
        int level;
        // A reference, so the loop updates the member counters in place.
        qsizetype &shown;
    } levels[] = {{ui.LogErrorText, Error, mLogErrorLines},
                  {ui.LogWarningText, Warning, mLogWarningLines}};
    for (const auto &level : levels) {
        // A level with no entry yields an empty list, which clears the box on rebuild.
        const QStringList lines = log->linesByLevel.value(level.level);
        // More lines counted as shown than exist means the list shrank, so the box is rebuilt from
        // the full list.
        if (level.shown > lines.size()) {
            level.box->setPlainText(lines.join(QString()));
            scrollToEnd(level.box);
        } else {
            QString tail;
            for (qsizetype i = level.shown; i < lines.size(); ++i) {
                // Lines are joined with nothing between them, the same way as in the rebuild
                // above.
                tail += lines.at(i);
            }
            appendToBox(level.box, tail);
        }
        // Recorded after either branch, so the next call appends only lines added since this one.
        level.shown = lines.size();
    }
}
