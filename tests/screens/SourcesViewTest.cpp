/*
 * Checks the sources screen through the widgets it builds from the store: a list of texts, project
 * links and, once statistics exist, a library section in front. Tests fill the store, build a view
 * with an explicit number locale, then read labels, tooltips and link buttons from its sections.
 * Sections are addressed by position, so the index of the texts depends on whether statistics were
 * set. One test measures where the text is actually painted, because alignment by script cannot be
 * read from the label's text.
 */
#include "views/ExternalLinks.h"
#include "screens/GroupedForm.h"
#include "screens/SourcesView.h"
#include "settings/AppLanguage.h"
#include "support/widgets/Ink.h"
#include "support/widgets/Screenshots.h"

#include "views/ViewStore.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Author and version are derived from the id: "matn" gives the version "vmatn", which the row
// shows as its tooltip and by which a test can tell the rows apart.
BookSource source(const QString& id, const QString& title, std::optional<QUrl> url, const QString& note = {})
{
    return BookSource{id, title, QStringLiteral("مؤلف ") + id, url, QStringLiteral("v") + id, note};
}

QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

// The tooltip as it is shown, rich text or not.
QString shownToolTip(const QWidget* widget)
{
    // Uses the test Qt itself applies to tooltips. "vmatn" comes back unchanged; for markup, the
    // text is what remains after rendering, so "<b>v</b>brisken" keeps its tags only if they were
    // escaped.
    if (!Qt::mightBeRichText(widget->toolTip()))
        return widget->toolTip();
    QTextDocument document;
    document.setHtml(widget->toolTip());
    return document.toPlainText();
}

QList<LinkButton*> links(const QWidget* widget) { return widget->findChildren<LinkButton*>(); }

class SourcesViewTest : public ViewStoreTest {
protected:
    // Needs the base class to have made the store in its constructor, since the reference is bound
    // before SetUp() runs.
    StudyStore& study = *store;
};

TEST_F(SourcesViewTest, WithoutStatisticsShowsOnlyTheTextsAndTheTwoProjectLinks)
{
    SourcesView view(study, QLocale(QStringLiteral("en_US")));
    const QList<FormSection*> sections = view.form()->sections();
    // With no statistics set, the library section is left out altogether, which puts the texts at
    // index 0.
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0]->header(), QStringLiteral("Texts"));
    EXPECT_TRUE(sections[1]->header().isEmpty());
    const QList<LinkButton*> projectLinks = links(sections[1]);
    ASSERT_EQ(projectLinks.size(), 2);
    EXPECT_EQ(projectLinks[0]->text(), QStringLiteral("OpenITI Terms of Use"));
    EXPECT_EQ(projectLinks[1]->text(), QStringLiteral("OpenITI Copyright Policy"));
    for (const LinkButton* link : projectLinks)
        EXPECT_EQ(link->url().scheme(), QStringLiteral("https"));

    // The store's start-up fills them in later; the screen follows.
    study.setStatistics(LibraryStatistics{10, 4, 3, 7, 9, 2});
    // The sections are read again because the earlier list is a copy. The new one goes in at the
    // front, and it must be there straight after the setter, with no event processing in between.
    EXPECT_EQ(view.form()->sections().size(), 3);
    EXPECT_EQ(view.form()->sections()[0]->header(), QStringLiteral("Library"));
}

// Digits and grouping follow the system locale, the words between them the
// interface language.
TEST_F(SourcesViewTest, RatiosUseTheNumberLocaleAndTheInterfaceWords)
{
    // Each ratio takes its total first and its part second: 5678 and 1234 become "1,234 of 5,678",
    // 9000 and 4500 become "4,500 of 9,000". 3456 is shown on its own.
    study.setStatistics(LibraryStatistics{5678, 1234, 12, 3456, 9000, 4500});
    struct Case {
        AppLanguage language;
        const char* locale;
        QString linked;
        QString checked;
    };
    // The second and third cases each change one thing from the first, the words or the number
    // format, so a screen that took both from one setting would fail.
    const Case cases[] = {
        {AppLanguage::english, "en_US", QStringLiteral("1,234 of 5,678"), QStringLiteral("4,500 of 9,000")},
        {AppLanguage::arabic, "en_US", QStringLiteral("1,234 من 5,678"), QStringLiteral("4,500 من 9,000")},
        {AppLanguage::english, "de_DE", QStringLiteral("1.234 of 5.678"), QStringLiteral("4.500 of 9.000")},
    };
    for (const Case& c : cases) {
        // The language has to be set before the view is built, as the view is read straight after
        // construction.
        AppLanguages::setCurrent(c.language);
        SourcesView view(study, QLocale(QLatin1String(c.locale)));
        const QStringList texts = labelTexts(view.form()->sections()[0]);
        // contains() compares whole strings, so the ratio must be the complete text of one label.
        EXPECT_TRUE(texts.contains(c.linked)) << c.locale << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.contains(c.checked)) << c.locale;
        EXPECT_TRUE(texts.contains(QLocale(QLatin1String(c.locale)).toString(3456))) << c.locale;
    }
}

TEST_F(SourcesViewTest, SourceRowsShowWhatIsStoredAndLinkOnlyWebAddresses)
{
    study.setSources({
        source(QStringLiteral("matn"), QStringLiteral("<b>x</b>"), QUrl(QStringLiteral("https://openiti.org/matn")),
               QStringLiteral("ملاحظة")),
        source(QStringLiteral("quenor"), QStringLiteral("شرح"), std::nullopt),
        source(QStringLiteral("lumask"), QStringLiteral("حاشية"), QUrl(QStringLiteral("file:///etc/passwd"))),
        source(QStringLiteral("brisken"), QStringLiteral("تعليق"), QUrl(QStringLiteral("http://openiti.org/b"))),
    });
    // source() can only derive a version from the id, so the one with markup is put in through a
    // copy of the list.
    QList<BookSource> sources = study.sources();
    sources[3].version = QStringLiteral("<b>v</b>brisken");
    study.setSources(sources);
    SourcesView view(study, QLocale(QStringLiteral("en_US")));
    FormSection* texts = view.form()->sections()[0];
    QList<QWidget*> rows;
    // Only the source rows are direct children with a tooltip; anything else in the box is passed
    // over. They are then matched to the expectations by position, so they must come in the order
    // of the sources.
    for (QWidget* child : texts->box()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->toolTip().isEmpty())
            rows.append(child);
    }
    ASSERT_EQ(rows.size(), 4);

    struct Expected {
        const char* tooltip;
        qsizetype labels;  // title, author, and a note when there is one
        const char* link;  // the address behind "OpenITI Source", or none
    };
    // Both web schemes give a link. A file address is treated like a missing one: the row stays,
    // without a button.
    const Expected expected[] = {
        {"vmatn", 3, "https://openiti.org/matn"},
        {"vquenor", 2, nullptr},
        {"vlumask", 2, nullptr},
        {"<b>v</b>brisken", 2, "http://openiti.org/b"},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shownToolTip(rows[i]), QLatin1String(expected[i].tooltip));
        EXPECT_EQ(rows[i]->findChildren<QLabel*>().size(), expected[i].labels) << i;
        const QList<LinkButton*> rowLinks = links(rows[i]);
        if (expected[i].link) {
            // Asserts rather than expects, because the next lines read element 0.
            ASSERT_EQ(rowLinks.size(), 1) << i;
            EXPECT_EQ(rowLinks[0]->text(), QStringLiteral("OpenITI Source"));
            EXPECT_EQ(rowLinks[0]->url(), QUrl(QLatin1String(expected[i].link)));
        } else {
            EXPECT_TRUE(rowLinks.isEmpty()) << i;
        }
    }
    const QLabel* title = rows[0]->findChildren<QLabel*>().first();
    EXPECT_EQ(title->text(), QStringLiteral("<b>x</b>"));
    // text() returns the same string whatever the format, so this is the check that matters: with
    // QLabel's automatic format the tags would be rendered as bold.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
}

// A source's own words stand by their script in either interface: an Arabic
// title at the right, a Latin note at the left.
TEST_F(SourcesViewTest, SourceTextsStandByTheirScript)
{
    study.setSources({source(QStringLiteral("quenor"), QStringLiteral("شرح كوينور"), std::nullopt,
                             QStringLiteral("A note in English"))});
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "arabic interface" : "english interface");
        SourcesView view(study, QLocale(QStringLiteral("en_US")));
        view.setLayoutDirection(direction);
        view.resize(560, 600);
        view.show();
        // Showing the view and running the event loop gives the labels their final widths, on
        // which the measurements below depend.
        QCoreApplication::processEvents();
        QLabel* title = nullptr;
        QLabel* note = nullptr;
        for (QLabel* label : view.findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("شرح كوينور"))
                title = label;
            if (label->text() == QStringLiteral("A note in English"))
                note = label;
        }
        // A failed assertion leaves the test here, before a missing label is dereferenced.
        ASSERT_TRUE(title && note);
        const auto titleInk = inkColumns(*title);
        const auto noteInk = inkColumns(*note);
        ASSERT_TRUE(titleInk && noteInk);
        // In a label 500 pixels wide, the title's first inked column must lie beyond 250 and the
        // note's last one before it. This holds only while each text is shorter than half its
        // label.
        EXPECT_GT(titleInk->first, title->width() / 2);
        EXPECT_LT(noteInk->second, note->width() / 2);
    }
}

TEST_F(SourcesViewTest, Screenshots)
{
    // Statistics and sources are stored before any view is made, so the pictures include the
    // library section and a source both with and without a link and note.
    study.setStatistics(LibraryStatistics{6236, 5120, 812, 14230, 20114, 3127});
    study.setSources({
        source(QStringLiteral("matn"), QStringLiteral("متن تالفيرا"), QUrl(QStringLiteral("https://openiti.org/matn")),
               QStringLiteral("النص الأساس")),
        source(QStringLiteral("quenor"), QStringLiteral("شرح كوينور"), std::nullopt),
    });
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("SourcesView"), [this] {
        return std::make_unique<SourcesView>(study, QLocale(QStringLiteral("en_US")));
    }, QSize(560, 760));
    ASSERT_EQ(shots.size(), 4);
    // The grouped boxes stand out from the window behind them in both appearances.
    EXPECT_GT(pixelAt(shots[0].image, {4, 4}).lightness(), pixelAt(shots[1].image, {4, 4}).lightness());
}

} // namespace
