#pragma once
// One QApplication for every test of the executable.

#include <QApplication>

inline QApplication &testApp()
{
    static int argc = 1;
    static char name[] = "platform_controls_test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
