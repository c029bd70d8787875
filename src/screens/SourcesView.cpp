/*
 * Fills a grouped form with the library's counts, one row per source text and the text project's
 * two policy links. The constructor ties the store's statistics and sources signals to rebuild()
 * and then calls it once itself, so the first drawing and the later ones take the same path.
 * rebuild() empties the form and reads the store afresh, so nothing read from the store is kept
 * between calls. The rows of the Texts section come from sourceRow().
 */
#include "screens/SourcesView.h"

#include "views/ExternalLinks.h"
#include "screens/GroupedForm.h"
#include "views/TextStyles.h"
#include "settings/AppLanguage.h"
#include "state/StudyStore.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stacks the title, the author and, where present, the note and the link in one widget under
// parent. An empty note or a missing address adds no widget, so it leaves no gap in the spacing.
QWidget* sourceRow(const BookSource& source, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setToolTip(plainToolTip(source.version));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(4);

    // The source's own words stand by their script; the link is the interface's.
    QLabel* title = plainLabel(source.title, row);
    title->setWordWrap(true);
    alignByOwnDirection(title);
    TextStyles::apply(title, TextStyle::headline);
    layout->addWidget(title);
    QLabel* author = plainLabel(source.author, row);
    author->setWordWrap(true);
    alignByOwnDirection(author);
    TextStyles::apply(author, TextStyle::body, true);
    layout->addWidget(author);
    if (!source.note.isEmpty()) {
        QLabel* note = plainLabel(source.note, row);
        note->setWordWrap(true);
        alignByOwnDirection(note);
        TextStyles::apply(note, TextStyle::caption, true);
        layout->addWidget(note);
    }
    // The optional is tested first because it may be read only while it holds a value. An address
    // that isWebAddress() turns down gets no link.
    if (source.url && ExternalLinks::isWebAddress(*source.url)) {
        auto* link = new LinkButton(L("OpenITI Source"), *source.url, row);
        TextStyles::apply(link, TextStyle::caption);
        layout->addWidget(link, 0, Qt::AlignLeading);
    }
    return row;
}

} // namespace

SourcesView::SourcesView(StudyStore& store, const QLocale& numberLocale, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_numberLocale(numberLocale)
    , m_form(new GroupedForm(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    connect(&store, &StudyStore::statisticsChanged, this, &SourcesView::rebuild);
    connect(&store, &StudyStore::sourcesChanged, this, &SourcesView::rebuild);
    // Without this call the form would stay empty until the store next signalled a change.
    rebuild();
}

void SourcesView::rebuild()
{
    // The rest of the method adds the sections again from the start, so without clearing a second
    // signal would show them twice.
    m_form->clear();

    // While the store has no statistics the Library section is left out, and the texts and links
    // are still drawn.
    if (const std::optional<LibraryStatistics> statistics = m_store.statistics()) {
        auto number = [this](qint64 value) { return m_numberLocale.toString(value); };
        FormSection* library = m_form->addSection(L("Library"));
        library->setFooter(L("Most links are automated candidates. Source-checked links were individually compared "
                             "with the digital source; this does not mean a scholar verified the text or "
                             "interpretation. Nothing in the texts is generated."));
        // In the two rows with “of” the part comes first and the whole second: 1200 linked
        // passages among 5000 read “1,200 of 5,000” in an English locale.
        const std::pair<QString, QString> rows[] = {
            {L("Matn passages"), number(statistics->passages)},
            {L("Passages with commentary links"),
             L("%@ of %@", number(statistics->linkedPassages), number(statistics->passages))},
            {L("Commentary pages"), number(statistics->sourcePages)},
            {L("Links checked against source"),
             L("%@ of %@", number(statistics->sourceCheckedLinks), number(statistics->links))},
            {L("Dictionary entries"), number(statistics->dictionaryEntries)},
        };
        for (const auto& [title, value] : rows) {
            QLabel* valueLabel = plainLabel(value);
            alignTrailing(valueLabel);
            library->addRow(title, valueLabel);
        }
    }

    FormSection* texts = m_form->addSection(L("Texts"));
    texts->setFooter(L("Transcriptions from the Open Islamicate Texts Initiative (OpenITI), including texts derived "
                       "from al-Maktaba al-Shamela."));
    // An empty list leaves the section with its footer and no rows.
    const QList<BookSource> sources = m_store.sources();
    for (const BookSource& source : sources)
        texts->addWidget(sourceRow(source, texts->box()));

    FormSection* links = m_form->addSection();
    links->addWidget(new LinkButton(L("OpenITI Terms of Use"), ExternalLinks::openITITermsOfUse()));
    links->addWidget(new LinkButton(L("OpenITI Copyright Policy"), ExternalLinks::openITICopyrightPolicy()));
}
