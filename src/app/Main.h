#pragma once

#include "platform/Runtime.h"

namespace quorvel {

class MainWindow;
class AboutBox;

// The program's start: the About box as a splash, drawn once, then the main window, whose Load
// does the start-up and hides the splash at its end.
void Main(AboutBox& about, MainWindow& form, Runtime& runtime);

} // namespace quorvel
