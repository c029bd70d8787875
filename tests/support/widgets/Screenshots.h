#pragma once

#include "settings/AppLanguage.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// One rendering of a screen in one language and appearance.
struct Screenshot {
    AppLanguage language = AppLanguage::english;
    bool dark = false;
    QImage image;

    // "en-light", "ar-dark", …: the suffix of the saved file.
    QString suffix() const;
};

// Builds the widget anew in English and Arabic, light and dark (in that order:
// en-light, en-dark, ar-light, ar-dark), each time with the interface language,
// the application's layout direction and palette set first, renders it with
// QWidget::grab() and saves it as build/screenshots/<name>-<suffix>.png (a name
// with a slash, such as "chat/evidence", in that subfolder). The
// language, direction and palette in force before are restored afterwards.
// A size that is not valid lets the widget take its own size hint. Switched
// builds and shows each one in the other appearance and changes to the shot's
// while it is shown.
enum class ShotAppearance { builtIn, switchedWhileShown };
QList<Screenshot> takeScreenshots(const QString& name,
                                  const std::function<std::unique_ptr<QWidget>()>& make,
                                  QSize size = {}, ShotAppearance appearance = ShotAppearance::builtIn);

// Where a screenshot named like takeScreenshots' names is saved, its folder made.
QString screenshotPath(const QString& fileName);

// The colour at a point of an image, for checking a few pixels that matter.
QColor pixelAt(const QImage& image, QPoint point);
