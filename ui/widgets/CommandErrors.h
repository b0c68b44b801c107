#pragma once

#include <QObject>

#include <exception>

class QWidget;

// Shows an error that escaped a command: one box captioned with the application's display
// name, with an error icon, the error's message and a single OK button.
void showCommandError(QWidget *window, const std::exception &error);

// Connects signal to a command of window. An error that escapes the command ends it there
// and is shown by showCommandError; the window stays usable for the next command.
template <typename Sender, typename Signal, typename Window>
QMetaObject::Connection connectCommand(const Sender *sender, Signal signal, Window *window,
                                       void (Window::*command)())
{
    return QObject::connect(sender, signal, window, [window, command] {
        try {
            (window->*command)();
        } catch (const std::exception &error) {
            showCommandError(window, error);
        }
    });
}
