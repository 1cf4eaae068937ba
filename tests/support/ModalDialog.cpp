/*
 * Waits from a zero-delay timer, so WhenModal returns at once and must be called before the dialog
 * is opened.
 */
#include "tests/support/ModalDialog.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

void WhenModal(std::function<void(QWidget*)> Act) {
    QTimer::singleShot(0, [Act = std::move(Act)] {
        QWidget* Modal = nullptr;
        if (QTest::qWaitFor([&Modal] { return (Modal = QApplication::activeModalWidget()) != nullptr; },
                            5000))
            Act(Modal);
    });
}
