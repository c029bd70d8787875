#pragma once

#include <QMainWindow>

class QLabel;

// The first window: which library was opened and what it holds, or why it
// could not be opened.
class LibrarySummaryWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit LibrarySummaryWindow(QWidget* parent = nullptr);

    // Opens the shipped library off the main thread and shows the outcome.
    void openLibrary();

    QString summaryText() const;

private:
    QLabel* m_summary;
};
