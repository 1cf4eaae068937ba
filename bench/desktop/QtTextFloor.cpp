// The floor of a Qt window that shows text: an empty Qt 6 window plus the least text Zivevide 2's window
// shows, in its fonts (Arial for the fields and the editor, "MS Sans Serif" for the status line). Nothing
// is tuned: the font configuration, the font database and the first layouts are paid as any program pays
// them. Against qtfloor it shows what text alone costs at start-up.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QWidget Window;
    Window.setWindowTitle(QStringLiteral("Qt text floor"));
    Window.setFont(QFont(QStringLiteral("Arial"), 9));
    Window.resize(864, 549);
    QLineEdit Field(&Window);
    Field.setGeometry(8, 8, 200, 21);
    QPlainTextEdit Editor(&Window);
    Editor.setGeometry(8, 40, 400, 300);
    QLabel Status(QStringLiteral("Currently holding 0 bits of information"), &Window);
    Status.setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    Status.move(9, 500);
    Status.adjustSize();
    Window.show();
    return App.exec();
}
