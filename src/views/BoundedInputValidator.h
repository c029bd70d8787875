#pragma once

#include "state/InputBounds.h"

#include <QValidator>

// Keeps a line edit's text within bounds as it changes: an edit that goes past
// them keeps what of its own text fits, and the rest of the text as it was.
// The line edit lays out only what is kept. Every text is acceptable once cut.
class BoundedInputValidator : public QValidator {
    Q_OBJECT
public:
    explicit BoundedInputValidator(InputBounds bounds, QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;

    // What the last change of the text left out; nothing once a change fits.
    InputCut lastCut() const { return m_cut; }

Q_SIGNALS:
    void lastCutChanged();

private:
    InputBounds m_bounds;
    // The text as last kept, which the next change is told apart from; the
    // line edit validates the text it was given back once more.
    mutable QString m_kept;
    mutable InputCut m_cut;
};
