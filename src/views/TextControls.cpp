/*
 * Ties a slider and a value label to each reader setting, in both directions. A slider move goes
 * through moved() into the preferences, and their change signal comes back through follow(), which
 * updates sliders and labels without setting off another store. Label text is written in follow()
 * alone, so it shows the stored value, not the raw slider position. Settings and rows are matched
 * by index.
 */
#include "views/TextControls.h"

#include "settings/AppLanguage.h"
#include "state/ReaderPreferences.h"
#include "views/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// With a range of 18 to 64, 21.9 gives 21, 12 gives 18 and infinity gives 64. The minimum must not
// exceed the maximum, as std::clamp requires.
int wholeSliderValue(double value, int minimum, int maximum)
{
    // NaN compares false with both bounds, so the clamp would let it through to the cast.
    if (std::isnan(value))
        return minimum;
    // Clamped while still a double: a cast of a value beyond int is undefined.
    return int(std::trunc(std::clamp(value, double(minimum), double(maximum))));
}

namespace {

// The stored settings are read back into the same ranges the sliders offer.
TextControls::Setting settingOver(const QString& label, double ReaderConfiguration::*field,
                                  ReaderConfiguration::Range range)
{
    // The member pointer lets the same code read and write whichever field a row stands for.
    return {label, field, int(range.minimum), int(range.maximum)};
}

} // namespace

const QList<TextControls::Setting>& TextControls::settings()
{
    // The order here fixes the index that slider(), valueLabel() and moved() take.
    static const QList<Setting> list{
        settingOver(QStringLiteral("Matn"), &ReaderConfiguration::matnSize, ReaderConfiguration::matnSizeRange),
        settingOver(QStringLiteral("Commentary"), &ReaderConfiguration::commentarySize,
                    ReaderConfiguration::commentarySizeRange),
        settingOver(QStringLiteral("Line Spacing"), &ReaderConfiguration::lineSpacing,
                    ReaderConfiguration::lineSpacingRange),
    };
    return list;
}

TextControls::TextControls(ReaderPreferences& preferences, QWidget* parent)
    : QWidget(parent)
    , m_preferences(preferences)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    const QFont digits = TextStyles::digitsFont(TextStyle::body);
    for (int index = 0; index < settings().size(); ++index) {
        const Setting& setting = settings().at(index);
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        auto* header = new QHBoxLayout;
        auto* title = new QLabel(L(setting.title));
        title->setTextFormat(Qt::PlainText);
        TextStyles::apply(title, TextStyle::body);
        auto* value = new QLabel;
        value->setTextFormat(Qt::PlainText);
        TextStyles::apply(value, TextStyle::body, true);
        // Comes after apply(), so a font set there does not replace this one.
        value->setFont(digits);
        header->addWidget(title);
        header->addStretch();
        header->addWidget(value);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(setting.minimum, setting.maximum);
        slider->setSingleStep(1);
        // Page keys and clicks beside the handle also move by one; Qt's default page step is 10.
        slider->setPageStep(1);
        slider->setAccessibleName(title->text());
        box->addLayout(header);
        box->addWidget(slider);
        column->addLayout(box);
        m_rows.append({slider, value});
        // Connected after setRange(), which can lift the value from 0 to the minimum and emit
        // valueChanged. Connected earlier, that would store 18 as the matn size just by opening
        // the controls.
        connect(slider, &QSlider::valueChanged, this, [this, index](int moved) { this->moved(index, moved); });
    }
    // The rows must all be in m_rows by now, since this fills in their first values.
    follow();
    connect(&preferences, &ReaderPreferences::configurationChanged, this, &TextControls::follow);
}

void TextControls::moved(int index, int value)
{
    const Setting& setting = settings().at(index);
    ReaderConfiguration configuration = m_preferences.configuration();
    // A move that lands on the whole number already shown writes nothing.
    if (wholeSliderValue(configuration.*setting.field, setting.minimum, setting.maximum) == value)
        return;
    // With 21.6 stored, the slider stands at 21. One step right stores 22, and a step back stores
    // 21, so the fraction is gone. The other fields keep the values just read.
    configuration.*setting.field = value;
    m_preferences.setConfiguration(configuration);
}

void TextControls::follow()
{
    const ReaderConfiguration configuration = m_preferences.configuration();
    for (int index = 0; index < m_rows.size(); ++index) {
        const Setting& setting = settings().at(index);
        const int whole = wholeSliderValue(configuration.*setting.field, setting.minimum, setting.maximum);
        // Without this, setValue() would call moved() from inside the update. A stored value
        // outside the range, such as 70 for a maximum of 64, shows as 64 and is not rewritten.
        const QSignalBlocker blocker(m_rows[index].slider);
        m_rows[index].slider->setValue(whole);
        m_rows[index].value->setText(QString::number(whole));
    }
}
