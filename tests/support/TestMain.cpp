#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Every test executable runs with a QApplication on the offscreen platform, so widget tests run
// in-process without a display.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
