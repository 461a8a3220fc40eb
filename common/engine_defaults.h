// Default engine inputs, set at start-up and when a new child is begun.
#pragma once

#include <QString>

// Name of the survey file the survey window is working on (empty: none).
extern QString& SurveyFileName;

// Visit today, born the same day a year earlier, girl, 9.0 kg, 73.0 cm, no
// oedema, growth standard; also forgets the current survey file name.
void SetDefaultEngineInputs();
