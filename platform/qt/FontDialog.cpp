/*
 * Embeds Qt's font chooser in an outer dialog, with a colour list and an OK/Cancel pair beneath
 * it. Accepting or rejecting, from the buttons, the chooser or its keys, ends the outer dialog,
 * and only acceptance copies the choice back to the caller. The index of the last real colour
 * chosen is shared between the setup code and the list's handler, so that picking the final entry
 * can be undone.
 */
#include "platform/qt/FontDialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The colours the system's font dialog offers, in its order.
struct TNamedColour {
    const char* Name;
    QRgb Rgb;
};
// These values have no alpha bits; QColor(QRgb) ignores alpha and makes each one opaque.
constexpr TNamedColour Colours[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF},
};

QIcon Swatch(const QColor& Colour) {
    QPixmap Picture(16, 12);
    Picture.fill(Colour);
    return QIcon(Picture);
}

// The chooser is a dialog of its own: Return and Escape pressed in it belong to the whole dialog.
class TKeysToDialog final : public QObject {
  public:
    // Being a child of the dialog, the filter is freed with it and needs no other owner.
    explicit TKeysToDialog(QDialog& Dialog) : QObject(&Dialog), m_dialog(Dialog) {}

  protected:
    // Sees the key presses that the chooser's inner widgets pass up to it. Returning true stops
    // the event there, so the chooser's own QDialog key handling cannot close just the chooser.
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress) return false;
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Escape) {
            m_dialog.reject();
            return true;
        }
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            m_dialog.accept();
            return true;
        }
        return false;
    }

  private:
    QDialog& m_dialog;
};

} // namespace

bool ExecFontDialog(QWidget* Parent, QFont& Font, QColor& Colour) {
    QDialog Dialog(Parent);
    Dialog.setObjectName(QStringLiteral("FD"));
    Dialog.setWindowTitle(QStringLiteral("Font"));

    auto* Chooser = new QFontDialog(&Dialog);
    Chooser->setObjectName(QStringLiteral("FontChooser"));
    // The outer dialog supplies the buttons, and a native dialog could not be embedded as a
    // widget.
    Chooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Without this the chooser would stay a top-level window instead of taking its place in the
    // layout.
    Chooser->setWindowFlags(Qt::Widget);
    Chooser->setSizeGripEnabled(false);
    Chooser->setCurrentFont(Font);
    Chooser->installEventFilter(new TKeysToDialog(Dialog));
    // Return in its typeface or style list makes the chooser accept by itself, which would only hide it
    // inside this dialog: its own answer is the dialog's.
    QObject::connect(Chooser, &QDialog::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Chooser, &QDialog::rejected, &Dialog, &QDialog::reject);

    // The named colours, then one custom colour when the font has or the user picks another, then
    // "Other…", which asks for that custom colour.
    auto* ColourBox = new QComboBox(&Dialog);
    ColourBox->setObjectName(QStringLiteral("FontColour"));
    for (const TNamedColour& C : Colours)
        ColourBox->addItem(Swatch(QColor(C.Rgb)), QLatin1String(C.Name), QColor(C.Rgb));
    ColourBox->addItem(QStringLiteral("Other…"));
    const int Named = static_cast<int>(std::size(Colours));
    // With 16 named colours, a count of 17 means there is no custom entry yet: one is inserted at
    // index 16 and "Other…" moves to 17. Later calls find 18 entries and overwrite index 16, so
    // there is at most one custom entry.
    auto SetCustom = [ColourBox, Named](const QColor& Custom) {
        if (ColourBox->count() == Named + 1) ColourBox->insertItem(Named, QString());
        ColourBox->setItemIcon(Named, Swatch(Custom));
        ColourBox->setItemText(Named, QStringLiteral("Custom"));
        ColourBox->setItemData(Named, Custom);
        return Named;
    };
    // The stored colours are in RGB form and QColor's comparison takes the form into account,
    // hence toRgb().
    int Chosen = ColourBox->findData(Colour.toRgb());
    if (Chosen < 0) Chosen = SetCustom(Colour.toRgb());
    ColourBox->setCurrentIndex(Chosen);
    // The handler refers to locals of this function, which outlive it because exec() returns
    // before they go. It listens to activated, which setCurrentIndex() does not emit, so restoring
    // the selection does not call it again.
    QObject::connect(ColourBox, &QComboBox::activated, &Dialog, [&, SetCustom](int Index) {
        if (Index != ColourBox->count() - 1) {
            Chosen = Index;
            return;
        }
        const QColor Picked = QColorDialog::getColor(ColourBox->itemData(Chosen).value<QColor>(), &Dialog);
        if (Picked.isValid()) Chosen = SetCustom(Picked.toRgb());
        // Also needed after a cancelled pick: "Other…" carries no colour, so it must not stay
        // selected when the result is read.
        ColourBox->setCurrentIndex(Chosen);
    });

    auto* ColourRow = new QFormLayout;
    ColourRow->addRow(QStringLiteral("&Colour:"), ColourBox);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    auto* Layout = new QVBoxLayout(&Dialog);
    Layout->addWidget(Chooser);
    Layout->addLayout(ColourRow);
    Layout->addWidget(Buttons);

    if (Dialog.exec() != QDialog::Accepted) return false;
    Font = Chooser->currentFont();
    Colour = ColourBox->currentData().value<QColor>();
    return true;
}
