// The update server's reply bytes into the newest build and its texts.
#include "tools/updatecheck.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The notes are judged through Qt's HTML import, which needs an application.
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
    if (std::getenv("HULLSCOPE_FUZZ_PRINT")) {
        std::printf("latest=%d\n%s\n%s\n", reply.latest, reply.latestText.toUtf8().constData(),
                    reply.url.toUtf8().constData());
    }
    return 0;
}
