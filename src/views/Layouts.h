#pragma once

class QLayout;

// Takes every item out of the layout; its widgets leave the widget tree at
// once (so a search of the children no longer finds them) and are deleted
// later, since an event of one of them may still be under way.
void clearLayout(QLayout* layout);
