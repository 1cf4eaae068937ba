// The floor every Qt program stands on: an empty Qt 6 window, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QWidget Window;
    Window.setWindowTitle(QStringLiteral("Qt floor"));
    Window.resize(640, 480);
    Window.show();
    return App.exec();
}
