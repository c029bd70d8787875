/*
 * Ties the running application to its desktop entry and icon through one id, with an empty icon as
 * the last fallback.
 */
#include "app/DesktopIdentity.h"

#include "library/Resources.h"

#include <QApplication>
#include <QIcon>

namespace DesktopIdentity {

void apply()
{
    const QString id = QString::fromLatin1(applicationID);
    QGuiApplication::setDesktopFileName(id);
    const std::optional<QString> shipped = Resources::file(id + QStringLiteral(".svg"));
    QApplication::setWindowIcon(QIcon::fromTheme(id, shipped ? QIcon(*shipped) : QIcon()));
}

} // namespace DesktopIdentity
