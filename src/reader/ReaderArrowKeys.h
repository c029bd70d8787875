#pragma once

class ArrowKeyFilter;
class QWidget;
class StudyStore;

// The arrow keys step the reader's active pane while `reader` is shown. The
// filter lives as long as the reader.
ArrowKeyFilter* installReaderArrowKeys(QWidget* reader, StudyStore& store);
