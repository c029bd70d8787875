#pragma once

#include "views/GrowingTextEdit.h"

class StudyStore;

// The home screen's query field, bound to the store's query: it grows as a
// pasted passage wraps, Return submits, the whole query runs the way its
// first letter reads, and it keeps to the search bounds. The store's query is written on every edit and read
// back only when it differs from the text shown, so typing keeps its cursor.
class SearchField : public GrowingTextEdit {
    Q_OBJECT
public:
    explicit SearchField(StudyStore& store, QWidget* parent = nullptr);

private:
    void followStore();

    StudyStore& m_store;
};
