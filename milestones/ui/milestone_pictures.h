// The six movements of the motor milestones, drawn in the style of the main
// menu's pictures rather than shipped as files.
#pragma once

#include <QPixmap>
#include <QSize>

// Milestone k (1..6): sitting, standing with assistance, crawling, walking
// with assistance, standing alone, walking alone.
QPixmap MilestonePicture(int k, QSize size);
