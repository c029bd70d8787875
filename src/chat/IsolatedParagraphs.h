#pragma once

#include <QString>

// Text from outside (the model's answer) made safe to lay out beside other
// text: each paragraph is enclosed in a first-strong isolate, so the direction
// marks, embeddings, overrides and isolates it holds end with it and cannot
// reorder a neighbouring paragraph or the lines around it. An isolate it leaves
// open is closed at its end; a pop of one it never opened is dropped, since it
// would close the enclosing isolate early. The separators of paragraphs and
// of lines are kept between them.
QString isolatedParagraphs(const QString& text);
