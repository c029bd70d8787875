/*
 * Shows the privacy policy as a scrolling sheet of headed paragraphs with two link buttons among
 * them. The constructor makes a scroll area around a CentredColumn, keeps that column's layout in
 * m_column, and then appends the title, the sections and the links in the order they are read. The
 * bodies are held as English texts that double as lookup keys: policySection translates them while
 * building, and the static methods hand the same keys to other callers. CentredColumn turns the
 * width it is given into side margins, so lines stay short in a wide window.
 */
#include "screens/PrivacyPolicyView.h"

#include "views/ExternalLinks.h"
#include "screens/GroupedForm.h"
#include "views/Layouts.h"
#include "views/TextStyles.h"
#include "settings/AppLanguage.h"
#include "settings/StringTable.h"

#include <QResizeEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// This text is also the key that policySection looks up, so changing a single character here
// changes the key too. The pieces are joined without anything between them, which is why the
// spaces at their ends matter.
const QString readingBody = QStringLiteral(
    "Your notes, highlights, bookmarks, recent searches, reading history, preferences, and imported fonts are stored "
    "on your device. This build does not sync with any cloud service. Device backups are managed by your operating "
    "system. We do not receive this study data.");
const QString meaningBody = QStringLiteral(
    "Meaning search is optional and requires your permission and your own OpenAI API key. When you enable it and "
    "search in Meaning, the text you type and your API key are sent directly to OpenAI using HTTPS. OpenAI receives "
    "connection information, including your IP address. Your notes, highlights, and reading history are not sent. "
    "OpenAI processes requests under its own terms and privacy policy; API usage may incur charges on your OpenAI "
    "account.");
const QString chatBody = QStringLiteral(
    "Study Chat requires separate permission and your own OpenAI API key. Questions, recent chat turns, current "
    "reading position, and retrieved Matn and commentary excerpts are sent directly to OpenAI over HTTPS. Notes, "
    "highlights, bookmarks, and the reading-history log are not sent. API usage may incur charges. Chats are kept in "
    "app memory and can be cleared with New Chat. Requests use store=false; OpenAI may retain API data under its own "
    "policies.");
const QString choicesBody = QStringLiteral(
    "You can withdraw permission for meaning search or Study Chat and remove your API key in Settings. Removing the "
    "key stops future authenticated requests; it does not delete information already processed by OpenAI. The key is "
    "stored in the system's secret store. The offline library, dictionary, and text search do not require an account "
    "or API key.");
const QString analyticsBody = QStringLiteral(
    "This app includes no advertising, tracking, or third-party analytics SDK. Opening a source or support link uses "
    "your browser or email app, where the destination's privacy practices apply. If you contact support, we receive "
    "the information you choose to send and use it to respond to your request. Your package manager and operating "
    "system may process download, diagnostic, and backup information under their own settings and privacy policies.");

// The address and the closing full stop are joined on before the lookup, so both are part of the
// key.
QString retentionBody()
{
    return QStringLiteral(
               "Study data stays on your device until you delete it or remove the app's stored data. Removing the app "
               "may leave items in the system's secret store or backups; remove your API key in Settings before "
               "uninstalling and manage backups through the operating system. For privacy questions or support "
               "requests, contact ")
        + StringTable::supportEmail + QLatin1Char('.');
}

// The policy can be marked and copied with the mouse or the keyboard. Wrapping makes a label's
// height depend on its width, which is why the column must hand down its real width.
QLabel* selectableLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// Text at most 640 wide, padded 24 and centred in whatever width is wider.
// Margins rather than a centring layout, so that the wrapped paragraphs get
// their height for the width they really have.
class CentredColumn : public QWidget {
public:
    static constexpr int maximumTextWidth = 640;
    static constexpr int padding = 24;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // At a width of 1000 the sides are (1000 - 640) / 2 = 180 and the text gets 640. At 600
        // the formula gives -20, so the padding of 24 wins and the text gets 552. The two meet at
        // 688.
        const int side = std::max(padding, (width() - maximumTextWidth) / 2);
        // The widget must have its layout before its first resize event, since layout() is used
        // without a check.
        layout()->setContentsMargins(side, padding, side, padding);
        QWidget::resizeEvent(event);
    }
};

} // namespace

PrivacyPolicyView::PrivacyPolicyView(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(L("Privacy Policy"));
    setWindowModality(Qt::WindowModal);
    resize(600, 620);

    auto* scroll = new QScrollArea(this);
    // Makes the column follow the width of the viewport, which CentredColumn needs for its
    // margins.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that came and went would change the width of the viewport, and with it the wrapping
    // and height of the text.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Made without a parent because setWidget below makes the scroll area its owner.
    auto* column = new CentredColumn;
    // Must be set before the first call of policySection, which appends to this layout and finds
    // the parent for its widgets through it.
    m_column = new QVBoxLayout(column);
    m_column->setSpacing(18);
    scroll->setWidget(column);

    QLabel* title = selectableLabel(L("Privacy Policy"), column);
    TextStyles::apply(title, TextStyle::title2);
    m_column->addWidget(title);
    QLabel* updated = selectableLabel(L("Updated November 23, 2026"), column);
    TextStyles::apply(updated, TextStyle::caption, true);
    m_column->addWidget(updated);

    policySection(QStringLiteral("Reading and Study Data"), readingBody);
    policySection(QStringLiteral("Optional Meaning Search"), meaningBody);
    policySection(QStringLiteral("Optional Study Chat"), chatBody);
    // The alignment keeps the button at its own width at the leading edge; without it the layout
    // would stretch the button's area across the column.
    m_column->addWidget(new LinkButton(L("OpenAI Privacy Policy"), ExternalLinks::openAIPrivacyPolicy(), column),
                        0, Qt::AlignLeading);
    policySection(QStringLiteral("Your Choices"), choicesBody);
    policySection(QStringLiteral("Analytics and External Links"), analyticsBody);
    policySection(QStringLiteral("Data Retention and Contact"), retentionBody());
    m_column->addWidget(new LinkButton(L("Contact Support"), ExternalLinks::supportMail(), column), 0,
                        Qt::AlignLeading);
    // Takes the spare height when the text is shorter than the viewport, so that the sections are
    // not spread apart.
    m_column->addStretch(1);

    layOutSheetWithDone(this, scroll);
}

QStringList PrivacyPolicyView::sectionBodies()
{
    // The order is that of the policySection calls in the constructor. A section added there
    // belongs in this list too.
    return {readingBody, meaningBody, chatBody, choicesBody, analyticsBody, retentionBody()};
}

QString PrivacyPolicyView::meaningSearchBody() { return meaningBody; }

// Takes the English title and body and looks both up here, so callers pass keys and not translated
// text. Sections are appended, so the order of the calls is the order on screen.
void PrivacyPolicyView::policySection(const QString& title, const QString& body)
{
    // The layout was installed on the column, so its parent widget is the column. Heading and text
    // share one widget to stand 6 apart, while the sections stand 18 apart.
    auto* section = new QWidget(m_column->parentWidget());
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* heading = selectableLabel(L(title), section);
    TextStyles::apply(heading, TextStyle::headline);
    layout->addWidget(heading);
    QLabel* text = selectableLabel(L(body), section);
    TextStyles::apply(text, TextStyle::body);
    layout->addWidget(text);
    m_column->addWidget(section);
}
