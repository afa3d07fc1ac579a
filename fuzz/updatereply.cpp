// The update server's reply bytes into the newest build and its texts, and the notes
// laid out as the dialog would, so that a reply slow to show is a timeout.
#include "tools/updatecheck.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Layout needs fonts, and fonts an application; no window is opened.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "fuzz_updatereply";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const UpdateReply reply = parseUpdateReply(bytes);
    QTextDocument notes;
    if (Qt::mightBeRichText(reply.notes)) {
        notes.setHtml(reply.notes);
    } else {
        notes.setPlainText(reply.notes);
    }
    // About the width of the dialog's notes box.
    notes.setTextWidth(270);
    volatile qreal height = notes.size().height();
    (void)height;
    if (std::getenv("HULLSCOPE_FUZZ_PRINT")) {
        std::printf("latest=%d\n%s\n%s\n", reply.latest, reply.latestText.toUtf8().constData(),
                    reply.url.toUtf8().constData());
    }
    return 0;
}
