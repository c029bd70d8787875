#pragma once

#include "state/InputBounds.h"

#include <QLabel>

// The short red line beside a bounded field that tells why its last edit was
// cut: the length the field keeps to, or the marks a letter may carry. Hidden
// while nothing was left out. Its texts are looked up when shown, its red is
// chosen for the appearance in force.
class LimitNotice : public QLabel {
    Q_OBJECT
public:
    // `lengthText`: the English sentence that names the field's length.
    explicit LimitNotice(QString lengthText, QWidget* parent = nullptr);

    // Shows the sentence for what was left out (the length's when both), or hides.
    void follow(InputCut cut);
    // Looks the sentence shown up again, in the interface language now in force.
    void retranslate() { follow(m_cut); }

    static QString marksText();
    // The length sentence of a search field.
    static QString searchText();

protected:
    void changeEvent(QEvent* event) override;

private:
    void colour();

    QString m_lengthText;
    InputCut m_cut;
};
