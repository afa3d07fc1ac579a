/*
 * Shows the armour tool's ray results in a dock. Each hit plate becomes coloured HTML paragraphs
 * for material, angle and armour, and the free travel to the next plate comes between plates. The
 * constructor registers the results type and listens to the physics' rayHit. armorHitResult
 * rebuilds the text box from resultsHtml and scrolls back to the first plate. Key presses go on to
 * the main window, and the dock's visibility is mirrored into a property.
 */
#include "ui/armorwidget.h"

#include "ui/mainwindow.h"

#include "armour/physics.h"

#include "core/constants.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace {

// Six significant digits: 12.3456789 prints as 12.3457, and 100.0 prints as 100.
QString number(float value)
{
    return QString::number(value, 'g', 6);
}

// Class 0's colour has no semicolon before the closing quote; the others do.
QString backgroundFor(qint32 hitClass)
{
    switch (hitClass) {
    case HitSpaced: return QStringLiteral("#FF99FF");
    case HitSurveyingDevice: return QStringLiteral("#66CCFF;");
    case HitTrack:
    case HitGun: return QStringLiteral("#66FF99;");
    case HitRegular: return QStringLiteral("#FF6666;");
    default: return QString();
    }
}

// background goes into the style attribute as it is, so a colour that carries its own semicolon
// ends the declaration itself.
QString paragraph(const QString &background, const QString &text)
{
    return QStringLiteral("<p style=\"color: black;background-color: ") + background
           + QStringLiteral("\">") + text + QStringLiteral("</p>");
}

} // namespace

ArmorWidget::ArmorWidget(QWidget *parent, Qt::WindowFlags flags)
    : QDockWidget(parent, flags)
{
    // Registering by name lets RayResultsList travel through queued signal connections.
    qRegisterMetaType<RayResultsList>("RayResultsList");
    connect(this, &QDockWidget::visibilityChanged, this, &ArmorWidget::vischanged);
    if (Physics *physics = Physics::instance()) {
        connect(physics, &Physics::rayHit, this, &ArmorWidget::armorHitResult);
    }
}

QString ArmorWidget::resultsHtml(const RayResultsList &results)
{
    // U+00B0, the degree sign.
    const QChar degree(0x00B0);
    QString html;
    for (int i = 0; i < results.size(); ++i) {
        const RayResult &r = results.at(i);
        const QString background = backgroundFor(r.hitClass);
        // A name from a game file is text, not markup.
        html += paragraph(background, tr("Material: ") + r.material.toHtmlEscaped());
        html +=
            paragraph(background, tr("Angle: ") + number(r.angle) + degree + QStringLiteral(" (")
                                      + number(r.normalizedAngle) + degree + QLatin1Char(' ')
                                      + tr("normalized") + QLatin1Char(')'));
        html += paragraph(background, tr("Armor: ") + number(r.armor) + QStringLiteral("mm (")
                                          + number(r.effectiveArmor) + QStringLiteral("mm ")
                                          + tr("effective") + QLatin1Char(')'));
        // A ricochet gets its own teal paragraph after that plate's readings.
        if (r.ricochet) {
            html += paragraph(QStringLiteral("#008080;"), tr("Ricochet"));
        }
        // Free travel is the gap to the next plate, so the last plate shows none; freeTravel is
        // scaled by 100 and labelled cm, so 0.25 shows as 25cm.
        if (i + 1 < results.size()) {
            html += paragraph(QStringLiteral("white;"), tr("Free Travel: ")
                                                            + number(r.freeTravel * 100.0f)
                                                            + QStringLiteral("cm"));
        }
    }
    return html;
}

void ArmorWidget::vischanged(bool val)
{
    // The property named by VISIBILITY_PROPERTY follows every visibility change of the dock.
    setProperty(qPrintable(VISIBILITY_PROPERTY), val);
}

void ArmorWidget::armorHitResult(const RayResultsList &results)
{
    // The box is looked up by object name on each hit; without it the results are dropped.
    auto *text = findChild<QPlainTextEdit *>(QStringLiteral("armorResultsText"));
    if (!text) {
        return;
    }
    text->clear();
    text->appendHtml(resultsHtml(results));
    // appendHtml leaves the box at its end, the last plate; the first hit is what was shot.
    text->moveCursor(QTextCursor::Start);
    text->verticalScrollBar()->setValue(text->verticalScrollBar()->minimum());
}

void ArmorWidget::keyPressEvent(QKeyEvent *event)
{
    if (MainWindow *window = MainWindow::instance()) {
        window->dockKeyPress(event);
    }
    // Accepted even when no window exists, so a key never travels on past the dock.
    event->accept();
}
