/*
 * Keeps the user's preferences in fields and moves them to and from an XML file, settings.cfg, in
 * the user data folder. The constructor connects brastelPathChanged to FileManager::loadZipFiles
 * before anything is read. It writes a default file when none exists, then loads, so the fields
 * always come from the file. Setters change fields only, and some emit a signal at once; nothing
 * reaches the disk until saveSettings(). A new game path is announced only after that save, and
 * only when <path>/Brastel.exe is found.
 */
#include "core/settings.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/fatalerror.h"
#include "core/filemanager.h"
#include "core/internal/pathresolver.h"
#include "core/log.h"
#include "core/savefile.h"
#include "core/sysinfo.h"
#include "core/textconvert.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Native separators, as the path read back from the file or chosen in the preferences would have.
QString defaultScreenshotPath()
{
    return QDir::toNativeSeparators(userDataDir() + QStringLiteral("/screenshots"));
}

// The text of root -> group -> key; empty when any of them is missing.
QString valueText(const QDomElement &group, const QString &key)
{
    return group.firstChildElement(key).text();
}

// Each call appends after the group's earlier children, so the order of calls in saveSettings is
// the order of elements in the file. The text node is escaped when the document is written out.
void appendValue(QDomDocument &document, QDomElement &group, const QString &key,
                 const QString &value)
{
    QDomElement element = document.createElement(key);
    element.appendChild(document.createTextNode(value));
    group.appendChild(element);
}

} // namespace

Settings::Settings()
{
    settingsFile = QDir::toNativeSeparators(userDataDir() + QStringLiteral("/settings.cfg"));
    brastelPathChangedPending = false;
    brastelPathValid = false;

    logLine(QStringLiteral("Loading settings file."), Info);

    // Connected before loadSettings(), so that the emit at the end of loading reaches the
    // FileManager and the packages open at start. Without a FileManager instance the signal goes
    // nowhere.
    if (FileManager *fileManager = FileManager::instance()) {
        connect(this, &Settings::brastelPathChanged, fileManager, &FileManager::loadZipFiles);
    }
    // Stays false unless createDefaultSettings() below sets it.
    firstRun = false;

    // The message comes first, then the defaults are written. createDefaultSettings() ends in
    // fatalError when that write fails, and the loadSettings() call after it rereads what was just
    // written.
    if (!QFileInfo::exists(settingsFile)) {
        logLine(QStringLiteral("Could not locate settings file, creating a new one."), Warning);
        MessageBoxRequest request;
        request.icon = QMessageBox::Warning;
        request.title = APP_NAME;
        request.text =
            tr("Could not locate settings file, creating a new one.\nThe preferences "
               "dialog will now be shown, please make sure the Brastel path is correct.");
        request.buttons = QMessageBox::Ok;
        request.windowIcon = QStringLiteral(":/icons/Hullscope_ico_32.png");
        runMessageBox(request);
        createDefaultSettings();
    }
    loadSettings();
}

Settings::~Settings() = default;

void Settings::loadSettings()
{
    QFile file(settingsFile);
    // Returns without touching any field, so they keep whatever they held before: the defaults
    // just set, or nothing at all.
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("Could not open settings file."), Error);
        queueFatalError(tr("Could not open settings file."));
        return;
    }
    QDomDocument document;
    // A file that is not well-formed XML is treated like one that cannot be opened, and no field
    // is read from it.
    if (!document.setContent(&file)) {
        logLine(QStringLiteral("Could not set XML content."), Error);
        queueFatalError(tr("Could not set XML content."));
        file.close();
        return;
    }
    file.close();

    // The root element's name is not checked. Groups missing from the file give null elements, and
    // every value under them reads as empty text.
    const QDomElement root = document.documentElement();
    const QDomElement paths = root.firstChildElement(QStringLiteral("Paths"));
    // The renderer values sit two levels down, below RendererSystems/Renderer, as saveSettings
    // writes them.
    const QDomElement renderer = root.firstChildElement(QStringLiteral("RendererSystems"))
                                     .firstChildElement(QStringLiteral("Renderer"));
    const QDomElement common = root.firstChildElement(QStringLiteral("RendererCommon"));
    const QDomElement scene = root.firstChildElement(QStringLiteral("SceneSettings"));

    brastelPath = valueText(paths, QStringLiteral("BrastelPath"));
    modPath = valueText(paths, QStringLiteral("ModPath"));
    imageEditorPath = valueText(paths, QStringLiteral("ImageEditor"));
    screenshotPath = valueText(paths, QStringLiteral("Screenshots"));

    rendererName = valueText(renderer, QStringLiteral("Name"));
    shaderDir = valueText(renderer, QStringLiteral("ShaderDir"));

    textureFilter = valueText(common, QStringLiteral("TextureFilter"));
    msaa = valueText(common, QStringLiteral("MSAA"));
    // Empty or non-numeric text gives 0 from toInt and toFloat. For example, a file without
    // ShadowMap loads shadowMapSize as 0, not 2048.
    shadowMapSize = valueText(common, QStringLiteral("ShadowMap")).toInt(nullptr, 10);
    shadowMapSamples = valueText(common, QStringLiteral("ShadowMapSamples")).toFloat();
    vsync = valueText(common, QStringLiteral("VSync")).toInt(nullptr, 10);

    mouseInvertX = stringToBool(valueText(scene, QStringLiteral("MouseInvertX")));
    mouseInvertY = stringToBool(valueText(scene, QStringLiteral("MouseInvertY")));
    viewportColor = stringToColor(valueText(scene, QStringLiteral("ViewportColor")));
    ambientLight = valueText(scene, QStringLiteral("AmbientLight")).toInt(nullptr, 10);
    showHangar = stringToBool(valueText(scene, QStringLiteral("ShowHangar")));
    showGrid = stringToBool(valueText(scene, QStringLiteral("ShowGrid")));
    showTankInfo = stringToBool(valueText(scene, QStringLiteral("ShowTankInfo")));
    showShadows = stringToBool(valueText(scene, QStringLiteral("ShowShadows")));
    sceneSet = valueText(scene, QStringLiteral("SceneSet"));
    lighting = valueText(scene, QStringLiteral("Lighting"));
    screenshotAlpha = stringToBool(valueText(scene, QStringLiteral("ScreenshotAlpha")));
    screenshotTimeStamp = stringToBool(valueText(scene, QStringLiteral("ScreenshotTimeStamp")));
    showRenderInfo = stringToBool(valueText(scene, QStringLiteral("ShowRenderInfo")));
    overwriteTextures = stringToBool(valueText(scene, QStringLiteral("OverwriteTextures")));
    verticalTabs = stringToBool(valueText(scene, QStringLiteral("VerticalTabs")));
    nativeFileDialog = stringToBool(valueText(scene, QStringLiteral("NativeFileDialog")));
    disableTranslate = stringToBool(valueText(scene, QStringLiteral("DisableTranslate")));

    // Unlike setBrastelPath(), loading emits at once when the game path is valid; an invalid path
    // leaves the packages unloaded.
    if (checkBrastelPath(brastelPath)) {
        emit brastelPathChanged();
    }
}

void Settings::createDefaultSettings()
{
    // Only a starting guess. The constructor's message asks the user to correct it, and
    // loadSettings() checks it right after.
    brastelPath = QStringLiteral("c:\\Games\\Brastel");
    shaderDir = QStringLiteral("../data/shaders/glsl150");
    rendererName = QStringLiteral("OpenGL 3.2");
    screenshotPath = defaultScreenshotPath();
    textureFilter = QStringLiteral("Anisotropic 4x");
    msaa = QStringLiteral("4x");
    shadowMapSize = 2048;
    shadowMapSamples = 8.0f;
    vsync = 1;
    showShadows = false;
    showTankInfo = true;
    showGrid = false;
    showHangar = true;
    showRenderInfo = false;
    disableTranslate = false;
    sceneSet = QStringLiteral("premium");
    lighting = QStringLiteral("bumpmap");
    viewportColor = QColor(Qt::darkGray);
    ambientLight = 127;
    screenshotAlpha = false;
    screenshotTimeStamp = true;
    mouseInvertX = false;
    mouseInvertY = false;
    overwriteTextures = false;
    verticalTabs = false;
    nativeFileDialog = true;

    // Creates the folder that the default screenshotPath names, below the user data folder.
    if (!QFileInfo(screenshotPath).isDir()) {
        QDir(userDataDir()).mkpath(QStringLiteral("screenshots"));
    }
    // Marks that the defaults were just written. setBrastelPath() clears it again.
    firstRun = true;
    // Without a file the program cannot start; a save later on is only reported.
    SaveFailure failure;
    // openFailed picks the wording. Either way the program stops, because the loadSettings() that
    // follows needs the file.
    if (!saveSettings(&failure)) {
        logLine(failure.openFailed ? QStringLiteral("Could not open settings file.")
                                   : QStringLiteral("Could not write settings file."),
                Error);
        fatalError(failure.openFailed ? tr("Could not open settings file.")
                                      : tr("Could not write settings file."));
    }
}

// Builds the whole document from the fields, writes it through saveFileBytes, then refreshes
// brastelPathValid. The pending game-path change is emitted whether or not the write succeeded.
// *failure is filled only on failure, as saveFileBytes does.
bool Settings::saveSettings(SaveFailure *failure)
{
    logLine(QStringLiteral("Saving settings."), Info);
    bool saved = false;

    {
        QDomDocument document;
        // Added first, so that it is written as the XML declaration at the top of the file.
        document.appendChild(document.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        QDomElement root = document.createElement(QStringLiteral("Settings"));
        document.appendChild(root);

        appendValue(document, root, QStringLiteral("Version"), QStringLiteral("1"));

        QDomElement paths = document.createElement(QStringLiteral("Paths"));
        appendValue(document, paths, QStringLiteral("BrastelPath"), brastelPath);
        appendValue(document, paths, QStringLiteral("ModPath"), modPath);
        appendValue(document, paths, QStringLiteral("ImageEditor"), imageEditorPath);
        appendValue(document, paths, QStringLiteral("Screenshots"), screenshotPath);
        root.appendChild(paths);

        QDomElement systems = document.createElement(QStringLiteral("RendererSystems"));
        QDomElement renderer = document.createElement(QStringLiteral("Renderer"));
        appendValue(document, renderer, QStringLiteral("Name"), rendererName);
        appendValue(document, renderer, QStringLiteral("ShaderDir"), shaderDir);
        systems.appendChild(renderer);
        root.appendChild(systems);

        QDomElement common = document.createElement(QStringLiteral("RendererCommon"));
        appendValue(document, common, QStringLiteral("TextureFilter"), textureFilter);
        appendValue(document, common, QStringLiteral("MSAA"), msaa);
        appendValue(document, common, QStringLiteral("ShadowMap"), QString::number(shadowMapSize));
        // Up to six significant digits. For example, 8.0f is written as "8" and reads back through
        // toFloat unchanged.
        appendValue(document, common, QStringLiteral("ShadowMapSamples"),
                    QString::number(shadowMapSamples, 'g', 6));
        appendValue(document, common, QStringLiteral("VSync"), QString::number(vsync));
        root.appendChild(common);

        QDomElement scene = document.createElement(QStringLiteral("SceneSettings"));
        appendValue(document, scene, QStringLiteral("MouseInvertX"), boolToString(mouseInvertX));
        appendValue(document, scene, QStringLiteral("MouseInvertY"), boolToString(mouseInvertY));
        appendValue(document, scene, QStringLiteral("ViewportColor"), colorToString(viewportColor));
        appendValue(document, scene, QStringLiteral("AmbientLight"), QString::number(ambientLight));
        appendValue(document, scene, QStringLiteral("ShowHangar"), boolToString(showHangar));
        appendValue(document, scene, QStringLiteral("ShowGrid"), boolToString(showGrid));
        appendValue(document, scene, QStringLiteral("ShowTankInfo"), boolToString(showTankInfo));
        appendValue(document, scene, QStringLiteral("ShowShadows"), boolToString(showShadows));
        appendValue(document, scene, QStringLiteral("SceneSet"), sceneSet);
        appendValue(document, scene, QStringLiteral("Lighting"), lighting);
        appendValue(document, scene, QStringLiteral("ScreenshotAlpha"),
                    boolToString(screenshotAlpha));
        appendValue(document, scene, QStringLiteral("ScreenshotTimeStamp"),
                    boolToString(screenshotTimeStamp));
        appendValue(document, scene, QStringLiteral("ShowRenderInfo"),
                    boolToString(showRenderInfo));
        appendValue(document, scene, QStringLiteral("OverwriteTextures"),
                    boolToString(overwriteTextures));
        appendValue(document, scene, QStringLiteral("VerticalTabs"), boolToString(verticalTabs));
        appendValue(document, scene, QStringLiteral("NativeFileDialog"),
                    boolToString(nativeFileDialog));
        appendValue(document, scene, QStringLiteral("DisableTranslate"),
                    boolToString(disableTranslate));
        root.appendChild(scene);

        // A full disk must not cut the file: the next start would lose every setting.
        // The program's own file may be written in place where the data folder takes no
        // new file, as it always could be.
        saved =
            saveFileBytes(settingsFile, document.toByteArray(1), failure, SaveMode::AsideOrInPlace);
    }

    // Refreshes brastelPathValid for the path as saved. The emit below depends only on the flag
    // set by setBrastelPath(), not on this answer.
    checkBrastelPath(brastelPath);
    if (brastelPathChangedPending) {
        emit brastelPathChanged();
    }
    // Cleared, so that the next save does not announce the same path again.
    brastelPathChangedPending = false;
    return saved;
}

QString Settings::saveFailureText(const SaveFailure &failure)
{
    return (failure.openFailed ? tr("Could not open settings file.")
                               : tr("Could not write settings file."))
           + QLatin1Char('\n') + fileAndReason(failure.file, failure.reason);
}

// Valid when PathResolver finds <path>/Brastel.exe, with native separators. Sets brastelPathValid
// as well as returning it.
bool Settings::checkBrastelPath(const QString &path)
{
    // An empty game path would probe the root of the file system.
    brastelPathValid = !path.isEmpty()
                       && !internal::PathResolver::resolveUncached(
                               QDir::toNativeSeparators(path + QStringLiteral("/Brastel.exe")))
                               .isEmpty();
    return brastelPathValid;
}

// The change is only marked, and the signal waits for saveSettings(), so the packages reload once
// the path is saved. An invalid path does not clear a mark left by an earlier valid one.
void Settings::setBrastelPath(const QString &path)
{
    firstRun = false;
    brastelPath = path;
    if (checkBrastelPath(path)) {
        brastelPathChangedPending = true;
    }
}

// Announced at once and unchecked. Whether the folder exists is left to the callers, for example
// through modFolderMissing().
void Settings::setModPath(const QString &path)
{
    modPath = path;
    emit modPathChanged();
}

// Only stored: no signal and no check. Like the other plain setters, it reaches the file at the
// next saveSettings().
void Settings::setScreenshotPath(const QString &path)
{
    screenshotPath = path;
}

void Settings::setImageEditorPath(const QString &path)
{
    imageEditorPath = path;
}

// Emits at once, as do the texture filter, MSAA and mouse invert setters; the other setters emit
// nothing.
void Settings::setShadowMapSize(int size)
{
    shadowMapSize = size;
    emit shadowMapSizeChanged();
}

void Settings::setShadowMapSamples(float samples)
{
    shadowMapSamples = samples;
}

void Settings::setShadowEnabled(bool enabled)
{
    showShadows = enabled;
}

void Settings::setTextureFilter(const QString &filter)
{
    textureFilter = filter;
    emit textureFilterChanged();
}

void Settings::setMsaa(const QString &level)
{
    msaa = level;
    emit msaaChanged();
}

void Settings::setShowTankInfo(bool show)
{
    showTankInfo = show;
}

void Settings::setShowHangar(bool show)
{
    showHangar = show;
}

void Settings::setShowGrid(bool show)
{
    showGrid = show;
}

void Settings::setAmbientLight(int level)
{
    ambientLight = level;
}

void Settings::setSceneSet(const QString &set)
{
    sceneSet = set;
}

void Settings::setLighting(const QString &mode)
{
    lighting = mode;
}

void Settings::setViewportColor(const QColor &colour)
{
    viewportColor = colour;
}

void Settings::setScreenshotTimeStamp(bool enabled)
{
    screenshotTimeStamp = enabled;
}

void Settings::setScreenshotAlpha(bool enabled)
{
    screenshotAlpha = enabled;
}

void Settings::setVsync(int interval)
{
    vsync = interval;
}

// Both axes are set before the single signal, so a receiver sees them together.
void Settings::setMouseInvert(bool invertX, bool invertY)
{
    mouseInvertX = invertX;
    mouseInvertY = invertY;
    emit mouseInvertChanged();
}

void Settings::setShowRenderInfo(bool show)
{
    showRenderInfo = show;
}

void Settings::setOverwriteTexture(bool overwrite)
{
    overwriteTextures = overwrite;
}

void Settings::setVerticalTabs(bool vertical)
{
    verticalTabs = vertical;
}

void Settings::setNativeFileDialog(bool native)
{
    nativeFileDialog = native;
}

void Settings::setTranslateDisable(bool disable)
{
    disableTranslate = disable;
}
