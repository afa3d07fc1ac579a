/*
 * Bakes a camouflage into a diffuse texture and writes the result as a DXT1 DDS in the mod folder.
 * saveBake drives the steps: it resolves the output path, asks before overwriting, takes the size
 * from the game's own copy of the diffuse, then builds an offscreen framebuffer and a quad
 * covering it. renderBake draws the diffuse, the exclusion mask and the camouflage through the
 * camouflage shader; the pixels are read back and compressed with nvtt. The bytes are built in
 * memory and reach the disk only after compression succeeds, and saveBake puts back the viewport
 * and the view's framebuffer it changes.
 */
#include "render/camobake.h"

#include "render/internal/glcore.h"
#include "render/shaderloader.h"
#include "render/shaderprogram.h"
#include "render/textureloader.h"
#include "render/vertexattribute.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/filemanager.h"
#include "core/log.h"
#include "core/savefile.h"
#include "core/settings.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_2_Core>

#include <nvtt/nvtt.h>

#include <memory>
#include <vector>

namespace {

// From EXT_texture_filter_anisotropic.
constexpr GLenum kTextureMaxAnisotropy = 0x84FE;
constexpr GLenum kMaxTextureMaxAnisotropy = 0x84FF;

// Hands nvtt's output straight to the device and remembers a failed write.
class DeviceOutput : public nvtt::OutputHandler
{
public:
    // Only a reference is kept, so the device must outlive the compression.
    explicit DeviceOutput(QIODevice &device)
        : mDevice(device)
    {
    }
    // The header and every mip level arrive through writeData, so this notice has nothing to do.
    void beginImage(int, int, int, int, int, int) override { }
    // A negative size or a short write counts as a failure; a device that takes 100 of 200 bytes
    // sets the flag. Once set, the flag stays set and every later call returns false.
    bool writeData(const void *data, int size) override
    {
        if (size < 0 || mDevice.write(static_cast<const char *>(data), size) != size) {
            mFailed = true;
        }
        return !mFailed;
    }
    bool failed() const { return mFailed; }

private:
    QIODevice &mDevice;
    bool mFailed = false;
};

} // namespace

QString bakeOutputPath(const QString &modPath, const QString &gamePath)
{
    // The cleaning and the containment check come from targetInsideFolder; this call only makes
    // the separators native, so an empty result stays empty.
    return QDir::toNativeSeparators(targetInsideFolder(modPath, gamePath));
}

// Tries the loose file under the game's res folder only when that path is set and marked valid,
// and falls back to the packages. It returns a zero size when neither opens.
DdsTextureSize gameTextureSize(const QString &gamePath)
{
    const Settings *settings = Settings::instance();
    FileManager *files = FileManager::instance();
    std::unique_ptr<QBuffer> buffer;
    if (settings && files && settings->brastelPathValid && !settings->brastelPath.isEmpty()) {
        buffer.reset(files->openPlainFile(
            QDir::toNativeSeparators(settings->brastelPath + QStringLiteral("/res/") + gamePath)));
    }
    if (!buffer && files) {
        buffer.reset(files->readFromZips(QDir::toNativeSeparators(gamePath)));
    }
    if (!buffer) {
        return DdsTextureSize();
    }
    // Only the first 128 bytes are passed on, the DDS magic number plus its 124-byte header,
    // because the size is read from the header and not from the image data.
    return ddsTextureSize(buffer->data().left(128));
}

bool saveDdsFile(QIODevice &device, const void *pixels, quint32 width, quint32 height,
                 bool generateMipmaps)
{
    // nvtt crashes on an empty image and takes its sizes as int.
    if (!pixels || width == 0 || height == 0 || width > 32768 || height > 32768) {
        return false;
    }
    // The pixels form one 2D surface, given as mip level 0 of face 0; with generateMipmaps set, -1
    // puts no limit on the generated levels.
    nvtt::InputOptions input;
    input.setTextureLayout(nvtt::TextureType_2D, int(width), int(height), 1);
    input.setMipmapData(pixels, int(width), int(height), 1, 0, 0);
    input.setMipmapGeneration(generateMipmaps, -1);
    DeviceOutput handler(device);
    nvtt::OutputOptions output;
    output.setOutputHandler(&handler);
    nvtt::CompressionOptions compression;
    compression.setFormat(nvtt::Format_DXT1);
    nvtt::Compressor compressor;
    compressor.enableCudaAcceleration(true);
    // True only when nvtt reports success and every write reached the device.
    return compressor.process(input, compression, output) && !handler.failed();
}

// Makes a texture-backed framebuffer. Its texture gets the driver's maximum anisotropy when the
// extension is present, linear magnification and, unless noMipmaps is set, trilinear minification;
// glGenerateMipmap gives the texture its mip levels. On false, the framebuffer stays in the job
// and is freed with it.
bool createBakeFramebuffer(CamoBakeJob &job, int width, int height)
{
    QOpenGLFunctions_3_2_Core *gl = internal::glCore();
    job.framebuffer = std::make_unique<QOpenGLFramebufferObject>(width, height, GL_TEXTURE_2D);
    if (!gl || !job.framebuffer->isValid()) {
        return false;
    }
    gl->glBindTexture(GL_TEXTURE_2D, job.framebuffer->texture());
    const QOpenGLContext *context = QOpenGLContext::currentContext();
    if (context && context->hasExtension(QByteArrayLiteral("GL_EXT_texture_filter_anisotropic"))) {
        GLfloat maximum = 1.0f;
        gl->glGetFloatv(kMaxTextureMaxAnisotropy, &maximum);
        gl->glTexParameterf(GL_TEXTURE_2D, kTextureMaxAnisotropy, maximum);
    }
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        job.noMipmaps ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
    gl->glGenerateMipmap(GL_TEXTURE_2D);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void createBakeQuad(CamoBakeJob &job)
{
    // x, y, z, u, v: a strip over the whole target, t = 0 at the bottom row.
    static const float vertices[] = {1.0f, 1.0f,  0.0f, 1.0f, 1.0f, -1.0f, 1.0f,  0.0f, 0.0f, 1.0f,
                                     1.0f, -1.0f, 0.0f, 1.0f, 0.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f};
    job.quad = std::make_unique<VertexBuffer>();
    job.quad->setAttributes({new VertexAttribute {2, 0}, new VertexAttribute {1, 1}});
    job.quad->create(4, vertices);
}

// Draws into whatever framebuffer is bound, with the diffuse on unit 0, the exclusion mask on 1
// and the camouflage on 2. It draws nothing when the GL functions, the quad, the shader or the
// texture loader is missing. Culling and depth test are put back as they were; blending is left
// off.
void renderBake(CamoBakeJob &job)
{
    QOpenGLFunctions_3_2_Core *gl = internal::glCore();
    ShaderLoader *shaders = ShaderLoader::instance();
    TextureLoader *textures = TextureLoader::instance();
    if (!gl || !job.quad || !shaders || !shaders->camoSaverProgram || !textures) {
        return;
    }
    ShaderProgram *program = shaders->camoSaverProgram;
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glDisable(GL_BLEND);
    // The view leaves culling and depth on; the quad must be drawn whatever its winding.
    const GLboolean culling = gl->glIsEnabled(GL_CULL_FACE);
    const GLboolean depth = gl->glIsEnabled(GL_DEPTH_TEST);
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_DEPTH_TEST);
    job.quad->bind();
    program->program->bind();
    textures->bind(0, textures->findTexture(job.diffusePath, true));
    textures->bind(1, textures->findTexture(job.exclusionPath, true));
    textures->bind(2, job.camoTexture);
    // The quad maps texel to pixel; an anisotropic filter has nothing to add there,
    // and some drivers blur with it. The loader sets its own again at the next bind.
    const QOpenGLContext *context = QOpenGLContext::currentContext();
    if (context && context->hasExtension(QByteArrayLiteral("GL_EXT_texture_filter_anisotropic"))) {
        // Only the diffuse and exclusion units are set back to an anisotropy of 1; the camouflage
        // on unit 2 keeps its own filter.
        for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
            gl->glActiveTexture(unit);
            gl->glTexParameterf(GL_TEXTURE_2D, kTextureMaxAnisotropy, 1.0f);
        }
    }
    gl->glUniform1i(program->uniform(QStringLiteral("diffuseMap0")), 0);
    gl->glUniform1i(program->uniform(QStringLiteral("exclusionMap")), 1);
    gl->glUniform1i(program->uniform(QStringLiteral("camoMap")), 2);
    const glm::vec4 &t = job.tiling;
    gl->glUniform4f(program->uniform(QStringLiteral("camoTiling")), t.x, t.y, t.z, t.w);
    for (int k = 0; k < 4; ++k) {
        // Colours come in 0..255, and the factor 1/255 gives the shader's 0..1: 255 becomes 1.0
        // and 128 about 0.502.
        const glm::vec4 c = job.colors[std::size_t(k)] * 0.003921569f;
        gl->glUniform4f(program->uniform(QStringLiteral("camoColor") + QString::number(k)), c.x,
                        c.y, c.z, c.w);
    }
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    job.quad->unbind();
    gl->glDisable(GL_BLEND);
    program->program->release();
    gl->glActiveTexture(GL_TEXTURE0);
    if (culling) {
        gl->glEnable(GL_CULL_FACE);
    }
    if (depth) {
        gl->glEnable(GL_DEPTH_TEST);
    }
}

BakeResult saveBake(CamoBakeJob &job, QWidget *dialogParent, QString *error)
{
    // Stores the reason only when the caller asked for one and passes the result through, so each
    // failure below returns in one line.
    const auto failed = [error](BakeResult result, const QString &reason) {
        if (error) {
            *error = reason;
        }
        return result;
    };
    const Settings *settings = Settings::instance();
    const QString output =
        bakeOutputPath(settings ? settings->modPath : QString(), job.diffusePath);
    // Checked before any prompt or GL work, so a path outside the mod folder never asks the user
    // anything.
    if (output.isEmpty()) {
        logLine(QStringLiteral("Camouflage bake: ") + job.diffusePath
                    + QStringLiteral(" lies outside the mod folder; skipped."),
                Warning);
        return failed(BakeResult::Failed, QObject::tr("It lies outside the mod folder."));
    }
    logLine(QStringLiteral("Saving baked camo file: ") + output, Info);

    // Declining returns before anything is rendered and leaves *error as it was.
    if (QFileInfo::exists(output)) {
        const int answer = showWarning(
            dialogParent, APP_NAME,
            QObject::tr("WARNING! ") + output
                + QObject::tr(" already exists.\nAre you sure you want to overwrite this file?"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            return BakeResult::Declined;
        }
    }

    QOpenGLFunctions_3_2_Core *gl = internal::glCore();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!gl || !context) {
        logLine(QStringLiteral("Camouflage bake: no GL context for ") + output, Warning);
        return failed(BakeResult::Failed, QObject::tr("The texture could not be rendered."));
    }
    // The bake takes the game's size, not the mod's: a 2048 x 1024 game diffuse bakes at 2048 x
    // 1024 when the driver allows textures of at least 2048. The zero size from a missing file
    // fails here.
    const DdsTextureSize size = gameTextureSize(job.diffusePath);
    GLint maxSize = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (size.width == 0 || size.height == 0 || size.width > quint32(maxSize)
        || size.height > quint32(maxSize)) {
        logLine(QStringLiteral("Camouflage bake: the game's ") + job.diffusePath
                    + QStringLiteral(" has size ") + QString::number(size.width)
                    + QStringLiteral(" x ") + QString::number(size.height)
                    + QStringLiteral(", outside 1..") + QString::number(maxSize)
                    + QStringLiteral("; nothing written."),
                Warning);
        return failed(BakeResult::Failed,
                      QObject::tr("The game's texture is missing or has an unusable size."));
    }
    const int width = int(size.width);
    const int height = int(size.height);
    if (!createBakeFramebuffer(job, width, height)) {
        logLine(QStringLiteral("Camouflage bake: no usable framebuffer of ")
                    + QString::number(width) + QStringLiteral(" x ") + QString::number(height)
                    + QStringLiteral("; nothing written."),
                Warning);
        // Rebinds the view's framebuffer so later drawing goes to the view, whatever the failed
        // creation left bound.
        gl->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
        return failed(BakeResult::Failed, QObject::tr("The texture could not be rendered."));
    }
    createBakeQuad(job);

    // The view's viewport is saved here and restored after the read, because the bake draws at the
    // texture's size.
    GLint viewport[4] = {0, 0, 0, 0};
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    gl->glViewport(0, 0, width, height);
    job.framebuffer->bind();
    renderBake(job);

    // Read in the target's own row order: row 0 is t = 0, the DDS's first row.
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    // Four bytes per pixel with pack alignment 1 keep the rows tightly packed for any width; a
    // 2048 x 1024 read fills 8 MiB.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The view's own framebuffer, never 0: a widget draws into an object of its own.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
    gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // GL returns RGBA; swapping bytes 0 and 2 of each pixel gives the BGRA order saveDdsFile
    // expects.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        std::swap(pixels[i], pixels[i + 2]);
    }

    // The DDS is built in memory, so nothing reaches the disk unless compression succeeds.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!saveDdsFile(buffer, pixels.data(), quint32(width), quint32(height), !job.noMipmaps)) {
        logLine(QStringLiteral("Failed to save camo bake file: ") + output, Warning);
        return failed(BakeResult::Failed, QObject::tr("The texture could not be compressed."));
    }
    // The folder is made only now, so a bake that fails before this leaves none behind;
    // both steps log their own failure.
    const QString modPath = settings ? settings->modPath : QString();
    QString reason;
    // These return WriteFailed rather than Failed: the texture was baked and only the disk refused
    // it.
    if (!makeFolderInside(modPath, QFileInfo(output).path(), &reason)) {
        return failed(BakeResult::WriteFailed, reason);
    }
    SaveFailure failure;
    if (!saveFileBytes(output, bytes, &failure)) {
        return failed(BakeResult::WriteFailed, failure.reason);
    }
    logLine(QStringLiteral("Saving baked camo file: Done"), Info);
    return BakeResult::Written;
}
