// A made-up test program for the skip rule's self-check: the check picks the functions
// to run by name on the command line.
#include <QtTest>

class SkipRuleSample : public QObject
{
    Q_OBJECT

private slots:
    void passes() { QVERIFY(true); }
    void fails() { QFAIL("made to fail"); }
    void skips() { QSKIP("made to skip"); }
};

QTEST_GUILESS_MAIN(SkipRuleSample)
#include "skiprule_sample.moc"
