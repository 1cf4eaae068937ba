// Working a modal dialog from a test: the dialog's own event loop runs inside the call that opened it,
// so the test acts on it from a timer.
#pragma once

#include <functional>

class QWidget;

/// Runs Act on the modal dialog once it is shown (waiting up to 5 seconds; never when none comes).
void WhenModal(std::function<void(QWidget*)> Act);
