// The base of the window tests: each test makes its fixture with Fresh(...), and after each test the
// fixture is checked and dropped. The check: the scripted dialogs saw no dialog they did not expect and
// have no answer left over, and the save dialog was not shown without an answer queued.
#pragma once

#include "tests/support/WindowFixture.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <utility>

class TWindowTest : public QObject {
    Q_OBJECT

  protected:
    /// Makes Made the fixture of the running test. A fixture it replaces is checked now and its
    /// problems reported at the end of the test.
    void Adopt(std::unique_ptr<TWindowFixture> Made);
    TWindowFixture* Fixture() const { return m_fixture.get(); }

  private slots:
    void cleanup();

  private:
    // What went wrong with the dialogs of the current fixture, one line each.
    QStringList Problems() const;

    std::unique_ptr<TWindowFixture> m_fixture;
    QStringList m_problems; // of fixtures replaced during the running test
};

/// The base of a test class whose fixture is TFixture, made from TWindowFixture.
template <typename TFixture> class TWindowTestOf : public TWindowTest {
  protected:
    /// A new fixture for the running test, made from Args.
    template <typename... TArgs> TFixture& Fresh(TArgs&&... Args) {
        auto Made = std::make_unique<TFixture>(std::forward<TArgs>(Args)...);
        TFixture& Result = *Made;
        Adopt(std::move(Made));
        return Result;
    }
    /// The running test's fixture.
    TFixture& Current() const { return static_cast<TFixture&>(*Fixture()); }
};
