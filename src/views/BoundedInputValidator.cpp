#include "views/BoundedInputValidator.h"

BoundedInputValidator::BoundedInputValidator(InputBounds bounds, QObject* parent) : QValidator(parent), m_bounds(bounds)
{
}

QValidator::State BoundedInputValidator::validate(QString& input, int& position) const
{
    if (input == m_kept)
        return Acceptable;
    const TextRange inserted = insertedRange(m_kept, input, position);
    const QStringView whole(input);
    const BoundedInsertion kept = boundedInsertion(whole.first(inserted.start), whole.sliced(inserted.start, inserted.length),
                                                   whole.sliced(inserted.end()), m_bounds);
    if (kept.cut.any()) {
        QString result;
        result.reserve(inserted.start + kept.text.size() + whole.size() - inserted.end());
        result.append(whole.first(inserted.start)).append(kept.text).append(whole.sliced(inserted.end()));
        input = std::move(result);
        position = int(inserted.start + kept.text.size());
    }
    m_kept = input;
    if (kept.cut != m_cut) {
        m_cut = kept.cut;
        // Told as the edit happens; validation is the one step every edit of a
        // line edit passes through.
        Q_EMIT const_cast<BoundedInputValidator*>(this)->lastCutChanged();
    }
    return Acceptable;
}
