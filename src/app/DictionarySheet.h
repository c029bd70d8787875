#pragma once

#include <QDialog>

class RelabelHost;
class StudyStore;
class WordStudyView;

// The home screen's dictionary: the word-study sheet with an empty word and
// no passage, in a window-modal dialog whose content is built anew (query and
// results starting over) when the language changes. The sheet's own Done or
// Escape closes the dialog.
class DictionarySheet : public QDialog {
    Q_OBJECT
public:
    DictionarySheet(StudyStore& store, QWidget* parent);

    RelabelHost* host() const { return m_host; }
    WordStudyView* wordStudy() const;

private:
    WordStudyView* makeWordStudy();

    StudyStore& m_store;
    RelabelHost* m_host;
};
