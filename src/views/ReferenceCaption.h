#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

// The caption naming a printed place ("<title> <volume>:<page>") in the
// caption style: a link opening the source's address when that is a web page,
// plain secondary text otherwise. The title is library text, shown as written.
QWidget* referenceCaption(const QString& text, const std::optional<QUrl>& url, QWidget* parent = nullptr);
