#pragma once

#include "settings/AppLanguage.h"

#include <QLocale>

class StudyStore;

// The interface language as the views see it: the store's choice, English
// while none has been made.
AppLanguage effectiveLanguage(const StudyStore& store);

// The locale of a language, for the numbers and dates the views format.
QLocale interfaceLocale(AppLanguage language);

// Lays the whole application out for the language (right to left for Arabic,
// so every window mirrors, new ones included) and gives the open windows its
// locale.
void applyInterfaceLanguage(AppLanguage language);

// Applies the store's language now and after every change of it; windows
// made later take its locale when they are first polished.
void followInterfaceLanguage(StudyStore& store);
