// The main menu's pictures, drawn rather than shipped as files.
#pragma once

#include <QIcon>
#include <QPixmap>

QPixmap LogoPicture(int size, bool mirrored);
QPixmap GrowthIllustration(int width, int height);
QIcon CalculatorIcon();
QIcon ChildIcon();
QIcon SurveyIcon();
QIcon AboutIcon();
