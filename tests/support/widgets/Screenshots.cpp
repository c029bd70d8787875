/*
 * Renders a widget in both languages and both appearances and saves each picture as a PNG.
 * Language, layout direction and palette belong to the whole application, so takeScreenshots()
 * notes them first, sets them before each build so that the widget's construction already sees
 * them, and puts them back after the last shot.
 */
#include "support/widgets/Screenshots.h"

#include "state/AppAppearance.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

QString Screenshot::suffix() const
{
    return (language == AppLanguage::arabic ? QStringLiteral("ar") : QStringLiteral("en"))
        + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
}

QList<Screenshot> takeScreenshots(const QString& name,
                                  const std::function<std::unique_ptr<QWidget>()>& make,
                                  QSize size, ShotAppearance appearance)
{
    const AppLanguage language = AppLanguages::current();
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    const QPalette palette = QApplication::palette();

    // A name such as "chat/evidence" saves into its own subfolder.
    const QString folder = QStringLiteral(SORVIK_SCREENSHOT_DIR);
    QDir().mkpath(QFileInfo(screenshotPath(name)).path());

    QList<Screenshot> shots;
    for (const AppLanguage shotLanguage : {AppLanguage::english, AppLanguage::arabic}) {
        for (const bool dark : {false, true}) {
            AppLanguages::setCurrent(shotLanguage);
            QGuiApplication::setLayoutDirection(shotLanguage == AppLanguage::arabic ? Qt::RightToLeft
                                                                                    : Qt::LeftToRight);
            const bool switched = appearance == ShotAppearance::switchedWhileShown;
            // Dark is chosen when exactly one of the two flags is true: a dark shot starts dark
            // when built in, but light when it is to be switched, and a light shot the other way
            // round.
            QApplication::setPalette(dark != switched ? AppAppearances::darkPalette() : AppAppearances::lightPalette());

            std::unique_ptr<QWidget> widget = make();
            // Has to be set before show(), which then lays the widget out without putting a window
            // on the screen.
            widget->setAttribute(Qt::WA_DontShowOnScreen);
            if (size.isValid())
                widget->resize(size);
            else
                widget->adjustSize();
            widget->show();
            QCoreApplication::processEvents();
            if (switched) {
                // The palette changes only after the widget has been shown and its events have
                // run, so the picture tells whether the widget follows a change and not just its
                // first colours.
                QApplication::setPalette(dark ? AppAppearances::darkPalette() : AppAppearances::lightPalette());
                QCoreApplication::processEvents();
            }

            Screenshot shot{shotLanguage, dark, widget->grab().toImage()};
            // For "chat/evidence" in Arabic and dark, the file is chat/evidence-ar-dark.png.
            shot.image.save(folder + QLatin1Char('/') + name + QLatin1Char('-') + shot.suffix()
                            + QStringLiteral(".png"));
            shots.append(shot);
        }
    }

    AppLanguages::setCurrent(language);
    QGuiApplication::setLayoutDirection(direction);
    QApplication::setPalette(palette);
    return shots;
}

QColor pixelAt(const QImage& image, QPoint point)
{
    // The point is in the image's own pixels, which are device pixels for a grabbed widget.
    return image.pixelColor(point);
}

QString screenshotPath(const QString& fileName)
{
    // The name is used as it is, so the caller supplies any suffix and the extension.
    const QString path = QStringLiteral(SORVIK_SCREENSHOT_DIR) + QLatin1Char('/') + fileName;
    QDir().mkpath(QFileInfo(path).path());
    return path;
}
