/*
 * Keeps a caption label in step with the last cut handed to follow(), which picks the sentence and
 * shows or hides the label. The cut is stored so that a change of language can run the same path
 * again. Colour is handled apart from this, at construction and after each palette change.
 */
#include "views/LimitNotice.h"

#include "settings/AppLanguage.h"
#include "state/AppAppearance.h"
#include "views/TextStyles.h"

#include <QEvent>

LimitNotice::LimitNotice(QString lengthText, QWidget* parent) : QLabel(parent), m_lengthText(std::move(lengthText))
{
    setObjectName(QStringLiteral("limitNotice"));
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(true);
    TextStyles::apply(this, TextStyle::caption);
    colour();
    hide();
}

QString LimitNotice::marksText()
{
    // Ties the number written in the sentence to the constant: changing one alone stops the build.
    static_assert(marksPerCharacter == 8, "the sentence names the bound");
    return QStringLiteral("Each letter can carry up to 8 marks.");
}

QString LimitNotice::searchText()
{
    static_assert(searchQueryBounds.characters == 1000, "the sentence names the bound");
    return QStringLiteral("Search for up to 1,000 characters.");
}

void LimitNotice::follow(InputCut cut)
{
    m_cut = cut;
    // With nothing cut, the old sentence simply stays in the hidden label.
    if (cut.any())
        setText(L(cut.characters ? m_lengthText : marksText()));
    setVisible(cut.any());
}

void LimitNotice::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        colour();
}

void LimitNotice::colour()
{
    const QColor red = AppAppearances::isDark(palette()) ? QColor(0xFF, 0x45, 0x3A) : QColor(0xD7, 0x00, 0x15);
    // Setting it raises another palette change, which finds it set.
    if (palette().color(QPalette::WindowText) != red || palette().color(QPalette::Text) != red)
        TextStyles::setTextColour(this, red);
}
