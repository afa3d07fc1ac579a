// A made-up test program for the runner's self-check: the check picks the functions to
// run by name on the command line, and with --abort-at-exit the program aborts after
// Qt Test has printed its totals, as a leak report or a sanitizer at exit would end it.
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

class SkipRuleSample : public QObject
{
    Q_OBJECT

private slots:
    void passes() { QVERIFY(true); }
    void fails() { QFAIL("made to fail"); }
    void skips() { QSKIP("made to skip"); }
    // Ends the program with status 0 before Qt Test prints its totals.
    void exitsEarly()
    {
        std::fflush(stdout);
        std::_Exit(0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> args;
    bool abortAtExit = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--abort-at-exit") == 0) {
            abortAtExit = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    SkipRuleSample sample;
    const int status = QTest::qExec(&sample, int(args.size()), args.data());
    if (abortAtExit) {
        std::abort();
    }
    return status;
}

#include "skiprule_sample.moc"
