#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zorvanta");
    QWidget window;
    window.setWindowTitle("Zorvanta v1.0.9");
    window.show();
    return app.exec();
}
