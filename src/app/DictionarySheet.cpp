/*
 * Holds a word-study dialog inside another dialog, so a language change can replace the inner one
 * while the outer stays open. The host gets each view from makeWordStudy(), which passes the
 * view's result on to the outer dialog.
 */
#include "app/DictionarySheet.h"

#include "screens/WordStudyView.h"
#include "settings/AppLanguage.h"
#include "views/RelabelHost.h"

#include <QVBoxLayout>

DictionarySheet::DictionarySheet(StudyStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_host(new RelabelHost(store, [this] { return makeWordStudy(); }, this))
{
    setObjectName(QStringLiteral("dictionarySheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L(QStringLiteral("Look Up")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
    // Sizes come from the first view only; a rebuild renews just the title.
    if (WordStudyView* sheet = wordStudy()) {
        setMinimumSize(sheet->minimumSize());
        resize(sheet->size());
    }
    connect(m_host, &RelabelHost::rebuilt, this, [this] { setWindowTitle(L(QStringLiteral("Look Up"))); });
}

WordStudyView* DictionarySheet::wordStudy() const { return qobject_cast<WordStudyView*>(m_host->child()); }

WordStudyView* DictionarySheet::makeWordStudy()
{
    auto* sheet = new WordStudyView(m_store, QString(), std::nullopt);
    // A part of this dialog, not a window of its own.
    sheet->setWindowFlags(Qt::Widget);
    sheet->setWindowModality(Qt::NonModal);
    // The current view is asked for when the signal arrives, since the host cannot hold this one
    // before it is returned.
    connect(sheet, &QDialog::finished, this, [this, sheet](int result) {
        // A sheet replaced by a language switch is not a close.
        if (sheet == wordStudy())
            done(result);
    });
    return sheet;
}
