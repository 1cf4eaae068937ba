/*
 * Gathers the dialog problems of a test's fixtures and reports them together when the test ends.
 */
#include "tests/support/WindowTest.h"

#include <QTest>

void TWindowTest::Adopt(std::unique_ptr<TWindowFixture> Made) {
    if (m_fixture) m_problems << Problems();
    m_fixture = std::move(Made);
}

QStringList TWindowTest::Problems() const {
    QStringList Lines;
    if (const QString Dialogs = m_fixture->Dialogs.Problems(); !Dialogs.isEmpty()) Lines << Dialogs;
    if (const int Unexpected = m_fixture->Services.SaveDialog.Unexpected)
        Lines << QStringLiteral("save dialog shown %1 times without an answer").arg(Unexpected);
    return Lines;
}

void TWindowTest::cleanup() {
    // Taking the list also empties it for the next test.
    QStringList Lines = std::exchange(m_problems, {});
    if (m_fixture) Lines << Problems();
    m_fixture.reset();
    // Last, since a failing QVERIFY2 returns at once and would leave the fixture alive.
    QVERIFY2(Lines.isEmpty(), qPrintable(Lines.join(u'\n')));
}
