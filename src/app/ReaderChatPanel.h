#pragma once

#include "reader/ReaderView.h"

class QWidget;
class StudyStore;

// The study chat panel as the reader holds it, made with the reader's area
// as its parent.
ChatPanelHandle readerChatPanel(StudyStore& store, QWidget* parent);
