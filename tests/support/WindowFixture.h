// A main window on a store file in a folder of its own, with the fake services, driven like a user: the
// controls are found by their names. The window tests build their fixtures on it (and their test classes
// on TWindowTestOf, tests/support/WindowTest.h).
#pragma once

#include "app/unit2.h"
#include "tests/fakes/FakeServices.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The texts of the window's questions and of its status line.
namespace WindowText {

inline const QString Modified = QStringLiteral("The jotling has been modified.  Do you want to save it?");
inline const QString Replace = QStringLiteral("This will replace an existing Jotling Title.  Continue?");
inline const QString NotSaved = QStringLiteral("This jotling hasn't been saved yet. Do you want to save it?");
inline const QString SureDelete = QStringLiteral("Are you sure you want to delete?");
inline const QString MustHave = QStringLiteral("Must have Group and Title!");

/// The status line for a store of N sections: as the start shows it, or (Jotlings) as every change of
/// the store shows it.
inline QString Holding(int N, bool Jotlings) {
    return Jotlings ? QStringLiteral("Currently holding %1 jotlings").arg(N)
                    : QStringLiteral("Currently holding %1 bits of information").arg(N);
}

} // namespace WindowText

struct TWindowFixture {
    QTemporaryDir Dir;
    TFakeServices Services;
    TScriptedDialogs& Dialogs = Services.Dialogs;
    TFakeTrayIcon& Tray = Services.TrayIcon;
    std::unique_ptr<TForm1> Form;

    /// No store file yet: the window's first start makes it.
    TWindowFixture() = default;
    /// A store file holding Store.
    explicit TWindowFixture(const QByteArray& Store) { Write(Store); }
    virtual ~TWindowFixture() = default;
    TWindowFixture(const TWindowFixture&) = delete;
    TWindowFixture& operator=(const TWindowFixture&) = delete;

    // The program's path: the store file and the data folder lie beside it.
    QString Exe() const { return Dir.filePath(QStringLiteral("zivevide")); }
    QString StoreFile() const { return Dir.filePath(QStringLiteral("zivevide.ini")); }
    QByteArray StoreBytes() const {
        QFile F(StoreFile());
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
    }
    void Write(const QByteArray& Bytes) {
        QFile F(StoreFile());
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
    }
    // Another program writes the store file, and the file watch reports it as the real one would.
    void WriteElsewhere(const QByteArray& Bytes) {
        Write(Bytes);
        Services.FileWatch.Fire("zivevide.ini");
    }
    // Stops the window's look at the store file every few seconds: changes then arrive only when the
    // file watch reports them, or when a write meets them.
    void StopLooking() { Get<QTimer>("LookAtStore")->stop(); }
    // Makes the window and waits until it is on the screen.
    void Start() {
        Services.Files.DataFolder = Dir.filePath(QStringLiteral("data")).toStdString();
        Services.Files.Private = Dir.filePath(QStringLiteral("private")).toStdString();
        Form = std::make_unique<TForm1>(Exe().toStdString(), Services.Bundle());
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }

    template <typename T> T* Get(const char* Name) const {
        T* W = Form->findChild<T*>(QLatin1String(Name));
        if (!W) qFatal("no control %s", Name);
        return W;
    }
    void Click(const char* Button) { QTest::mouseClick(Get<QAbstractButton>(Button), Qt::LeftButton); }
    void Type(const char* Field, const QString& Text) {
        QWidget* W = Get<QWidget>(Field);
        if (auto* Combo = qobject_cast<QComboBox*>(W)) W = Combo->lineEdit();
        W->setFocus();
        QTest::keyClicks(W, Text);
    }
    QStringList Items(const char* List) const {
        QStringList Result;
        const QAbstractItemModel* M = Get<QListView>(List)->model();
        for (int I = 0; I < M->rowCount(); ++I)
            Result << M->index(I, 0).data().toString();
        return Result;
    }
    QString Selected(const char* List) const {
        const QModelIndexList Sel = Get<QListView>(List)->selectionModel()->selectedRows();
        return Sel.isEmpty() ? QString() : Sel.front().data().toString();
    }
    // Clicks the entry with Text, as a user does.
    void ClickItem(const char* List, const QString& Text) {
        auto* L = Get<QListView>(List);
        const int Row = Items(List).indexOf(Text);
        QVERIFY2(Row >= 0, qPrintable(Text));
        const QModelIndex Index = L->model()->index(Row, 0);
        L->scrollTo(Index);
        QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, L->visualRect(Index).center());
    }
    QPlainTextEdit* Editor() const { return Get<QPlainTextEdit>("Memo1"); }
    QString Title() const { return Get<QLineEdit>("Edit1")->text(); }
    QString Group() const { return Get<QComboBox>("ComboBox2")->currentText(); }
    QString Memo() const { return Editor()->toPlainText(); }
    QString Status() const { return Get<QLabel>("Label1")->text(); }
};
