#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class StudyStore;

// Marks a pane ("matn" or a commentary id) as the one with the reader's
// attention: a bar along its top and the accessible selected state while it is
// the store's active pane. A press anywhere in the pane makes it active and
// still reaches the widget under the pointer, so a header button both
// activates its pane and does its own work.
class ActivePanel : public QObject {
    Q_OBJECT
public:
    // Lives as long as the pane, its parent.
    ActivePanel(QWidget* pane, StudyStore& store, QString paneID);
    ~ActivePanel() override;

    bool isActive() const;
    QWidget* bar() const { return m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Presses;

    void update();
    void placeBar();

    QWidget* m_pane;
    StudyStore& m_store;
    QString m_paneID;
    QWidget* m_bar;
};
