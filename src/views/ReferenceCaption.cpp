#include "views/ReferenceCaption.h"

#include "views/ExternalLinks.h"
#include "views/Layouts.h"
#include "views/TextStyles.h"

#include <QLabel>

QWidget* referenceCaption(const QString& text, const std::optional<QUrl>& url, QWidget* parent)
{
    // The library keeps any address with a scheme; only a web page is offered as a link.
    if (url && ExternalLinks::isWebAddress(*url)) {
        auto* link = new LinkButton(menuText(text), *url, parent);
        TextStyles::apply(link, TextStyle::caption);
        return link;
    }
    QLabel* label = plainTextLabel(text, parent);
    label->setWordWrap(true);
    TextStyles::apply(label, TextStyle::caption, true);
    return label;
}
