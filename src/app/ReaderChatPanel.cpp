/*
 * Wraps a chat panel in a handle of callbacks, so the reader can size it and name its panes
 * without knowing the panel's class.
 */
#include "app/ReaderChatPanel.h"

#include "chat/views/StudyChatPanel.h"

ChatPanelHandle readerChatPanel(StudyStore& store, QWidget* parent)
{
    auto* panel = new StudyChatPanel(store, parent);
    ChatPanelHandle handle;
    handle.widget = panel;
    // The callbacks hold the bare panel pointer, so they may be called only while the panel lives.
    handle.setPanes = [panel](const QStringList& panes) { panel->setPanes(panes); };
    handle.setExpandedHeight = [panel](int height) { panel->setExpandedHeight(height); };
    handle.wholeHeight = [panel](int width) { return panel->wholeExpandedHeight(width); };
    return handle;
}
