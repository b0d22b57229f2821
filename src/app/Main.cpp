/*
 * Shows the About box as a splash, processes pending events so it draws, then shows the main
 * window.
 */
#include "app/Main.h"

#include "app/AboutBox.h"
#include "app/MainWindow.h"

namespace quorvel {

void Main(AboutBox& about, MainWindow& form, Runtime& runtime) {
    about.show();
    runtime.ProcessPending();
    form.Show();
}

} // namespace quorvel
