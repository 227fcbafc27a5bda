#pragma once

#include <QFont>

namespace Kavrello::PaneChromeFonts {

// The interface font at a size in device-independent pixels, fractional sizes kept.
QFont system(double pixels, QFont::Weight weight = QFont::Normal);
QFont monospaced(double pixels, QFont::Weight weight = QFont::Normal);

} // namespace Kavrello::PaneChromeFonts
