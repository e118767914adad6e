#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTranslator>
#include <memory>

// The application object: named "Zorvanta", speaking Polish in Qt's own texts too, with the standard error
// box for exceptions that escape an event handler (the box is shown and the event loop carries on).
class ZorvantaApplication : public QApplication {
    Q_OBJECT
public:
    ZorvantaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The standard error box: title "Zorvanta", error icon, a single OK, the message with the closing
    // full stop rule applied.
    static std::unique_ptr<QMessageBox> MakeErrorBox(const QString& message, QWidget* parent = nullptr);
    // Shows the error box modally.
    static void ShowException(const QString& message);
    // The message an escaped exception shows: what() for a std::exception, empty for anything else.
    // Call inside a catch block.
    static QString CurrentExceptionMessage();

private:
    QTranslator qtTexts_;
};
