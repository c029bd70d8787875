#pragma once

#include "state/ReaderConfiguration.h"

#include <QList>
#include <QWidget>

class QLabel;
class QSlider;
class ReaderPreferences;

// The whole number a slider shows for a stored value: the value with its
// fraction dropped (toward zero), kept within the slider's range. A value
// that is not finite, or too large for an integer, still gives a number of
// the range (the low end for NaN), never an undefined cast.
int wholeSliderValue(double value, int minimum, int maximum);

// Three labelled sliders over the reader's text settings: the matn size, the
// commentary size and the line spacing. Moving a slider stores the
// configuration, but only when the whole number changes; a change made
// elsewhere moves the slider without storing anything.
class TextControls : public QWidget {
    Q_OBJECT
public:
    struct Setting {
        QString title;
        double ReaderConfiguration::*field;
        int minimum;
        int maximum;
    };
    // Matn 18–64, Commentary 16–52, Line Spacing 0–30, top to bottom.
    static const QList<Setting>& settings();

    explicit TextControls(ReaderPreferences& preferences, QWidget* parent = nullptr);

    QSlider* slider(int index) const { return m_rows.at(index).slider; }
    QLabel* valueLabel(int index) const { return m_rows.at(index).value; }

private:
    struct Row {
        QSlider* slider;
        QLabel* value;
    };
    void moved(int index, int value);
    void follow();

    ReaderPreferences& m_preferences;
    QList<Row> m_rows;
};
