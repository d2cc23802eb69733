#include "app/Zandrel.h"

#include <QApplication>
#include <QWidget>

int RunZandrel(int argc, char** argv)
{
    QApplication application(argc, argv);
    application.setApplicationDisplayName("Norvik Dual Terminal");
    QWidget window;
    window.setWindowTitle("Norvik Dual Terminal");
    window.resize(903, 636);
    window.show();
    return application.exec();
}
